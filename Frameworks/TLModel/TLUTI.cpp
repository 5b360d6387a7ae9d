/*
 * Answers questions about the model's type identifiers from one fixed table that pairs an
 * identifier with an extension and a package flag. The named accessors pick their row by position,
 * the family tests compare against those accessors, and the lookups by identifier or extension
 * walk the rows in order, so row order is part of the behaviour. registerTypes publishes the same
 * rows to a type registry, together with the pasteboard types, which have no row. The table does
 * not change once it is built on first use.
 */
#include "Frameworks/TLModel/TLUTI.h"

#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <array>

namespace {

// One row of the table. package is true for formats stored as a folder and is what
// typeForFilenameExtension compares with isDirectory.
struct TypeInfo {
    QString identifier;
    QString extension;
    bool package;
};

const QString kPrefix = QStringLiteral("com.veskgroup.tandrel.");

QString typeId(const char* name) {
    return kPrefix + QLatin1String(name);
}

// The accessors below index these rows by number, so a row inserted in the middle shifts the ones
// after it: put before row 5, it would make tl3() return the wrong identifier. Add new rows at the
// end, or renumber the accessors, and keep both array sizes in step. The static is built on the
// first call.
const std::array<TypeInfo, 14>& table() {
    static const std::array<TypeInfo, 14> types = {{
        {typeId("tloutline-package"), QStringLiteral("tloutline"), true},
        {typeId("tloutline"), QStringLiteral("tloutline"), false},
        {typeId("tltemplate-package"), QStringLiteral("tltemplate"), true},
        {typeId("tltemplate"), QStringLiteral("tltemplate"), false},
        {typeId("tl3-package"), QStringLiteral("tl3"), true},
        {typeId("tl3"), QStringLiteral("tl3"), false},
        {typeId("tl3template-package"), QStringLiteral("tl3template"), true},
        {typeId("tl3template"), QStringLiteral("tl3template"), false},
        {typeId("tl3-dynamic-html"), QStringLiteral("html"), true},
        {typeId("tl2"), QStringLiteral("tl2"), false},
        {typeId("tlo2"), QStringLiteral("tlo2"), false},
        {QStringLiteral("org.opml.opml"), QStringLiteral("opml"), false},
        {QStringLiteral("org.opml.opml-template"), QStringLiteral("opmltemplate"), false},
        {typeId("tlxsl"), QStringLiteral("tlxsl"), true},
    }};
    return types;
}

} // namespace

QString TLUTI::tloutlinePackage() {
    return table()[0].identifier;
}
QString TLUTI::tloutline() {
    return table()[1].identifier;
}
QString TLUTI::tltemplatePackage() {
    return table()[2].identifier;
}
QString TLUTI::tltemplate() {
    return table()[3].identifier;
}
QString TLUTI::tl3Package() {
    return table()[4].identifier;
}
QString TLUTI::tl3() {
    return table()[5].identifier;
}
QString TLUTI::tl3templatePackage() {
    return table()[6].identifier;
}
QString TLUTI::tl3template() {
    return table()[7].identifier;
}
QString TLUTI::tl3DynamicHTML() {
    return table()[8].identifier;
}
QString TLUTI::tl2() {
    return table()[9].identifier;
}
QString TLUTI::tlo2() {
    return table()[10].identifier;
}
QString TLUTI::opml() {
    return table()[11].identifier;
}
QString TLUTI::opmltemplate() {
    return table()[12].identifier;
}
QString TLUTI::tlxsl() {
    return table()[13].identifier;
}

// The pasteboard types are built from the prefix alone and have no table row. For them
// isPackageType answers false and preferredFilenameExtension an empty string.
QString TLUTI::tlXMLItemPboardType() {
    return typeId("tloutline.items");
}
QString TLUTI::tlXMLItemArchiveFilePboardType() {
    return typeId("tloutline.items-archive");
}
QString TLUTI::tl3XMLItemPboardType() {
    return typeId("tl3.items");
}

bool TLUTI::isTLOutlineDocumentType(const QString& type) {
    return type == tloutlinePackage() || type == tloutline();
}
bool TLUTI::isTLOutlineTemplateType(const QString& type) {
    return type == tltemplatePackage() || type == tltemplate();
}
bool TLUTI::isTLOutlineType(const QString& type) {
    return isTLOutlineDocumentType(type) || isTLOutlineTemplateType(type);
}
bool TLUTI::isTL3PackageDocumentType(const QString& type) {
    return type == tl3Package();
}
bool TLUTI::isTL3FlatDocumentType(const QString& type) {
    return type == tl3();
}
bool TLUTI::isTL3DocumentType(const QString& type) {
    return isTL3PackageDocumentType(type) || isTL3FlatDocumentType(type);
}
bool TLUTI::isTL3TemplateType(const QString& type) {
    return type == tl3templatePackage() || type == tl3template();
}
bool TLUTI::isTL3Type(const QString& type) {
    return isTL3DocumentType(type) || isTL3TemplateType(type);
}
bool TLUTI::isOPMLType(const QString& type) {
    return type == opml() || type == opmltemplate();
}
bool TLUTI::isOPMLTemplateType(const QString& type) {
    return type == opmltemplate();
}
bool TLUTI::isTemplateType(const QString& type) {
    return isTLOutlineTemplateType(type) || isTL3TemplateType(type) || isOPMLTemplateType(type);
}

// False means either a flat type or an identifier that is not in the table; the two cannot be told
// apart here. The dynamic HTML export and the plug-in type count as packages.
bool TLUTI::isPackageType(const QString& type) {
    for (const TypeInfo& info : table())
        if (info.identifier == type)
            return info.package;
    return false;
}

// Returns an identifier, not a yes or no. The storage form is kept: tl3 gives tl3template, while
// tl3Package gives tl3templatePackage. The types tl2, tlo2, tl3DynamicHTML and tlxsl have no
// template and give an empty string.
QString TLUTI::isNativeTemplateTypeFor(const QString& type) {
    if (type == tloutlinePackage() || type == tltemplatePackage())
        return tltemplatePackage();
    if (type == tloutline() || type == tltemplate())
        return tltemplate();
    if (type == tl3Package() || type == tl3templatePackage())
        return tl3templatePackage();
    if (type == tl3() || type == tl3template())
        return tl3template();
    if (isOPMLType(type))
        return opmltemplate();
    return {};
}

// Unlike the template lookup above, this changes both family and storage form: a flat tl3template
// becomes tltemplatePackage. The test order does not matter, as no type belongs to both groups.
QString TLUTI::preferredFileType(const QString& type) {
    if (isTLOutlineDocumentType(type) || isTL3DocumentType(type) || type == tl2() || type == tlo2())
        return tloutlinePackage();
    if (isTLOutlineTemplateType(type) || isTL3TemplateType(type))
        return tltemplatePackage();
    // OPML, dynamic HTML, the plug-in type and unknown identifiers come back unchanged.
    return type;
}

QString TLUTI::preferredFilenameExtension(const QString& type) {
    for (const TypeInfo& info : table())
        if (info.identifier == type)
            return info.extension;
    return {};
}

// Expects the extension without its dot, in either case. A row whose package flag equals
// isDirectory wins at once; otherwise the first row with that extension is used. For "tl3" and a
// plain file, the package row is remembered and the flat row after it is returned. For "opml" and
// a folder, no row is a package, so the remembered opml row is the answer.
QString TLUTI::typeForFilenameExtension(const QString& extension, bool isDirectory) {
    const QString ext = extension.toLower();
    // The fallback when no row has the right storage form. It can also hold a package type:
    // "tlxsl" for a plain file ends up here.
    QString flat;
    for (const TypeInfo& info : table()) {
        // The dynamic HTML row is passed over, so an ordinary "html" file or folder is not taken
        // for an export and gives an empty string.
        if (info.extension != ext || info.identifier == tl3DynamicHTML())
            continue;
        if (info.package == isDirectory)
            return info.identifier;
        if (flat.isEmpty())
            flat = info.identifier;
    }
    return flat;
}

// Leaves out the export folder and the plug-in type, which are not documents to open. The
// remaining twelve identifiers keep their table order.
QStringList TLUTI::documentTypes() {
    QStringList types;
    for (const TypeInfo& info : table())
        if (info.identifier != tl3DynamicHTML() && info.identifier != tlxsl())
            types << info.identifier;
    return types;
}

void TLUTI::registerTypes(kit::TypeIdentifierRegistry* registry) {
    // A null registry selects the shared one, so the rest of the method can work on a reference.
    kit::TypeIdentifierRegistry& target = registry ? *registry : kit::TypeIdentifierRegistry::shared();
    for (const TypeInfo& info : table()) {
        kit::TypeDeclaration declaration;
        declaration.identifier = info.identifier;
        declaration.filenameExtensions = {info.extension};
        declaration.origin = kit::TypeDeclaration::Origin::Exported;
        // The package test has to come first. isTL3Type is also true for tl3Package, which would
        // otherwise be declared as XML although it is a folder. The last branch is left for the
        // flat native types, tl2 and tlo2.
        if (info.package)
            declaration.conformsTo = {kit::TypeIdentifiers::Package, kit::TypeIdentifiers::CompositeContent};
        else if (isOPMLType(info.identifier) || isTL3Type(info.identifier))
            declaration.conformsTo = {kit::TypeIdentifiers::XML};
        else
            declaration.conformsTo = {kit::TypeIdentifiers::Data, kit::TypeIdentifiers::Content};
        if (info.identifier == tl3DynamicHTML())
            declaration.filenameExtensions.clear(); // an export folder, found by its plug-in, not by extension
        target.registerType(declaration);
    }
    // These types exist only on the pasteboard, so they are declared without a file name
    // extension.
    for (const QString& type : {tlXMLItemPboardType(), tlXMLItemArchiveFilePboardType(), tl3XMLItemPboardType()}) {
        kit::TypeDeclaration declaration;
        declaration.identifier = type;
        declaration.conformsTo = {kit::TypeIdentifiers::XML};
        declaration.origin = kit::TypeDeclaration::Origin::Exported;
        target.registerType(declaration);
    }
}

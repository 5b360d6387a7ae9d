#pragma once

#include <QString>
#include <QStringList>

// The file and pasteboard type identifiers of the native and foreign formats, and the tests on them.
// Identifiers are plain strings; a type's extension and conformance are kept in the table in TLUTI.cpp.
namespace kit {
class TypeIdentifierRegistry;
}

class TLUTI {
public:
    // Declares every type above (extensions, packages, conformance) in the registry; the shared one by default.
    // Safe to call more than once.
    static void registerTypes(kit::TypeIdentifierRegistry* registry = nullptr);

    // Native documents (package and flat) and native templates.
    static QString tloutlinePackage();
    static QString tloutline();
    static QString tltemplatePackage();
    static QString tltemplate();
    // The older XML form: documents, templates and its dynamic HTML export.
    static QString tl3Package();
    static QString tl3();
    static QString tl3templatePackage();
    static QString tl3template();
    static QString tl3DynamicHTML();
    // Old outline formats.
    static QString tl2();
    static QString tlo2();
    // OPML.
    static QString opml();
    static QString opmltemplate();
    // Export plug-ins.
    static QString tlxsl();

    // Pasteboard item types.
    static QString tlXMLItemPboardType();
    static QString tlXMLItemArchiveFilePboardType();
    static QString tl3XMLItemPboardType();

    static bool isTLOutlineDocumentType(const QString& type); // tloutlinePackage, tloutline
    static bool isTLOutlineTemplateType(const QString& type); // tltemplatePackage, tltemplate
    static bool isTLOutlineType(const QString& type);         // either of the two
    static bool isTL3PackageDocumentType(const QString& type);
    static bool isTL3FlatDocumentType(const QString& type);
    static bool isTL3DocumentType(const QString& type);
    static bool isTL3TemplateType(const QString& type);
    static bool isTL3Type(const QString& type);
    static bool isOPMLType(const QString& type); // opml and opmltemplate
    static bool isOPMLTemplateType(const QString& type);
    static bool isTemplateType(const QString& type); // any template type, native, older or OPML
    static bool isPackageType(const QString& type);

    // The template type that goes with a document type (a template type answers itself); empty when none.
    static QString isNativeTemplateTypeFor(const QString& type);
    // The type a document of this type is saved as by default: older and flat types map to the native package.
    static QString preferredFileType(const QString& type);

    // The preferred file name extension of a type; empty for an unknown type.
    static QString preferredFilenameExtension(const QString& type);
    // The type for a file name extension ("tloutline", "tl3", "opml", ...), preferring packages; empty when unknown.
    static QString typeForFilenameExtension(const QString& extension, bool isDirectory);
    // Every document and template type the model reads.
    static QStringList documentTypes();
};

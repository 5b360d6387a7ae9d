/*
 * Turns one type entry of an Info table into a TypeDeclaration, evening out the looser forms such
 * tables allow. Missing keys simply leave empty fields, so it is up to the user of the result to
 * check the identifier.
 */
#include "Platform/Foundation/TypeIdentifier.h"

namespace kit {

namespace {

// Info tables give either one string or an array of strings for a list.
QStringList stringList(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    // A missing key arrives as an invalid variant, whose toList() is empty, so the result is an
    // empty list.
    QStringList result;
    for (const QVariant& item : value.toList()) {
        const QString text = item.toString().trimmed();
        if (!text.isEmpty())
            result.append(text);
    }
    return result;
}

} // namespace

TypeDeclaration TypeDeclaration::fromInfoDeclaration(const QVariantMap& entry, Origin origin) {
    TypeDeclaration declaration;
    declaration.identifier = entry.value(QStringLiteral("UTTypeIdentifier")).toString().trimmed();
    declaration.conformsTo = stringList(entry.value(QStringLiteral("UTTypeConformsTo")));
    declaration.description = entry.value(QStringLiteral("UTTypeDescription")).toString();
    const QVariantMap tags = entry.value(QStringLiteral("UTTypeTagSpecification")).toMap();
    for (QString extension : stringList(tags.value(QStringLiteral("public.filename-extension")))) {
        // Extensions are stored bare: ".txt" becomes "txt", and a lone "." has nothing left and is
        // dropped.
        if (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        if (!extension.isEmpty())
            declaration.filenameExtensions.append(extension);
    }
    declaration.mimeTypes = stringList(tags.value(QStringLiteral("public.mime-type")));
    declaration.origin = origin;
    return declaration;
}

} // namespace kit

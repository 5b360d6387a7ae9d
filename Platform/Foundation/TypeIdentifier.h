#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kit {

// Well-known type identifiers. "public.*" are the shared base names; the package base and RTFD are ours.
namespace TypeIdentifiers {
inline const QString Item = QStringLiteral("public.item");
inline const QString Content = QStringLiteral("public.content");
inline const QString CompositeContent = QStringLiteral("public.composite-content");
inline const QString Data = QStringLiteral("public.data");
inline const QString Text = QStringLiteral("public.text");
inline const QString PlainText = QStringLiteral("public.plain-text");
inline const QString UTF8PlainText = QStringLiteral("public.utf8-plain-text");
inline const QString UTF16PlainText = QStringLiteral("public.utf16-plain-text");
inline const QString DelimitedText = QStringLiteral("public.delimited-values-text");
inline const QString CommaSeparatedText = QStringLiteral("public.comma-separated-values-text");
inline const QString TabSeparatedText = QStringLiteral("public.tab-separated-values-text");
inline const QString RTF = QStringLiteral("public.rtf");
inline const QString RTFD = QStringLiteral("org.tandrel.rtfd");
inline const QString FlatRTFD = QStringLiteral("org.tandrel.flat-rtfd");
inline const QString HTML = QStringLiteral("public.html");
inline const QString XML = QStringLiteral("public.xml");
inline const QString JSON = QStringLiteral("public.json");
inline const QString Directory = QStringLiteral("public.directory");
inline const QString Folder = QStringLiteral("public.folder");
inline const QString Package = QStringLiteral("org.tandrel.package");
inline const QString SymbolicLink = QStringLiteral("public.symlink");
inline const QString URL = QStringLiteral("public.url");
inline const QString FileURL = QStringLiteral("public.file-url");
inline const QString Image = QStringLiteral("public.image");
inline const QString PNG = QStringLiteral("public.png");
inline const QString JPEG = QStringLiteral("public.jpeg");
inline const QString TIFF = QStringLiteral("public.tiff");
inline const QString GIF = QStringLiteral("org.tandrel.gif");
inline const QString SVG = QStringLiteral("public.svg-image");
inline const QString PDF = QStringLiteral("com.adobe.pdf");
inline const QString AudiovisualContent = QStringLiteral("public.audiovisual-content");
inline const QString Audio = QStringLiteral("public.audio");
inline const QString MPEG4Audio = QStringLiteral("public.mpeg-4-audio");
inline const QString Movie = QStringLiteral("public.movie");
inline const QString Archive = QStringLiteral("public.archive");
inline const QString ZipArchive = QStringLiteral("public.zip-archive");
} // namespace TypeIdentifiers

// One declared type: what it conforms to, its tags and description.
// Identifiers compare without regard to case, as they do on every platform that uses them.
struct TypeDeclaration {
    // Who declared the type; look-ups "preferring native" take the application's own declarations first.
    enum class Origin { System = 0, Imported = 1, Exported = 2 };

    QString identifier;
    QStringList conformsTo;         // direct parents only
    QStringList filenameExtensions; // without dots; the first is preferred
    QStringList mimeTypes;          // the first is preferred
    QString description;
    Origin origin = Origin::System;

    // Reads one entry of an Info table's "UTExportedTypeDeclarations" or "UTImportedTypeDeclarations":
    // "UTTypeIdentifier", "UTTypeConformsTo", "UTTypeDescription" and "UTTypeTagSpecification" with
    // "public.filename-extension" and "public.mime-type" (each a string or an array of strings).
    // Answers a declaration with an empty identifier when the entry has none.
    static TypeDeclaration fromInfoDeclaration(const QVariantMap& entry, Origin origin);
};

} // namespace kit

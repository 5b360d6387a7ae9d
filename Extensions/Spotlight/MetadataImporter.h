#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// Fills attributes with the metadata of the saved document at path (a package folder, a zipped single file, or a
// plain XML file, gzip-compressed or not): "metadata.xml" merged in, then what ParserContext gathers from
// "contents.xml". An encrypted document gives only what the encryption header tells. False when the document
// cannot be read; problems are reported as lines through the diagnostics handler (standard error by default).
// contentTypeUTI names the document's type in messages only.
bool MetadataImporterImportData(QVariantMap& attributes, const QString& contentTypeUTI, const QString& path);

// Whether the metadata schema declares the attribute multi-valued (an array that gathers values).
bool MetadataImporterAttributeIsMultiValued(const QString& attribute);

// Where diagnostics go: each message is one complete line. Null restores standard error (flushed at once).
using MetadataImporterDiagnosticsHandler = std::function<void(const QString& message)>;
void setMetadataImporterDiagnosticsHandler(MetadataImporterDiagnosticsHandler handler);

// Caps on what one import reads, so that a hostile file cannot fill memory.
struct MetadataImporterLimits {
    static constexpr qint64 maxFileSize = qint64(256) << 20;         // a plain file or a package's entry
    static constexpr qint64 maxDecompressedSize = qint64(256) << 20; // "contents.xml" after gunzip
    static constexpr qint64 maxZipEntrySize = qint64(256) << 20;
    static constexpr qint64 maxZipTotalSize = qint64(512) << 20;
};

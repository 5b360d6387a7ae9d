/*
 * Runs one metadata import for a command line and turns the outcome into text and an exit status:
 * 2 for wrong usage, 1 for a failure, 0 with JSON on out. The importer's messages are held back
 * until the import ends, because their form depends on its result: joined into one line after a
 * failure, passed on unchanged after a success.
 */
#include "Extensions/Spotlight/MetadataCommand.h"

#include "Extensions/Spotlight/MetadataImporter.h"
#include "Extensions/Spotlight/MetadataJSON.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

int runMetadataCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 2) {
        err << "usage: tandrel-metadata INPUT" << Qt::endl;
        return 2;
    }
    QString path = arguments[1];
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    if (path.isEmpty()) {
        err << "tandrel-metadata: " << arguments[1] << ": not a local file" << Qt::endl;
        return 1;
    }
    // The type only names the document in messages.
    const QString contentType = QMimeDatabase().mimeTypeForFile(path).name();
    QVariantMap attributes;
    QStringList diagnostics;
    setMetadataImporterDiagnosticsHandler([&diagnostics](const QString& message) { diagnostics << message; });
    const bool imported = MetadataImporterImportData(attributes, contentType, QFileInfo(path).absoluteFilePath());
    // The handler writes to a list local to this function, so it must be cleared before any return
    // below.
    setMetadataImporterDiagnosticsHandler(nullptr);
    if (!imported) {
        // One line, for the indexer's log: what was wrong, with the importer's own words.
        const QString notOurs = QStringLiteral("not a Tandrel document: ");
        QStringList reasons;
        for (const QString& message : std::as_const(diagnostics)) {
            QString reason = message.simplified();
            // The prefix is cut from each message because the final line puts it back once, and
            // only when the file exists.
            if (reason.startsWith(notOurs))
                reason.remove(0, notOurs.size());
            if (!reason.isEmpty())
                reasons << reason;
        }
        // An import that ended in an exception can fail without having reported anything.
        const QString reason = reasons.isEmpty() ? QStringLiteral("no metadata") : reasons.join(QStringLiteral("; "));
        err << "tandrel-metadata: " << arguments[1] << ": " << (QFileInfo::exists(path) ? notOurs : QString()) << reason
            << Qt::endl;
        return 1;
    }
    // Warnings of a document that was read (a damaged "metadata.xml") go out as the importer wrote them.
    for (const QString& message : std::as_const(diagnostics))
        err << message;
    err.flush();
    out << QString::fromUtf8(metadataAttributesToJSON(attributes)) << Qt::endl;
    return 0;
}

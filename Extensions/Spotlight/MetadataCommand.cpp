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
    setMetadataImporterDiagnosticsHandler([&err](const QString& message) {
        err << message;
        err.flush();
    });
    const bool imported = MetadataImporterImportData(attributes, contentType, QFileInfo(path).absoluteFilePath());
    setMetadataImporterDiagnosticsHandler(nullptr);
    if (!imported) {
        err << "tandrel-metadata: " << arguments[1] << ": no metadata" << Qt::endl;
        return 1;
    }
    out << QString::fromUtf8(metadataAttributesToJSON(attributes)) << Qt::endl;
    return 0;
}

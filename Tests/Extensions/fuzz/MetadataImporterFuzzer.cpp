// Run: QT_QPA_PLATFORM=offscreen ./MetadataImporterFuzzer -max_len=65536 corpus/ <source>/Samples
//        <source>/Tests/Frameworks/TLModel/Fixtures <source>/App/Resources/MainBundle/Resources
// Feeds arbitrary bytes to the metadata extractor's reader as a saved single-file document (zip, gzip, encrypted
// header, plain XML), and as the "metadata.xml" property list of a package. Any crash, hang or sanitizer report is
// a fault; a refusal is the expected outcome.
#include "Extensions/Spotlight/MetadataImporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString flat = folder.filePath(QStringLiteral("flat.tloutline"));
    static const QString package = folder.filePath(QStringLiteral("package.tloutline"));
    static const bool made = [] {
        setMetadataImporterDiagnosticsHandler([](const QString&) {});
        return QDir(folder.path()).mkpath(QStringLiteral("package.tloutline")) &&
               writeFile(QDir(package).filePath(QStringLiteral("contents.xml")),
                         "<?xml version=\"1.0\"?><outline><root><item><values><text><p><run><lit>a</lit></run></p>"
                         "</text></values></item></root></outline>");
    }();
    if (!made)
        return 0;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QVariantMap attributes;
    if (writeFile(flat, bytes))
        (void)MetadataImporterImportData(attributes, QStringLiteral("com.veskgroup.tandrel.tloutline"), flat);
    attributes.clear();
    if (writeFile(QDir(package).filePath(QStringLiteral("metadata.xml")), bytes))
        (void)MetadataImporterImportData(attributes, QStringLiteral("com.veskgroup.tandrel.tloutline"), package);
    return 0;
}

/*
 * Resolves a file type to whatever writes it, trying the book's own types first, then an export
 * transform plug-in, then the registered exporter classes. The first match wins, so a plug-in
 * cannot take over a type the book writes. A result has either an exporter class or a transform
 * plug-in set, not both.
 */
#include "Frameworks/TLModel/TLSaveConfiguration.h"

#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"

namespace {

class BookExporterClass : public TLDocumentExporterClass {
public:
    QString name() const override { return QStringLiteral("TLBook"); }
    QStringList types() const override { return TLBook::writableTypes(); }
    // There is no exporter object for the book's formats, so callers have to test isBookFormat
    // before they use the result.
    std::unique_ptr<TLDocumentExporter> makeExporter(const QString&, TLOutline*) const override { return nullptr; }
};

} // namespace

const TLDocumentExporterClass* TLSaveConfiguration::bookExporterClass() {
    static const BookExporterClass shared;
    return &shared;
}

std::shared_ptr<TLSaveConfiguration> TLSaveConfiguration::initWithFileType(const QString& fileType, kit::Error* error) {
    std::shared_ptr<TLSaveConfiguration> configuration(new TLSaveConfiguration);
    configuration->m_fileType = fileType;
    if (TLBook::writableTypes().contains(fileType)) {
        configuration->m_exporterClass = bookExporterClass();
        configuration->m_isBookFormat = true;
        return configuration;
    }
    // A plug-in without a result format is passed over, and the type can still match an exporter
    // class below.
    if (auto plugin = TLXSLPlugin::pluginWithIdentifier(fileType); plugin && !plugin->resultFormat().isEmpty()) {
        configuration->m_xslPlugin = std::move(plugin);
        return configuration;
    }
    // Loading waits until the two cheaper lookups have failed, and comes before the registry is
    // searched.
    TLPlugInRegistry::shared().loadAllPlugIns();
    if (const TLDocumentExporterClass* exporter = TLPlugInRegistry::shared().exporterClassForType(fileType)) {
        configuration->m_exporterClass = exporter;
        return configuration;
    }
    kit::Error::assign(error,
                       TLModelErrors::make(TLModelErrorUnknownFileType, QStringLiteral("Unable to save document."),
                                           QStringLiteral("Nothing writes files of the type \"%1\".").arg(fileType)));
    return nullptr;
}

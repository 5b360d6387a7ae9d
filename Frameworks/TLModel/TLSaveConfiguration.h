#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>

#include <memory>

class TLDocumentExporterClass;
class TLXSLPlugin;

// What a save writes: the type and the exporter class that writes it (the book's own for the native, older and
// OPML types; a plug-in's for the others), or the export transform plug-in whose identifier the type is.
class TLSaveConfiguration {
public:
    // initWithFileType:error:; null with an error of TLModelErrorDomain for a type nothing writes.
    static std::shared_ptr<TLSaveConfiguration> initWithFileType(const QString& fileType, kit::Error* error = nullptr);

    const QString& fileType() const { return m_fileType; }
    const TLDocumentExporterClass* exporterClass() const { return m_exporterClass; }
    // Written by the book itself (no plug-in).
    bool isBookFormat() const { return m_isBookFormat; }
    // The export transform plug-in that writes the type; null for the others.
    const std::shared_ptr<TLXSLPlugin>& xslPlugin() const { return m_xslPlugin; }

    // The exporter class of the book's own formats: it needs no tree controller.
    static const TLDocumentExporterClass* bookExporterClass();

private:
    TLSaveConfiguration() = default;
    QString m_fileType;
    const TLDocumentExporterClass* m_exporterClass = nullptr;
    bool m_isBookFormat = false;
    std::shared_ptr<TLXSLPlugin> m_xslPlugin;
};

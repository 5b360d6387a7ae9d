/*
 * Carries an importer's file, type and target outline, and finds importer classes through the
 * plug-in registry.
 */
#include "Frameworks/TLModel/TLDocumentImporter.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <atomic>

namespace {
// One setting for the whole process; atomic, so threads may read and set it concurrently.
std::atomic<bool> importedCompressed{false};
}

TLDocumentImporter::TLDocumentImporter(QString fileType, std::shared_ptr<kit::FileWrapper> wrapper, TLOutline* outline)
    : m_fileType(std::move(fileType))
    , m_wrapper(std::move(wrapper))
    , m_outline(outline) {}

TLDocumentImporter::~TLDocumentImporter() = default;

const TLDocumentImporterClass* TLDocumentImporter::classForType(const QString& type) {
    // Plug-ins register their importers, so they must be loaded before the lookup.
    TLPlugInRegistry::shared().loadAllPlugIns();
    return TLPlugInRegistry::shared().importerClassForType(type);
}

bool TLDocumentImporter::importedFilesShouldStoreCompressed() {
    return importedCompressed;
}
void TLDocumentImporter::setImportedFilesShouldStoreCompressed(bool value) {
    importedCompressed = value;
}

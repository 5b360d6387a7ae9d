/*
 * Announces the MORE formats to the application. Two type declarations go into the shared type
 * identifier registry, and the importer and exporter classes go into the plug-in registry passed
 * in, each with the types it handles and a factory that builds an instance on request.
 */
#include "FileTypes/MORE/MOREFormatPlugIn.h"

#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Exporter.h"
#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Importer.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

void registerMOREFormats(TLPlugInRegistry& registry) {
    kit::TypeDeclaration more;
    more.identifier = MOREFileType;
    // Declared as general data with a MIME type, unlike the text variant below, which conforms to
    // plain text.
    more.conformsTo = {kit::TypeIdentifiers::Data};
    more.mimeTypes = {QStringLiteral("application/x-more-outline")};
    more.description = QStringLiteral("MORE outline");
    more.origin = kit::TypeDeclaration::Origin::Imported;
    kit::TypeIdentifierRegistry::shared().registerType(more);
    // No filename extensions: MORE files have none, and "txt" must keep naming plain text.
    kit::TypeDeclaration moreText;
    moreText.identifier = MORETextFileType;
    moreText.conformsTo = {kit::TypeIdentifiers::PlainText};
    moreText.description = QStringLiteral("MORE text");
    moreText.origin = kit::TypeDeclaration::Origin::Imported;
    kit::TypeIdentifierRegistry::shared().registerType(moreText);

    registry.registerImporterClass({QStringLiteral("com_veskgroup_Tandrel_FileType_MORE_Importer"),
                                    com_veskgroup_Tandrel_FileType_MORE_Importer::importedTypes(),
                                    [](const QString& type, std::shared_ptr<kit::FileWrapper> wrapper,
                                       TLOutline* outline) -> std::unique_ptr<TLDocumentImporter> {
                                        // The wrapper arrives by value and is moved on, so the
                                        // importer takes over this reference without another
                                        // count. The explicit return type makes the lambda yield
                                        // the base class pointer.
                                        return std::make_unique<com_veskgroup_Tandrel_FileType_MORE_Importer>(
                                            type, std::move(wrapper), outline);
                                    }});
    // The exporter side registers a shared class object instead of a plain description; its
    // factory needs no file wrapper, just the type and the outline.
    registry.registerExporterClass(std::make_shared<TLSimpleDocumentExporterClass>(
        QStringLiteral("com_veskgroup_Tandrel_FileType_MORE_Exporter"),
        com_veskgroup_Tandrel_FileType_MORE_Exporter::exportedTypes(),
        [](const QString& type, TLOutline* outline) -> std::unique_ptr<TLDocumentExporter> {
            return std::make_unique<com_veskgroup_Tandrel_FileType_MORE_Exporter>(type, outline);
        }));
}

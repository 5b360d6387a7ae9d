/*
 * Chooses a text or RTF exporter by file type and has it produce the file wrapper. A static
 * registration queues registerFileExporter, which later gives the registry the supported types and
 * a factory. fileWrapper() makes sure an entry navigator exists, then gets a configured exporter
 * from makeExporter(). That exporter shares ownership of the navigator, so both objects work with
 * the same entries.
 */
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Exporter.h"

#include "FileTypes/Text/TLMultiColumnRTFExporter.h"
#include "FileTypes/Text/TLSingleColumnRTFExporter.h"
#include "FileTypes/Text/TextFormatsPlugIn.h"
#include "Frameworks/TLModel/TLExportEntryNavigator.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLTabbedTextExporter.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

namespace {

const QString ClassName = QStringLiteral("com_veskgroup_Tandrel_FileType_Text_Exporter");

void registerFileExporter(TLPlugInRegistry& registry) {
    registry.registerExporterClass(std::make_shared<TLSimpleDocumentExporterClass>(
        ClassName, com_veskgroup_Tandrel_FileType_Text_Exporter::exportedTypes(),
        [](const QString& type, TLOutline* outline) -> std::unique_ptr<TLDocumentExporter> {
            return std::make_unique<com_veskgroup_Tandrel_FileType_Text_Exporter>(type, outline);
        }));
}
const TextFormatsRegistration registration(registerFileExporter);

// Columns besides the note and status columns.
int fileColumnCount(const TLSchema* schema) {
    // A schema of three columns, one of them the note column and one the status column, gives 3 -
    // 1 - 1 = 1, which selects the single-column RTF exporter.
    int count = schema->columnCount();
    if (schema->noteColumn())
        --count;
    if (schema->statusColumn())
        --count;
    return count;
}

} // namespace

com_veskgroup_Tandrel_FileType_Text_Exporter::com_veskgroup_Tandrel_FileType_Text_Exporter(const QString& type,
                                                                                           TLOutline* outline,
                                                                                           QList<TLItem*> items)
    : TLDocumentExporter(type, outline, std::move(items)) {}

QStringList com_veskgroup_Tandrel_FileType_Text_Exporter::exportedTypes() {
    using namespace kit::TypeIdentifiers;
    return {PlainText, UTF8PlainText, RTF, RTFD};
}

TLExportEntryNavigator* com_veskgroup_Tandrel_FileType_Text_Exporter::entryNavigator() const {
    // Built on first request and then kept; m_navigator is mutable so that this const getter can
    // fill it. A navigator set beforehand is returned as it is.
    if (!m_navigator)
        m_navigator = TLExportEntryNavigator::navigatorForExporter(*this);
    return m_navigator.get();
}

std::unique_ptr<TLSimpleDocumentExporter>
com_veskgroup_Tandrel_FileType_Text_Exporter::makeExporter(kit::Error* error) const {
    const kit::TypeIdentifierRegistry& types = kit::TypeIdentifierRegistry::shared();
    std::unique_ptr<TLSimpleDocumentExporter> exporter;
    // Plain text is tested first and needs no outline here. The RTF branch reads the outline's
    // schema, so an RTF type without an outline ends in the error branch.
    if (types.conformsTo(type(), kit::TypeIdentifiers::PlainText)) {
        exporter = std::make_unique<TLTabbedTextExporter>(type(), outline(), items());
    } else if (outline() && (types.conformsTo(type(), kit::TypeIdentifiers::RTF) ||
                             types.conformsTo(type(), kit::TypeIdentifiers::RTFD))) {
        // Any count other than 1 goes to the multi-column exporter, including 0.
        if (fileColumnCount(outline()->baseSchema()) == 1)
            exporter = std::make_unique<TLSingleColumnRTFExporter>(type(), outline(), items());
        else
            exporter = std::make_unique<TLMultiColumnRTFExporter>(type(), outline(), items());
    } else {
        VBWrapUnderlyingError(error, TLModelErrorDomain, 5, QStringLiteral("Unable to write document."),
                              QStringLiteral("Unable to write file of type %1").arg(type()));
        return nullptr;
    }
    // No window, no editor state: the exporter then shows every row as expanded.
    exporter->setEditorStates(editorState() ? QList<TLEditorState*>{editorState()} : QList<TLEditorState*>{});
    // When makeExporter() is called directly and no navigator is set, the exporter gets a new one
    // that is not stored in m_navigator.
    exporter->setEntryNavigator(m_navigator ? m_navigator : TLExportEntryNavigator::navigatorForExporter(*this));
    return exporter;
}

std::shared_ptr<kit::FileWrapper> com_veskgroup_Tandrel_FileType_Text_Exporter::fileWrapper(kit::Error* error) {
    // Called for its side effect: it fills m_navigator, so the exporter uses the same navigator
    // that entryNavigator() returns afterwards.
    entryNavigator();
    std::unique_ptr<TLSimpleDocumentExporter> exporter = makeExporter(error);
    return exporter ? exporter->fileWrapper(error) : nullptr;
}

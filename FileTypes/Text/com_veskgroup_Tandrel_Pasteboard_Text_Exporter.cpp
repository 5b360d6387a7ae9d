/*
 * Turns copied rows into one pasteboard value: RTF, flattened RTFD or tabbed text. A static
 * registration queues registerPasteboardExporter, which adds the class to
 * TLItemPasteboardExporter. makePasteboardRepresentation() sorts the requested type into RTFD, RTF
 * or text, builds a matching exporter and passes it the navigator's root entries. For the rich
 * types, makeRTFExporter() picks the exporter by counting columns. Both paths use configure() to
 * pass on the editor state and navigator before any entries are written.
 */
#include "FileTypes/Text/com_veskgroup_Tandrel_Pasteboard_Text_Exporter.h"

#include "FileTypes/Text/TLMultiColumnRTFExporter.h"
#include "FileTypes/Text/TLSingleColumnRTFExporter.h"
#include "FileTypes/Text/TextFormatsPlugIn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLExportEntryNavigator.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLTabbedTextExporter.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/Rtfd.h"

#include <exception>

namespace {

const QString ClassName = QStringLiteral("com_veskgroup_Tandrel_Pasteboard_Text_Exporter");

// The registry argument is there to fit TextFormatsRegistration::Function; the class is registered
// with TLItemPasteboardExporter instead.
void registerPasteboardExporter(TLPlugInRegistry&) {
    TLItemPasteboardExporter::registerClass(
        {ClassName, com_veskgroup_Tandrel_Pasteboard_Text_Exporter::exportedTypes(),
         [](const QString& type, TLOutline* outline, const QList<TLItem*>& items, TLEditorState* editorState) {
             return std::make_unique<com_veskgroup_Tandrel_Pasteboard_Text_Exporter>(type, outline, items, editorState);
         }});
}
const TextFormatsRegistration registration(registerPasteboardExporter);

// Columns besides the note and status columns, and, when the navigator leaves hidden columns out, besides the
// hidden ones.
int pasteboardColumnCount(const TLSchema* schema, TLEditorState* editorState, const TLExportEntryNavigator* navigator) {
    // With five columns, among them a note column, a status column and two hidden ones, the result
    // is 5 - 1 - 1 - 2 = 1 when the navigator ignores hidden columns, and 3 when it does not.
    int count = schema->columnCount();
    for (const TLColumn::Ptr& column : schema->columns()) {
        // The else below keeps a hidden note or status column from being subtracted twice.
        if (column->isNoteColumn() || column->isStatusColumn())
            --count;
        else if (navigator->shouldIgnoreHiddenColumns() && editorState &&
                 editorState->editorStateForColumn(column.get())->hidden())
            --count;
    }
    return count;
}

// A template because it serves both the RTF exporters and TLTabbedTextExporter. A null editor
// state becomes an empty list, not a list holding a null pointer.
template <class Exporter>
void configure(Exporter& exporter, TLEditorState* editorState, std::shared_ptr<TLExportEntryNavigator> navigator) {
    exporter.setEditorStates(editorState ? QList<TLEditorState*>{editorState} : QList<TLEditorState*>{});
    exporter.setEntryNavigator(std::move(navigator));
}

} // namespace

QStringList com_veskgroup_Tandrel_Pasteboard_Text_Exporter::exportedTypes() {
    using namespace kit::TypeIdentifiers;
    return {RTFD, FlatRTFD, RTF, kit::PasteboardType::String, PlainText};
}

// Needs an outline, since it reads the base schema without a check; makePasteboardRepresentation()
// tests for one before calling. The result is already configured and belongs to the caller.
std::unique_ptr<TLRTFExporter> com_veskgroup_Tandrel_Pasteboard_Text_Exporter::makeRTFExporter() const {
    std::unique_ptr<TLRTFExporter> exporter;
    if (pasteboardColumnCount(outline()->baseSchema(), editorState(), entryNavigator()) == 1)
        exporter = std::make_unique<TLSingleColumnRTFExporter>(type(), outline(), items());
    else
        exporter = std::make_unique<TLMultiColumnRTFExporter>(type(), outline(), items());
    configure(*exporter, editorState(), sharedEntryNavigator());
    return exporter;
}

QVariant com_veskgroup_Tandrel_Pasteboard_Text_Exporter::makePasteboardRepresentation(kit::Error* error) {
    const QString& pasteboardType = type();
    const kit::TypeIdentifierRegistry& types = kit::TypeIdentifierRegistry::shared();
    // The rich types are compared exactly, while text is matched by conformance, so subtypes of
    // plain or delimited text are accepted too.
    const bool isRTFD =
        pasteboardType == kit::TypeIdentifiers::RTFD || pasteboardType == kit::TypeIdentifiers::FlatRTFD;
    const bool isRTF = pasteboardType == kit::TypeIdentifiers::RTF;
    // Plain and tabbed text only: HTML and the other text formats are text too, but tabbed text is not theirs.
    const bool isText = types.conformsTo(pasteboardType, kit::TypeIdentifiers::PlainText) ||
                        types.conformsTo(pasteboardType, kit::TypeIdentifiers::DelimitedText) ||
                        pasteboardType == kit::PasteboardType::String;

    if (outline() && (isRTFD || isRTF)) {
        // Covers the making of the exporter as well as the conversion. A std::exception becomes an
        // error with code 9 and an invalid QVariant, so it does not travel up into the pasteboard
        // code.
        try {
            std::unique_ptr<TLRTFExporter> exporter = makeRTFExporter();
            const kit::AttributedString string =
                exporter->representationForEntries(entryNavigator()->rootEntries(), false, error);
            // The pasteboard value is a single block of data, not a package, so both RTFD types
            // get the flattened form.
            if (isRTFD)
                return kit::Rtfd::flattened(string);
            return kit::rtfFromAttributedString(string);
        } catch (const std::exception& exception) {
            VBWrapUnderlyingError(error, TLModelErrorDomain, 9,
                                  QStringLiteral("Exception while writing items to pasteboard for type '%1' - %2")
                                      .arg(pasteboardType, QString::fromLocal8Bit(exception.what())));
            return {};
        }
    }
    if (outline() && isText) {
        TLTabbedTextExporter exporter(pasteboardType, outline(), items());
        configure(exporter, editorState(), sharedEntryNavigator());
        return exporter.stringRepresentationForEntries(entryNavigator()->rootEntries(), false);
    }
    // Reached for an unsupported type, and also for a supported one when there is no outline.
    VBWrapUnderlyingError(error, TLModelErrorDomain, 9,
                          QStringLiteral("Pasteboard format \"%1\" is not supported by the plugin class \"%2\".")
                              .arg(pasteboardType, className()));
    return {};
}

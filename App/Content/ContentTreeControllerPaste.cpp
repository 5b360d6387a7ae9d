// Paste and drop into the window's outline, copying rows out of it, and attaching files.
#include "App/Content/ContentTreeController.h"

#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemPasteboardExporter.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskStyle/Panels/VSAttachmentCreationController.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DraggingInfo.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/Window.h"

#include <QFileInfo>
#include <QTextEdit>

namespace {

QString tr(const char* text) {
    return kit::localized(QString::fromUtf8(text));
}

// Built once, on the first call. The order here is the order in which _availableTypeFromPasteboard
// offers these types to the pasteboard.
const QStringList& nativeItemTypes() {
    static const QStringList types{TLUTI::tlXMLItemPboardType(), TLUTI::tlXMLItemArchiveFilePboardType(),
                                   TLUTI::tl3XMLItemPboardType()};
    return types;
}

bool hasType(const kit::Pasteboard& pasteboard, const QString& type) {
    return pasteboard.types().contains(type);
}

} // namespace

// --- Choosing what to read

QString ContentTreeController::_availableRTFType(const kit::Pasteboard& pasteboard) {
    // RTFD is listed ahead of the two RTF types because it can carry attachments, which plain RTF
    // text leaves behind. The result is empty when the pasteboard has none of the three.
    return pasteboard.availableTypeFromArray(
        {kit::PasteboardType::RTFD, kit::PasteboardType::RTF, kit::PasteboardType::TextRTF});
}

// Settles on one type in stages: the program's own row types first, then rich text if the caller
// asked for kind 2, then whatever the location accepts, with a few richer substitutes. An empty
// result means nothing usable was found, and the callers treat it as a refusal. The pasteKind
// tested here is the caller's raw value; a preference that effectivePasteKind puts in its place
// has no influence on the type.
QString ContentTreeController::_availableTypeFromPasteboard(const kit::Pasteboard& pasteboard,
                                                            const TLItemTreeNodeInsertionLocation& location,
                                                            int pasteKind) const {
    const QStringList accepted = acceptedPasteboardTypesForTreeNodeInsertionLocation(location);
    QStringList native;
    // Keeps the order of nativeItemTypes() while dropping the types this location does not take,
    // so a rows type wins over text or images lying beside it on the same pasteboard.
    for (const QString& type : nativeItemTypes())
        if (accepted.contains(type))
            native << type;
    if (const QString type = pasteboard.availableTypeFromArray(native); !type.isEmpty())
        return type;
    // This lookup asks for rich text directly and does not consult the accepted list. When neither
    // RTFD nor RTF is there, the general choice below still applies.
    if (pasteKind == 2) {
        if (const QString type =
                pasteboard.availableTypeFromArray({kit::PasteboardType::RTFD, kit::PasteboardType::RTF});
            !type.isEmpty())
            return type;
    }
    const QString candidate = pasteboard.firstAvailableTypeFromSet(accepted);
    // Plain text is the poorest form, so better ones are tried before settling for it. A
    // pasteboard with a string and RTF yields RTF for the default kind but the string for kind 1;
    // if it also has URLs with titles, those win in both cases.
    if (candidate == kit::PasteboardType::String) {
        if (hasType(pasteboard, kit::PasteboardType::WebURLsWithTitles))
            return kit::PasteboardType::WebURLsWithTitles;
        if (pasteKind == 1)
            return candidate;
        const QString rtf = _availableRTFType(pasteboard);
        return rtf.isEmpty() ? candidate : rtf;
    }
    // A picture may be just a rendering of text that is also present as RTF. With an image and RTF
    // the RTF is taken; with an image alone, the image.
    if (!candidate.isEmpty() && (kit::Pasteboard::typeConformsTo(candidate, kit::TypeIdentifiers::Image) ||
                                 kit::Pasteboard::typeConformsTo(candidate, kit::TypeIdentifiers::PDF) ||
                                 kit::Pasteboard::typeConformsTo(candidate, kit::TypeIdentifiers::TIFF))) {
        const QString rtf = _availableRTFType(pasteboard);
        return rtf.isEmpty() ? candidate : rtf;
    }
    // File URLs must come back as exactly FileURL, since pasteItemsFromPasteboard compares against
    // that type before it looks at the drag mask. Any other URL type is returned as found.
    if (!candidate.isEmpty() && kit::Pasteboard::typeConformsTo(candidate, kit::TypeIdentifiers::URL))
        return hasType(pasteboard, kit::PasteboardType::FileURL) ? kit::PasteboardType::FileURL : candidate;
    return candidate;
}

// Resolves the default kind into a concrete one; an explicit kind passes through unchanged. Styled
// text going into an outline that supports styling becomes 3 whatever the user's paste setting is,
// and every other default takes that setting. With no outline there are no features, so the
// setting applies even to styled text.
int ContentTreeController::effectivePasteKind(const QString& type, int pasteKind) const {
    const auto features = outline() ? outline()->supportedFeatures() : nullptr;
    const bool styledType = type == VSStyledTextStoragePboardType || type == VSStyledTextStorageOldPboardType;
    if (styledType && features && features->supportsStyling() && pasteKind == VUIPasteKindDefault)
        return 3;
    return pasteKind == VUIPasteKindDefault ? int(VUIPasteSettingViewProvider::currentPasteBehavior()) : pasteKind;
}

// One existing local folder is enough: two files and a folder give true, while files alone, remote
// URLs, missing paths or an empty list give false.
bool ContentTreeController::_shouldOfferToLinkFileURLs(const QList<QUrl>& urls) {
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
        const QFileInfo info(url.toLocalFile());
        return url.isLocalFile() && info.exists() && info.isDir();
    });
}

// --- Pasting

QList<TLItem*> ContentTreeController::pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard,
                                                               const kit::DraggingInfo* draggingInfo,
                                                               const TLItemTreeNodeInsertionLocation& location,
                                                               int pasteKind, kit::Error* error) {
    TLOutline* o = outline();
    // Nothing has been read yet and the error is left untouched, so callers see an empty list
    // without an error.
    if (!o || !location.parentItem())
        return {};
    // The type has to be known before the kind, because effectivePasteKind treats styled text
    // types differently.
    const QString type = _availableTypeFromPasteboard(pasteboard, location, pasteKind);
    const int kind = effectivePasteKind(type, pasteKind);
    // Generic serves for ordinary pastes and for drops of anything but files. Only a file drop
    // takes its mask from the drag source.
    TLDragOperationMask mask = TLDragOperationGeneric;
    if (draggingInfo && type == kit::PasteboardType::FileURL) {
        mask = TLDragOperationMaskFromDropActions(draggingInfo->draggingSourceOperationMask());
        // The question makes sense only if there is a choice, so the source must permit both
        // copying and linking. A source that permits copying alone goes straight through, even
        // with folders in the drag.
        if ((mask & TLDragOperationCopy) && (mask & TLDragOperationLink) &&
            _shouldOfferToLinkFileURLs(pasteboard.readURLs(true))) {
            auto alert = kit::Alert::make();
            alert->setMessageText(tr("Warning"));
            alert->setInformativeText(tr("Do you really want to copy the contents of the dragged items into the text?"));
            alert->addButtonWithTitle(tr("Copy"));
            alert->addButtonWithTitle(tr("Alias"));
            alert->addButtonWithTitle(tr("Cancel"));
            // Copy keeps the source's mask as it is, Alias narrows it to linking, and any other
            // answer leaves before the outline is touched. A cancelled drop therefore looks like
            // an empty paste without an error.
            switch (alert->runModal()) {
            case kit::ModalResponse::AlertFirstButton:
                break;
            case kit::ModalResponse::AlertSecondButton:
                mask = TLDragOperationLink;
                break;
            default:
                return {};
            }
        }
    }
    if (type.isEmpty())
        return {};
    // The outline builds the rows. It gets effectiveChildIndex() rather than the raw childIndex,
    // which can be -1, as insertionLocationForPaste leaves it when nothing is selected. The book
    // is null when the controller has no document.
    const QList<TLItem*> rows = o->pasteItemsFromPasteboard(
        pasteboard, draggingInfo, mask, type, location.parentItem(), location.effectiveChildIndex(), editorState(),
        m_document ? m_document->book() : nullptr, kind, error);
    // A paste that made no rows leaves the undo group's name alone.
    if (!rows.isEmpty())
        nameUndoGroup(tr("Paste Items"));
    return rows;
}

// Narrows the drag source's operations for file drops and passes all others through unchanged.
// Files are refused outright if the outline takes no attachments or if the document's own file is
// among them.
TLDragOperationMask ContentTreeController::allowedDragOperationsForInfo(const kit::DraggingInfo& info,
                                                                        TLDragOperationMask fromOperations,
                                                                        const TLItemTreeNodeInsertionLocation& location) {
    const kit::Pasteboard& pasteboard = *info.draggingPasteboard();
    if (!hasType(pasteboard, kit::PasteboardType::FileURL))
        return fromOperations;
    // Whether the drop reads files: as where attachments are taken, so that an outline without them refuses files
    // rather than pasting their paths as text.
    QStringList accepted = acceptedPasteboardTypesForTreeNodeInsertionLocation(location);
    if (!accepted.contains(kit::PasteboardType::FileURL))
        accepted << kit::PasteboardType::FileURL;
    // Files may travel with other content. If another accepted type is found first, the drop will
    // not be read as files and the attachment rules do not apply.
    if (pasteboard.firstAvailableTypeFromSet(accepted) != kit::PasteboardType::FileURL)
        return fromOperations;
    const auto features = outline() ? outline()->supportedFeatures() : nullptr;
    if (!features || !features->supportsAttachments())
        return TLDragOperationNone;
    // Canonical paths resolve symbolic links, so the document is recognised when dragged through a
    // link. The path is empty for a document without a local file, or whose file no longer exists.
    const QString ownPath =
        m_document && m_document->fileURL().isLocalFile()
            ? QFileInfo(m_document->fileURL().toLocalFile()).canonicalFilePath()
            : QString();
    // The emptiness test matters because canonicalFilePath() also returns an empty string for a
    // missing dragged file, which would otherwise match an unsaved document. One match refuses the
    // whole drop, not just that file.
    if (!ownPath.isEmpty())
        for (const QUrl& url : pasteboard.readURLs(true))
            if (QFileInfo(url.toLocalFile()).canonicalFilePath() == ownPath)
                return TLDragOperationNone;
    return fromOperations;
}

// Pasted rows become siblings directly after the last selected row in sorted order. With no
// selection, or when that node has no parent, the location stays at the root with index -1.
TLItemTreeNodeInsertionLocation ContentTreeController::insertionLocationForPaste() const {
    TLItemTreeNodeInsertionLocation location{rootNode(), -1};
    const QList<TLItemTreeNode*> selected = sortedSelectedNodes();
    if (!selected.isEmpty()) {
        TLItemTreeNode* anchor = selected.last();
        if (TLItemTreeNode* parent = anchor->parentNode()) {
            location.parentNode = parent;
            // The index comes from the item's place among its model siblings, not from the node's
            // place in the tree. An anchor at index 2 gives 3.
            location.childIndex = anchor->transitivelyRepresentedObject()->indexInParent() + 1;
        }
    }
    return location;
}

// The error and the rows are handled independently, so a paste that partly succeeded shows its
// error and still selects what arrived. An error goes to the application when the view has no
// window of the expected class.
void ContentTreeController::showPastedRows(TLOutlineView* view, const QList<TLItem*>& rows,
                                           const kit::Error& error) {
    if (error) {
        if (auto* window = qobject_cast<kit::Window*>(view->window()))
            window->presentError(error);
        else
            kit::Application::shared().presentError(error);
    }
    if (!rows.isEmpty())
        selectAndRevealItems(rows);
}

// --- The outline view's pasteboard and drop calls

bool ContentTreeController::outlineViewWriteNodesToPasteboard(TLOutlineView* view,
                                                              const QList<TLItemTreeNode*>& nodes,
                                                              kit::Pasteboard& pasteboard) {
    Q_UNUSED(view);
    return writeNodesToPasteboard(nodes, pasteboard);
}

// The inherited method writes first, and the text is added afterwards if it is still lacking.
// Without a document and its book nothing is written.
bool ContentTreeController::writeNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard) {
    if (!m_document || !m_document->book() || !TLContentItemTreeController::writeNodesToPasteboard(nodes, pasteboard))
        return false;
    // Other programs always get the rows as indented text.
    TLOutlineView* view = outlineViewIfLoaded();
    // A type can be listed without having data, so both are checked. When no view is loaded the
    // text is left out and the write still counts as successful.
    if (view && (!pasteboard.types().contains(kit::PasteboardType::String) ||
                 pasteboard.dataForType(kit::PasteboardType::String).isNull()))
        pasteboard.setString(view->plainTextOfNodes(nodes), kit::PasteboardType::String);
    return true;
}

// The return value says whether the pasteboard had a usable type, not whether rows were made. A
// paste that fails later still returns true, since showPastedRows has already presented the error.
bool ContentTreeController::outlineViewReadFromPasteboard(TLOutlineView* view, kit::Pasteboard& pasteboard) {
    const TLItemTreeNodeInsertionLocation location = insertionLocationForPaste();
    if (_availableTypeFromPasteboard(pasteboard, location, VUIPasteKindDefault).isEmpty())
        return false;
    kit::Error error;
    const QList<TLItem*> rows = pasteItemsFromPasteboard(pasteboard, nullptr, location, VUIPasteKindDefault, &error);
    showPastedRows(view, rows, error);
    return true;
}

// A null parent means a drop at the top level. As with pasting, true means the drop was taken up,
// even if the user then cancelled the question about folders.
bool ContentTreeController::outlineViewAcceptDrop(TLOutlineView* view, const kit::DraggingInfo& info,
                                                  TLItemTreeNode* parent, int childIndex) {
    const TLItemTreeNodeInsertionLocation location{parent ? parent : rootNode(), childIndex};
    const kit::Pasteboard& pasteboard = *info.draggingPasteboard();
    if (_availableTypeFromPasteboard(pasteboard, location, VUIPasteKindDefault).isEmpty())
        return false;
    kit::Error error;
    const QList<TLItem*> rows = pasteItemsFromPasteboard(pasteboard, &info, location, VUIPasteKindDefault, &error);
    // The target is opened before the new rows are selected and revealed. An empty result leaves
    // its expansion as it was.
    if (parent && !rows.isEmpty())
        view->setNodeExpanded(parent, true);
    showPastedRows(view, rows, error);
    return true;
}

Qt::DropActions ContentTreeController::outlineViewValidateDrop(TLOutlineView*, const kit::DraggingInfo& info,
                                                               Qt::DropActions proposed, TLItemTreeNode* parent,
                                                               int childIndex) {
    const TLItemTreeNodeInsertionLocation location{parent ? parent : rootNode(), childIndex};
    // Uses the same location as outlineViewAcceptDrop, so the answer during the drag concerns the
    // place where the drop would land. The proposed action is then fitted to what remains allowed.
    const TLDragOperationMask allowed = allowedDragOperationsForInfo(
        info, TLDragOperationMaskFromDropActions(info.draggingSourceOperationMask()), location);
    return TLDropActionsFromDragOperationMask(allowed, proposed);
}

// Unlike nativeItemTypes(), this list leaves out the archive file type and adds tabbed text.
QStringList ContentTreeController::outlineViewStructurePasteboardTypesForFieldEditor(TLOutlineView*) {
    static const QStringList types{TLUTI::tlXMLItemPboardType(), TLUTI::tl3XMLItemPboardType(),
                                   VSExcelTabbedText1PboardType};
    return types;
}

// --- Attach File

void ContentTreeController::placeAttachment(QObject*) {
    TLOutlineView* view = outlineViewIfLoaded();
    const auto features = outline() ? outline()->supportedFeatures() : nullptr;
    if (!view || !features || !features->supportsAttachments())
        return;
    VSAttachmentCreationController controller;
    controller.runWithWindow(qobject_cast<kit::Window*>(view->window()), this);
}

// Limited styling already counts as rich, so this is true only if both kinds of styling are
// absent. Without an outline or its features the answer is plain.
bool ContentTreeController::isPlainText() const {
    const auto features = outline() ? outline()->supportedFeatures() : nullptr;
    return !features || (!features->supportsStyling() && !features->supportsOnlyLimitedStyling());
}

QTextEdit* ContentTreeController::textViewForAttachmentCreation() {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view)
        return nullptr;
    // This is more than a getter: each call performs the newline action in the outline view before
    // its field editor is returned. Calling it twice would act twice.
    view->insertNewlineWithEvent(nullptr);
    return view->fieldEditor();
}

#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include "Frameworks/TLModel/TLSelection.h"
#include "Frameworks/VeskStyle/VSStyle.h"

class QDropEvent;
class QMimeData;
class QTextEdit;
class VSStyledTextStorage;
class TLBook;
class TLItemTreeNode;
class TLOutlineRow;
class TLOutlineView;
class TLTableColumn;
class VSStyle;
class VSStyleAttribute;
class VSStyleContext;
namespace kit {
class Document;
class DraggingInfo;
class Menu;
class Pasteboard;
class TouchBar;
class TouchBarItem;
} // namespace kit

// What the outline view asks of its delegate (the window's tree controller) and tells it. Every call has a default
// that leaves the view's own behaviour, so a delegate overrides what it decides.
//
// Ownership: the view does not own its delegate; the delegate must clear itself (setDelegate(nullptr)) or outlive
// the view.
class TLOutlineViewDelegate {
public:
    virtual ~TLOutlineViewDelegate() = default;

    // --- Styles
    virtual std::shared_ptr<VSStyle> outlineViewBaseStyle(TLOutlineView*) { return {}; }
    virtual std::shared_ptr<VSStyle> outlineViewStyleForNode(TLOutlineView*, TLItemTreeNode*) { return {}; }
    // A row's style attribute as this view should see it; a null value leaves it to the row's style.
    virtual QVariant outlineViewGetAttribute(TLOutlineView*, const VSStyleAttribute*, const TLItemTreeNode*) {
        return {};
    }
    virtual std::shared_ptr<VSStyle> outlineViewStyleForColumnIdentifier(TLOutlineView*, const QString&) { return {}; }
    // A new style for the row's value in the column (the caller owns it).
    virtual std::shared_ptr<VSStyle> outlineViewNewStyleForNode(TLOutlineView*, TLItemTreeNode*, const QString&) {
        return {};
    }
    virtual std::shared_ptr<VSStyleContext> styleContextForOutlineView(TLOutlineView*) { return {}; }
    // The width of a printed page in points (0: scale to fit).
    virtual double outlineViewPageWidth(TLOutlineView*) { return 0; }
    virtual bool outlineViewUnmodifiedReturnInsertsNewlineIgnoringFieldEditor(TLOutlineView*) { return false; }

    // --- Document and attachments
    virtual kit::Document* outlineViewDocument(TLOutlineView*) { return nullptr; }
    // What makes the view's attachment caches unique to one document.
    virtual const void* applicationUniqueDataStoreIdentifierForOutlineView(TLOutlineView*) { return nullptr; }
    // The book that reads the attachments shown in a row's cell.
    virtual TLBook* outlineViewAttachmentReadingOwnerForRow(TLOutlineView*, TLItemTreeNode* /*row*/,
                                                            const QString& /*columnIdentifier*/) {
        return nullptr;
    }
    // The window's view state of one attachment (expansion, size), by attachment identifier.
    virtual QVariantMap outlineViewMetadataForAttachment(TLOutlineView*, const QString& /*attachment*/) { return {}; }
    // A value a cell computed for a text variable (page numbers, dates) kept for the document.
    virtual void takeValueForVariableIdentifier(const QVariant& /*value*/, const QString& /*identifier*/) {}
    // The window's spell-checking choice (the view keeps its own without a delegate).
    virtual bool isContinuousSpellCheckingEnabled() const { return true; }
    virtual void setContinuousSpellCheckingEnabled(bool) {}

    // --- Column edits the user made in the header; answers whether the view should apply them itself.
    virtual void outlineViewSetTitleForColumn(TLOutlineView*, const QString& /*title*/, const QString& /*id*/) {}
    virtual TLTableColumn* outlineViewNewColumnAfterColumn(TLOutlineView*, TLTableColumn*) { return nullptr; }
    virtual bool outlineViewRemoveColumn(TLOutlineView*, const QString& /*identifier*/) { return false; }
    virtual void outlineViewMovedColumnWithIdentifier(TLOutlineView*, const QString& /*identifier*/, int /*index*/) {}
    virtual void outlineViewSetColumnWidth(TLOutlineView*, double /*width*/, const QString& /*identifier*/,
                                           bool /*isUndoable*/) {}
    virtual void outlineViewDidFinishResizingColumn(TLOutlineView*, TLTableColumn*) {}
    virtual void outlineViewSetSortOrder(TLOutlineView*, int /*sortOrder*/, const QString& /*identifier*/) {}
    virtual int outlineViewSortOrderForColumnIdentifier(TLOutlineView*, const QString&) { return 0; }
    virtual bool outlineViewShouldEditColumnHeaderForColumn(TLOutlineView*, TLTableColumn*) { return true; }

    // --- Rows
    // A new row object for a node (a subclass of TLOutlineRow; the view owns it); null for the view's own.
    virtual TLOutlineRow* outlineViewMakeRowForNode(TLOutlineView*, TLItemTreeNode*) { return nullptr; }
    // Whether the user may expand (or collapse) the node.
    virtual bool outlineViewCanNodeHaveExpansion(TLOutlineView*, TLItemTreeNode*, bool /*expand*/) { return true; }
    // The view paints no background of its own: what lies behind it shows through.
    virtual bool outlineViewWantsClearBackgroundColor(TLOutlineView*) { return false; }
    // A row object is being made for a node: the delegate gives it its expansion and note expansion.
    virtual void outlineViewWillAddRow(TLOutlineView*, TLOutlineRow*) {}
    virtual void outlineViewRowDidSetIsExpanded(TLOutlineView*, TLOutlineRow*, bool) {}
    virtual void outlineViewRowDidSetNoteExpanded(TLOutlineView*, TLOutlineRow*, bool) {}
    virtual void outlineViewUserWillChangeExpansionForRow(TLOutlineView*, TLOutlineRow*) {}
    virtual void outlineViewUserDidChangeExpansionForRow(TLOutlineView*, TLOutlineRow*) {}

    // --- Editing
    // A key command ("insertNewline:") before the view performs it; answers whether the delegate handled it.
    virtual bool outlineViewDoCommandBySelector(TLOutlineView*, const QString& /*selector*/) { return false; }
    virtual void outlineViewDidEndEditing(TLOutlineView*, TLItemTreeNode*) {}
    virtual void outlineViewTextSelectionChanged(TLOutlineView*) {}
    virtual void outlineViewDidAddNode(TLOutlineView*, TLItemTreeNode*, const QString& /*command*/) {}
    virtual void outlineViewNoteIconCellClickedInRow(TLOutlineView*, int /*row*/, Qt::KeyboardModifiers) {}
    virtual void outlineViewDidAdjustMarginWidths(TLOutlineView*) {}

    // --- Cell editing commands
    // Backspace or Delete in an empty cell removes the row when the delegate says it holds nothing worth keeping.
    virtual bool outlineViewIsEmptyEnoughToDeleteInNode(TLOutlineView*, TLItemTreeNode*, TLTableColumn*) {
        return false;
    }
    // The neighbour that Delete at the end (Backspace at the start) of a cell may join with; null: no join.
    virtual TLItemTreeNode* outlineViewMergeableNodeAfterNode(TLOutlineView*, TLItemTreeNode*, TLTableColumn*) {
        return nullptr;
    }
    virtual TLItemTreeNode* outlineViewMergeableNodeBeforeNode(TLOutlineView*, TLItemTreeNode*, TLTableColumn*) {
        return nullptr;
    }
    // Joins the rows; answers where editing goes on (a range with location -1: the whole cell).
    virtual std::optional<TLSelection> outlineViewMergeNodeWithNextNode(TLOutlineView*, TLItemTreeNode*,
                                                                        TLItemTreeNode*, TLTableColumn*) {
        return std::nullopt;
    }
    virtual std::optional<TLSelection> outlineViewMergeNodeWithPreviousNode(TLOutlineView*, TLItemTreeNode*,
                                                                            TLItemTreeNode*, TLTableColumn*) {
        return std::nullopt;
    }
    // Whether a command of the field editor ("insertShortDate:") may run now.
    virtual bool outlineViewValidateAction(TLOutlineView*, const QString& /*action*/) { return true; }
    // A command of the field editor before it performs it; answers whether the delegate handled it.
    virtual bool outlineViewTextViewDoCommandBySelector(TLOutlineView*, QTextEdit*, const QString& /*selector*/) {
        return false;
    }
    // Styled text about to be pasted into the field editor; the delegate may change its formatting.
    virtual void outlineViewWillPasteStyledTextStorage(TLOutlineView*, VSStyledTextStorage&, QTextEdit*) {}
    // Drags over the view: entered, left (no event), dropped.
    virtual void outlineViewDraggingEntered(TLOutlineView*, QDropEvent*) {}
    virtual void outlineViewDraggingExited(TLOutlineView*, QDropEvent*) {}
    virtual void outlineViewDraggingPerformed(TLOutlineView*, QDropEvent*) {}

    // --- Menus (built afresh on each request; the caller owns them)
    virtual kit::Menu* outlineViewMenuForRows(TLOutlineView*, const QList<TLItemTreeNode*>&) { return nullptr; }
    virtual kit::Menu* outlineViewMenuForHeaderOfColumn(TLOutlineView*, TLTableColumn*) { return nullptr; }
    virtual kit::Menu* outlineViewMenuForSortIndicatorOfColumn(TLOutlineView*, TLTableColumn*) { return nullptr; }

    // --- Validation of the view's commands: the default asks the view's defaultValidateAction.
    virtual bool actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                               const QList<TLItemTreeNode*>& nodes);

    // --- Touch bars: the identifiers a bar allows and shows, from the view's own; items the delegate adds.
    virtual QStringList customizationAllowedItemIdentifiersForOutlineView(TLOutlineView*, const QString& /*bar*/,
                                                                          const QStringList& identifiers) {
        return identifiers;
    }
    virtual QStringList defaultItemIdentifiersForOutlineView(TLOutlineView*, const QString& /*bar*/,
                                                             const QStringList& identifiers) {
        return identifiers;
    }
    virtual std::shared_ptr<kit::TouchBarItem> outlineViewMakeTouchBarItem(TLOutlineView*, kit::TouchBar&,
                                                                           const QString& /*identifier*/) {
        return {};
    }
    virtual void outlineViewWillValidateTouchBar(TLOutlineView*) {}
    virtual void outlineViewWillUpdateTouchBar(TLOutlineView*) {}
    virtual void outlineViewDidUpdateTouchBar(TLOutlineView*) {}

    // --- Pasteboard and drops. Answer true when handled; the view's plain-text defaults run otherwise.
    virtual bool outlineViewWriteNodesToPasteboard(TLOutlineView*, const QList<TLItemTreeNode*>&, kit::Pasteboard&) {
        return false;
    }
    virtual bool outlineViewReadFromPasteboard(TLOutlineView*, kit::Pasteboard&) { return false; }
    // A drop of data from outside the view (or rows of another outline), above or into the target (null parent:
    // the content's top level; -1: after the last child). The view's own row moves come first.
    virtual bool outlineViewAcceptDrop(TLOutlineView*, const kit::DraggingInfo&, TLItemTreeNode* /*parent*/,
                                       int /*childIndex*/) {
        return false;
    }
    // The operations a drag over the target may use; the source's proposal by default.
    virtual Qt::DropActions outlineViewValidateDrop(TLOutlineView*, const kit::DraggingInfo&, Qt::DropActions proposed,
                                                    TLItemTreeNode* /*parent*/, int /*childIndex*/) {
        return proposed;
    }
    // Pasteboard types that, pasted into the field editor, become rows (read through outlineViewReadFromPasteboard
    // once the edit ended) rather than text. None by default.
    virtual QStringList outlineViewStructurePasteboardTypesForFieldEditor(TLOutlineView*) { return {}; }
};

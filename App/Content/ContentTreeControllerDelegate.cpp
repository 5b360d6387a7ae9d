// What the outline view asks of the window's tree controller (styles, the document, page width, permissions)
// and what it reports to it: column edits, widths, sort orders and row expansion.

#include "App/Content/ContentTreeController.h"

#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/PrintInfo.h"

// Answers the outline view's questions from the outline, the document and the editor state, and
// writes the user's changes back to them. modelColumnForIdentifier turns the view's column
// identifiers into model columns, and an unknown identifier ends the edit there. Adding, removing,
// moving and renaming columns changes the model first and names the undo group afterwards. Widths,
// sort orders and row expansion go to the editor state instead, and expansion is not recorded
// while printing. Missing outlines, documents or states give neutral answers such as null, 0 or an
// empty map.
bool ContentTreeController::isColumnShownInView(const TLColumn* column, TLEditorState* editorState,
                                                bool includeNonPrintingColumns, bool includeNoteColumn) {
    if (!column || !editorState)
        return false;
    if (!includeNonPrintingColumns && !column->prints())
        return false;
    if (!includeNoteColumn && column->isNoteColumn())
        return false;
    return !editorState->editorStateForColumn(column)->hidden();
}

// The preference object is looked up once and kept, but its value is read on each call, so a
// changed setting applies without a restart.
bool ContentTreeController::printShouldExpandAllRows() {
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("TLPrintShouldExpandAllRows"), false);
    return preference->boolValue();
}

// An empty identifier gives null without asking the map, so callers need only one null test for
// both an absent and an unknown column.
TLColumn* ContentTreeController::modelColumnForIdentifier(const QString& identifier) const {
    return identifier.isEmpty() ? nullptr : m_columnMap->modelColumnForViewColumnIdentifier(identifier);
}

// Call this after the change, as the methods below do, so that the group holding the change is the
// one that gets the name. The controller's own undo manager comes first; the document's, or the
// outline's in its place, is the fallback.
void ContentTreeController::nameUndoGroup(const QString& name) const {
    kit::UndoManager* undo = undoManager() ? undoManager() : documentUndoManager();
    if (undo)
        setActionNameIfGrouped(*undo, name);
}

// --- Model and styles

std::shared_ptr<VSStyle> ContentTreeController::outlineViewBaseStyle(TLOutlineView*) {
    return outline() ? outline()->baseStyle() : nullptr;
}

std::shared_ptr<VSStyleContext> ContentTreeController::styleContextForOutlineView(TLOutlineView*) {
    return outline() ? outline()->styleContext() : nullptr;
}

std::shared_ptr<VSStyle> ContentTreeController::outlineViewStyleForNode(TLOutlineView*, TLItemTreeNode* node) {
    TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr;
    return item ? item->style() : nullptr;
}

std::shared_ptr<VSStyle> ContentTreeController::outlineViewStyleForColumnIdentifier(TLOutlineView*,
                                                                                   const QString& identifier) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    return column ? column->style() : nullptr;
}

// Unlike outlineViewStyleForNode, which returns the style an item has, this asks the item for a
// new style for its value in one column. The tree's root node is mapped to the outline's root item
// explicitly; other nodes supply the item they represent.
std::shared_ptr<VSStyle> ContentTreeController::outlineViewNewStyleForNode(TLOutlineView*, TLItemTreeNode* node,
                                                                          const QString& identifier) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    if (!column || !node)
        return nullptr;
    TLItem* item = node == rootNode() && outline() ? outline()->rootItem() : node->transitivelyRepresentedObject();
    return item ? item->newStyleForValueInColumn(column) : nullptr;
}

kit::Document* ContentTreeController::outlineViewDocument(TLOutlineView*) {
    return m_document;
}

// The outline's address serves as the identity, so controllers showing the same outline answer
// alike and those showing different outlines do not. It is a key to compare, not an object to use.
const void* ContentTreeController::applicationUniqueDataStoreIdentifierForOutlineView(TLOutlineView*) {
    return outline();
}

// The row and column do not matter: attachments of the whole document are read through its one
// book.
TLBook* ContentTreeController::outlineViewAttachmentReadingOwnerForRow(TLOutlineView*, TLItemTreeNode*,
                                                                      const QString&) {
    return m_document ? m_document->book() : nullptr;
}

QVariantMap ContentTreeController::outlineViewMetadataForAttachment(TLOutlineView*, const QString& attachment) {
    TLEditorState* state = editorState();
    return state ? state->metadataForAttachment(attachment) : QVariantMap();
}

void ContentTreeController::takeValueForVariableIdentifier(const QVariant& value, const QString& identifier) {
    if (TLBook* book = m_document ? m_document->book() : nullptr)
        book->variableDomain().takeValue(value, identifier);
}

// Gives the width between the margins in unscaled content units. A paper 612 wide with margins of
// 36 on both sides leaves 540; printed at a scale of 0.5, the content may be 540 / 0.5 = 1080
// wide. The answer is 0 without a document or when the printout is scaled to fit the page, as no
// fixed width applies then.
double ContentTreeController::outlineViewPageWidth(TLOutlineView*) {
    if (!m_document)
        return 0;
    const kit::PrintInfo info = m_document->printInfo();
    if (scaleDocumentToFitPageWidth(info))
        return 0;
    // A zero or negative factor counts as 1, which also keeps the division below from failing.
    const double scale = info.scalingFactor() > 0 ? info.scalingFactor() : 1.0;
    return (info.paperSize().width() - (info.leftMargin() + info.rightMargin())) / scale;
}

// Checking counts as on while there is no editor state; the setter has nowhere to store a value
// then and drops it.
bool ContentTreeController::isContinuousSpellCheckingEnabled() const {
    TLEditorState* state = editorState();
    return state ? state->continuousSpellCheckingEnabled() : true;
}

void ContentTreeController::setContinuousSpellCheckingEnabled(bool enabled) {
    if (TLEditorState* state = editorState())
        state->setContinuousSpellCheckingEnabled(enabled);
}

// --- Column edits

void ContentTreeController::outlineViewSetTitleForColumn(TLOutlineView*, const QString& title,
                                                         const QString& identifier) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    if (!column || column->title() == title)
        return; // an unchanged title is no undo step
    column->setTitle(title);
    nameUndoGroup(kit::localized(QStringLiteral("Change Column Title")));
}

// The new rich text column goes after the model column of the given view column; without one the
// schema gets a null anchor. The result is looked up in the row layout and is null if the layout
// holds no column for it, so callers must expect null even after a column was made.
TLTableColumn* ContentTreeController::outlineViewNewColumnAfterColumn(TLOutlineView*, TLTableColumn* viewColumn) {
    TLOutline* o = outline();
    TLOutlineView* view = outlineViewIfLoaded();
    if (!o || !view)
        return nullptr;
    TLColumn* anchor = viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
    TLColumn* made =
        o->baseSchema()->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, anchor, editorState());
    // The model's column notices have synchronised the view columns by now.
    TLTableColumn* result =
        made ? view->defaultRowLayout()->tableColumnWithIdentifier(m_columnMap->viewColumnIdentifierForModelColumn(made))
             : nullptr;
    nameUndoGroup(kit::localized(QStringLiteral("Add Column")));
    return result;
}

bool ContentTreeController::outlineViewRemoveColumn(TLOutlineView*, const QString& identifier) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    if (!column)
        return false;
    // The note column stays in the schema, yet the answer is true: false is kept for identifiers
    // that match no model column. No undo group is named, since nothing changed.
    if (column->isNoteColumn())
        return true;
    column->schema()->removeColumn(column);
    nameUndoGroup(TLOutline::removeColumnUndoActionName());
    return true;
}

// Turns a position in the view into a neighbor in the model, because the schema may hold hidden
// columns that the view's index does not count.
void ContentTreeController::outlineViewMovedColumnWithIdentifier(TLOutlineView*, const QString& identifier,
                                                                 int index) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    TLOutlineView* view = outlineViewIfLoaded();
    if (!column || !view)
        return;
    TLColumn* anchor = nullptr;
    bool after = false;
    // With A, B, C shown and C moved to index 1, the view column at 0 is A, so C goes after A.
    // Index 0 has no left neighbor: the anchor stays null and after stays false, which asks for
    // the place before all others.
    if (index != 0) {
        anchor = m_columnMap->modelColumnForViewColumn(view->defaultRowLayout()->tableColumnAtIndex(index - 1));
        after = true;
    }
    column->schema()->moveColumns({column}, after, anchor, editorState());
    nameUndoGroup(kit::localized(QStringLiteral("Move Column")));
}

// The view's side of the width exchange; itemTreeColumnChangingWidth is the model's side. Reports
// from another view, or those caused by a width just pushed into this one, are ignored.
void ContentTreeController::outlineViewSetColumnWidth(TLOutlineView* view, double width, const QString& identifier,
                                                      bool) {
    if (view != outlineViewIfLoaded() || pushingColumnWidth())
        return;
    TLEditorState* state = editorState();
    TLTableColumn* viewColumn = view->defaultRowLayout()->tableColumnWithIdentifier(identifier);
    TLColumn* column = viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
    if (!state)
        return;
    if (column) {
        // Storing the width notifies itemTreeColumnChangingWidth, which would set it on the view
        // again and lay out the columns in the middle of a drag.
        setPushingColumnWidth(true);
        state->editorStateForColumn(column)->setWidth(width);
        setPushingColumnWidth(false);
    }
    // Runs even for a view column without a model column, so the view's fill mode keeps following
    // the autosize setting.
    view->setShouldFillAvailableWidth(state->outlineColumnShouldAutosize());
}

// A width the user gave the outline column would be lost at the next autosize layout, so finishing
// such a resize turns autosize off. In full screen the setting is left alone, and other columns do
// not affect it.
void ContentTreeController::outlineViewDidFinishResizingColumn(TLOutlineView*, TLTableColumn* viewColumn) {
    TLColumn* column = viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
    TLWindowController* controller = windowController();
    if (!column || !column->isOutlineColumn() || (controller && controller->inFullScreen()))
        return;
    if (TLEditorState* state = editorState())
        state->setOutlineColumnShouldAutosize(false);
}

void ContentTreeController::outlineViewSetSortOrder(TLOutlineView*, int sortOrder, const QString& identifier) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    if (column && editorState())
        editorState()->editorStateForColumn(column)->setSortOrder(sortOrder);
}

// Reads the value outlineViewSetSortOrder stored; 0 is also the answer when the column or the
// editor state is missing.
int ContentTreeController::outlineViewSortOrderForColumnIdentifier(TLOutlineView*, const QString& identifier) {
    TLColumn* column = modelColumnForIdentifier(identifier);
    return column && editorState() ? editorState()->editorStateForColumn(column)->sortOrder() : 0;
}

// Only the outline column of an OPML outline refuses header editing. An unknown column or an
// outline without a feature set allows it.
bool ContentTreeController::outlineViewShouldEditColumnHeaderForColumn(TLOutlineView*, TLTableColumn* viewColumn) {
    TLColumn* column = viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
    const auto features = outline() ? outline()->supportedFeatures() : nullptr;
    return !(column && column->isOutlineColumn() && features &&
             features->supportedFeaturesType() == TLOutlineSupportedFeatures::OPMLType);
}

// --- Rows

void ContentTreeController::outlineViewWillAddRow(TLOutlineView* view, TLOutlineRow* row) {
    TLEditorState* state = editorState();
    if (!view || !row || !state)
        return;
    // Printing can open everything regardless of the stored state. The setters may report back to
    // the two methods below, which ignore a printing view, so the printout does not change what
    // the window shows later.
    if (view->isPrinting() && printShouldExpandAllRows()) {
        if (row->isExpandable())
            row->setIsExpanded(true);
        row->setNoteExpanded(true);
        return;
    }
    TLItem* item = row->item();
    const bool isRoot = outline() && item == outline()->rootItem();
    if (!item)
        return;
    // The root row has no stored expansion and is always opened, since closing it would hide the
    // whole tree. Its note is likewise left out of the stored lookup.
    if (isRoot || state->itemWithIDExpanded(item->identifier()))
        row->setIsExpanded(true);
    if (!isRoot && state->itemNoteWithIDExpanded(item->identifier()))
        row->setNoteExpanded(true);
}

void ContentTreeController::outlineViewRowDidSetIsExpanded(TLOutlineView* view, TLOutlineRow* row, bool expanded) {
    TLEditorState* state = editorState();
    if (view && !view->isPrinting() && row && row->item() && state)
        state->setItemWithIDExpanded(row->item()->identifier(), expanded);
}

void ContentTreeController::outlineViewRowDidSetNoteExpanded(TLOutlineView* view, TLOutlineRow* row, bool expanded) {
    TLEditorState* state = editorState();
    if (view && !view->isPrinting() && row && row->item() && state)
        state->setItemNoteWithIDExpanded(row->item()->identifier(), expanded);
}

// Lifts a locked expansion state for the length of one user action, so that
// outlineViewRowDidSetIsExpanded can record what the user did. The member remembers the lock for
// outlineViewUserDidChangeExpansionForRow, so the two calls must come as a pair around the change.
void ContentTreeController::outlineViewUserWillChangeExpansionForRow(TLOutlineView*, TLOutlineRow*) {
    TLEditorState* state = editorState();
    if (!state)
        return;
    m_editorStateExpansionWasLocked = state->isExpansionStateLocked();
    if (m_editorStateExpansionWasLocked)
        state->setIsExpansionStateLocked(false);
}

void ContentTreeController::outlineViewUserDidChangeExpansionForRow(TLOutlineView*, TLOutlineRow*) {
    TLEditorState* state = editorState();
    if (state && m_editorStateExpansionWasLocked)
        state->setIsExpansionStateLocked(true);
    // Cleared even when the editor state has gone, so a leftover value cannot lock a state that
    // was not locked before.
    m_editorStateExpansionWasLocked = false;
}

// --- Editing and structure

void ContentTreeController::outlineViewDidEndEditing(TLOutlineView*, TLItemTreeNode*) {
    if (TLWindowController* controller = windowController())
        controller->metadataChanged();
}

void ContentTreeController::outlineViewTextSelectionChanged(TLOutlineView*) {
    if (TLWindowController* controller = windowController())
        controller->metadataChanged();
}

// Only indenting a new item under another passes this test; other ways of adding a node do not
// reach the sections list. The list is told the parent's item, because it is the parent's children
// that changed, or null if the node has no parent.
void ContentTreeController::outlineViewDidAddNode(TLOutlineView*, TLItemTreeNode* node, const QString& command) {
    TLWindowController* controller = windowController();
    if (!controller || !node || command != QLatin1String("addItemAndIndent:"))
        return;
    TLItemTreeNode* parent = node->parentNode();
    if (TLSectionsViewController* sections = controller->sectionsViewController())
        sections->contentTreeControllerDidUpdateChildItemsForParent(parent ? parent->transitivelyRepresentedObject()
                                                                           : nullptr);
}

void ContentTreeController::outlineViewDidAdjustMarginWidths(TLOutlineView*) {
    TLWindowController* controller = windowController();
    if (TLContentViewController* content = controller ? controller->tlContentViewController() : nullptr)
        content->updateStatusMargins();
}

// The outline's feature set is asked first for commands a file format may not support. Other
// actions, and all actions when there is no feature set, get the view's default answer.
bool ContentTreeController::actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                                          const QList<TLItemTreeNode*>& nodes) {
    const auto features = outline() ? outline()->supportedFeatures() : nullptr;
    if (features) {
        // The view's own answer too: a locked outline takes no column edits.
        if (action == QLatin1String("addColumn:") || action == QLatin1String("removeColumn:"))
            return features->supportsMultipleColumns() && view->defaultValidateAction(action, nodes);
        if (action == QLatin1String("placeAttachment:"))
            return features->supportsAttachments();
        // Support for limited styling is not enough: if both styling flags are true, the answer is
        // still false.
        if (action == QLatin1String("pasteAsRichText:"))
            return features->supportsStyling() && !features->supportsOnlyLimitedStyling();
    }
    return view->defaultValidateAction(action, nodes);
}

// The sorting commands of the content pane (keep a column sorted, sort rows once, clear sorting) and copy link.

#include "App/Content/TLContentViewController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemSet.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"

#include <QPointer>

namespace {

// Reads the column that a sort menu item stands for out of its represented object. The value is
// asked for as a kit::Observable pointer and then cast, so an item holding something else, or an
// observable that is not a column, gives null. Callers must test the result.
TLColumn* sortingColumn(const kit::MenuItem& item) {
    return dynamic_cast<TLColumn*>(item.representedObject().value<kit::Observable*>());
}

} // namespace

void TLContentViewController::registerSortingActions() {
    addMenuCommand(QStringLiteral("changeColumnSortOrder:"), &TLContentViewController::changeColumnSortOrder,
                   &TLContentViewController::validateChangeColumnSortOrderMenuItem);
    addMenuCommand(QStringLiteral("sortSelectionByColumn:"), &TLContentViewController::sortSelectionByColumn,
                   &TLContentViewController::validateSortSelectionByColumnMenuItem);
    addMenuCommand(QStringLiteral("clearSorting:"), &TLContentViewController::clearSorting,
                   &TLContentViewController::validateClearSortingMenuItem);
    addMenuCommand(QStringLiteral("doNothing_sortOnce:"), &TLContentViewController::doNothing_sortOnce,
                   &TLContentViewController::validateDoNothing_sortOnceMenuItem);
    addMenuCommand(QStringLiteral("copyAsLegacyLink:"), &TLContentViewController::copyAsLegacyLink,
                   &TLContentViewController::validateCopyAsLegacyLinkMenuItem);
}

// The item's tag is the sort order itself, with 0 for unsorted. While order 1 is in force, an item
// tagged 1 sets 0 and an item tagged 2 sets 2.
void TLContentViewController::changeColumnSortOrder(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    TLColumn* column = item ? sortingColumn(*item) : nullptr;
    if (!column || !m_editorState)
        return;
    TLColumnEditorState* state = m_editorState->editorStateForColumn(column);
    // The checked order chosen again turns sorting off.
    state->setSortOrder(state->sortOrder() == item->tag() ? 0 : item->tag());
}

// A filter at work rules sorting out even when the outline's content may otherwise be changed. The
// validator for one-time sorting starts from this same test, so a condition added here applies to
// both.
bool TLContentViewController::validateChangeColumnSortOrderMenuItem(kit::MenuItem&) {
    return m_outlineView && m_outlineView->canChangeOutlineContent() &&
           !(m_filterController && m_filterController->filtering());
}

// Sorts once by rearranging the rows in the model; the column's kept sort order in the editor
// state is left alone.
void TLContentViewController::sortSelectionByColumn(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    TLColumn* column = item ? sortingColumn(*item) : nullptr;
    ContentTreeController* tree = m_treeController.get();
    TLOutlineView* view = m_outlineView.data();
    TLOutline* outline = tree ? tree->outline() : nullptr;
    if (!column || !view || !outline)
        return;
    // A single selected row is treated like no selection: it is dropped and the sort covers the
    // focused part or the whole outline. validateDoNothing_sortOnceMenuItem uses the same limit of
    // two for its titles, so the two must change together.
    QList<TLItem*> items = tree->selectedItems();
    if (items.size() < 2) {
        // The whole outline, or the whole focused part; never the root row itself.
        items.clear();
        TLItem* root = outline->rootItem();
        for (TLItem* top : tree->focusItemSet().currentTopItems(root)) {
            if (top != root)
                items << top;
            // Descendants go in beside their top row, so the levels below it take part in the sort
            // too. When the top item is the root, its descendants are still added although the
            // root is not.
            items << top->descendents();
        }
    }
    const int ordering = item->tag();
    // The tree takes the rearranged rows in one rebuild once the edit's changes have all arrived.
    view->performTreeEditsWithBlock(
        [&] {
            // Queuing has to start before the first row moves. The matching flush comes after the
            // edit block has returned.
            tree->startQueuingChanges();
            TLItem::sortItems(items, column, ordering);
            if (kit::UndoManager* undo = outline->undoManager())
                undo->setActionName(kit::localized(QStringLiteral("Sort Rows")));
        },
        true);
    tree->flushQueuedChanges();
}

bool TLContentViewController::validateSortSelectionByColumnMenuItem(kit::MenuItem& item) {
    if (!validateChangeColumnSortOrderMenuItem(item))
        return false;
    TLColumn* column = sortingColumn(item);
    // A kept-sorted column is not offered for a one-time sort.
    return column && m_editorState && m_editorState->editorStateForColumn(column)->sortOrder() == 0;
}

// Goes through the base schema's columns rather than those in the view, so a column need not be on
// show for its kept order to be cleared.
void TLContentViewController::clearSorting(QObject*) {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    if (!outline || !m_editorState)
        return;
    for (const TLColumn::Ptr& column : outline->baseSchema()->columns())
        m_editorState->editorStateForColumn(column.get())->setSortOrder(0);
}

// Names what a one-time sort would cover: a selection of two or more rows wins over a focus, and a
// focus over the whole outline. With three rows selected in a focused outline the title is "Sort
// Selected Rows".
bool TLContentViewController::validateDoNothing_sortOnceMenuItem(kit::MenuItem& item) {
    const ContentTreeController* tree = m_treeController.get();
    if (tree && tree->selectedNodeCount() >= 2)
        item.setTitle(kit::localized(QStringLiteral("Sort Selected Rows")));
    else if (tree && tree->focusItemSet().isFocused())
        item.setTitle(kit::localized(QStringLiteral("Sort Focused Outline")));
    else
        item.setTitle(kit::localized(QStringLiteral("Sort Outline")));
    return true;
}

// --- Copy link

void TLContentViewController::copyAsLegacyLink(QObject*) {
    // The task holds the pane weakly: a window closed meanwhile ends it without touching anything.
    QPointer<TLContentViewController> self(this);
    kit::runOnMainAsync([self] {
        ContentTreeController* tree = self ? self->treeController() : nullptr;
        if (!tree)
            return;
        kit::Error error;
        const QUrl url = tree->legacyLinkForSelection(&error);
        // An empty URL is the sign of failure, with the reason in the error. Returning here leaves
        // the pasteboard as it was, because clearing waits until there is a link to write.
        if (url.isEmpty()) {
            kit::Application::shared().presentError(error);
            return;
        }
        const std::shared_ptr<kit::Pasteboard> pasteboard = kit::Pasteboard::generalPasteboard();
        pasteboard->clearContents();
        // The link goes out both as a URL and as its percent-encoded text, so a receiver that
        // takes plain text can paste it as well.
        pasteboard->writeObjects(QVariantList{QVariant(url), QVariant(url.toString(QUrl::FullyEncoded))});
    });
}

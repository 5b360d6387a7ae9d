// The content tree controller's part in keeping the outline sorted: sort descriptors, the sorting submenus and
// delayed sorting.

#include "App/Content/ContentTreeController.h"

#include "App/Application/TLController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/Menu.h"

#include <mutex>

namespace {

// "None <sorting mode>" from the application's own "Localizable" table, looked up once.
const QString& noneSortingTitle() {
    // The string is static, so the returned reference stays valid for the whole run. Concurrent
    // first callers wait in call_once until it is filled.
    static QString title;
    static std::once_flag once;
    std::call_once(once, [] { title = ContentTreeController::localizedNoneTitle(QStringLiteral("None <sorting mode>")); });
    return title;
}

} // namespace

// Appends one item per sort direction for a single column, plus a "none" item on request. The
// result tells whether the column is sorted now, which addSortingItemsOfAllColumns collects to
// enable the clear item. A null argument adds nothing and returns false.
bool ContentTreeController::addSortingItems(kit::Menu* menu, TLColumn* column, TLEditorState* editorState,
                                            const QString& action, bool includeColumnLabel, bool includeNoneOption) {
    if (!menu || !column || !editorState)
        return false;
    const int sortOrder = editorState->editorStateForColumn(column)->sortOrder();
    // The tags use the same scale as sortOrder(): -1 ascending, 1 descending, 0 unsorted. The
    // check mark below depends on that. With a sort order of 1, the descending item is On, the
    // others are Off and the method returns true.
    QList<std::pair<QString, int>> entries{{column->type()->ascendingSortDisplayName(), -1},
                                           {column->type()->descendingSortDisplayName(), 1}};
    if (includeNoneOption)
        entries.append({noneSortingTitle(), 0});
    for (auto& [title, tag] : entries) {
        const QString shown =
            includeColumnLabel ? kit::localizedFormat(QStringLiteral("%@, %@"), {column->label(), title}) : title;
        kit::MenuItem* item = menu->addItem(shown, action, QString());
        item->setTag(tag);
        // Stored as kit::Observable*, not TLColumn*, so code reading the represented object has to
        // ask for that type and cast down.
        item->setRepresentedObject(QVariant::fromValue<kit::Observable*>(column));
        item->setState(sortOrder == tag ? kit::ControlState::On : kit::ControlState::Off);
    }
    return sortOrder != 0;
}

void ContentTreeController::addSortingItemsOfAllColumns(kit::Menu* menu, const QString& action) {
    TLOutline* o = outline();
    TLEditorState* state = editorState();
    if (!o || !state)
        return;
    bool anySorted = false;
    const QList<TLColumn*> columns = o->baseSchema()->columnsSortedByRankInEditorState(state, true);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // The |= calls addSortingItems for every column. A short-circuiting || would stop adding
        // items after the first sorted column.
        anySorted |= addSortingItems(menu, columns[i], state, action, true, false);
        // Separators go between the column groups only: three columns give two separators.
        if (i + 1 < columns.size())
            menu->addSeparatorItem();
    }
    // Found only when the caller has put a clear item into the menu beforehand, as
    // updateKeepSortedMenu does. The sort-once menu has none.
    if (kit::MenuItem* clear = menu->itemWithAction(QStringLiteral("clearSorting:")))
        clear->setEnabled(anySorted);
}

void ContentTreeController::updateKeepSortedMenu(kit::Menu* menu) {
    menu->removeAllItems();
    // Has to be added before the columns' items, because addSortingItemsOfAllColumns looks it up
    // by its action to set its enabled state.
    menu->addItem(kit::localized(QStringLiteral("Clear Sorting")), QStringLiteral("clearSorting:"), QString());
    menu->addSeparatorItem();
    addSortingItemsOfAllColumns(menu, QStringLiteral("changeColumnSortOrder:"));
}

void ContentTreeController::updateSortOnceMenu(kit::Menu* menu) {
    menu->removeAllItems();
    addSortingItemsOfAllColumns(menu, QStringLiteral("sortSelectionByColumn:"));
}

void ContentTreeController::updateSortingMenu(kit::Menu* menu) {
    TLController* application = TLController::sharedController();
    // A null menu must be turned away here: it would compare equal to a main menu pointer that is
    // itself null and then be dereferenced.
    if (!menu || !application)
        return;
    if (menu == application->mainMenu().keepSortedMenu.data())
        updateKeepSortedMenu(menu);
    else if (menu == application->mainMenu().sortOnceMenu.data())
        updateSortOnceMenu(menu);
}

void ContentTreeController::updateSortingMenus() {
    // The menus exist once the application has made its main menu.
    TLController* application = TLController::sharedController();
    if (!application)
        return;
    updateSortingMenu(application->mainMenu().keepSortedMenu.data());
    updateSortingMenu(application->mainMenu().sortOnceMenu.data());
}

// Relays out the cells and repaints the header if the view is loaded. Unless onlyLayout is set,
// the two sorting menus are rebuilt as well, so their check marks follow the new order.
void ContentTreeController::columnSortOrderChanged(bool onlyLayout) {
    if (TLOutlineView* view = outlineViewIfLoaded()) {
        view->layoutCells();
        view->headerView()->update(); // the sort indicators
    }
    if (!onlyLayout)
        updateSortingMenus();
}

bool ContentTreeController::updateSortDescriptors() {
    const bool changed = CommonContentItemTreeController::updateSortDescriptors();
    if (changed)
        columnSortOrderChanged(false);
    return changed;
}

void ContentTreeController::itemTreeColumnChangingSortOrder(TLItemTreeColumn* column, bool before) {
    // Before the change the column still has its old order, so there is nothing to recompute yet.
    if (before)
        return;
    TLColumnEditorState* state = column ? column->columnEditorState() : nullptr;
    // A hidden column leaves the sort descriptors as they are, but the notification below is
    // posted either way.
    if (state && !state->hidden())
        updateSortDescriptors();
    kit::NotificationCenter::defaultCenter().post(ContentTreeControllerViewColumnsDidChangeNotification, this);
}

void ContentTreeController::itemTreeColumnEnumerationMemberChangingRank(TLItemTreeColumn* column,
                                                                        TLEnumerationMember* member, bool before) {
    CommonContentItemTreeController::itemTreeColumnEnumerationMemberChangingRank(column, member, before);
    TLColumnEditorState* state = column ? column->columnEditorState() : nullptr;
    // The rank of an enumeration member matters to the arrangement only while its column is a sort
    // criterion, and only once the new rank is in place.
    if (!before && state && state->sortOrder() != 0)
        didChangeArrangementCriteria();
}

// An explicit reordering of rows, or a window that is missing or inactive, means sorting at once.
// Only in an active window does the base class get to decide on a delay.
bool ContentTreeController::shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode* node) const {
    TLOutlineView* view = outlineViewIfLoaded();
    if (view && view->isExplicitingChangingRowOrdering())
        return false;
    if (!view || !view->window() || !view->window()->isActiveWindow())
        return false;
    return CommonContentItemTreeController::shouldDelaySortingOfChildrenOfNode(node);
}

void ContentTreeController::clearDelayedSorting() {
    CommonContentItemTreeController::clearDelayedSorting();
    // Told after the base class has cleared its state, so the sections controller doesn't react to
    // a delay that is still pending.
    if (TLWindowController* controller = windowController())
        if (TLSectionsViewController* sections = controller->sectionsViewController())
            sections->contentTreeDidClearDelayedSorting();
}

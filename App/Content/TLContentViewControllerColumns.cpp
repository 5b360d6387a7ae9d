// The column commands of the content pane: header display mode, showing and hiding columns, the show/hide
// menus, the outline column's autosizing, column types and summaries.

#include "App/Content/TLContentViewController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TableColumn.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLAnimationController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/ToolbarItem.h"

#include <QToolButton>

namespace {

// Gives null for a sender that is not a menu item, or whose represented object is no column, so
// callers test the result. The object is read back as kit::Observable*, the same pointer type
// showHideColumnsMenuItems stores; change one side and the other must follow.
TLColumn* columnOfItem(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    auto* object = item ? item->representedObject().value<kit::Observable*>() : nullptr;
    return dynamic_cast<TLColumn*>(object);
}

// A missing outline and an outline without a feature object both count as unable to hide columns,
// so callers may pass null.
bool supportsHidingColumns(const TLOutline* outline) {
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsHidingColumns();
}

} // namespace

// Commands are bound by their string names. The names "showColumn:" and "hideColumn:" are also
// written into the items showHideColumnsMenuItems makes, so renaming one here means renaming it
// there.
void TLContentViewController::registerColumnActions() {
    addMenuCommand(QStringLiteral("setColumnHeaderMode:"), &TLContentViewController::setColumnHeaderMode,
                   &TLContentViewController::validateSetColumnHeaderModeMenuItem);
    addMenuCommand(QStringLiteral("showColumn:"), &TLContentViewController::showColumn, nullptr);
    addMenuCommand(QStringLiteral("hideColumn:"), &TLContentViewController::hideColumn, nullptr);
    addMenuCommand(QStringLiteral("showAllColumns:"), &TLContentViewController::showAllColumns,
                   &TLContentViewController::validateShowAllColumnsMenuItem);
    addMenuCommand(QStringLiteral("toggleAutosizeTopic:"), &TLContentViewController::toggleAutosizeTopic,
                   &TLContentViewController::validateToggleAutosizeTopicMenuItem);
    addMenuCommand(QStringLiteral("changeColumnType:"), &TLContentViewController::changeColumnType,
                   &TLContentViewController::validateChangeColumnTypeMenuItem);
    addMenuCommand(QStringLiteral("changeSummaryType:"), &TLContentViewController::changeSummaryType, nullptr);
    // Toolbar items validate these two as well.
    addMenuCommand(QStringLiteral("showHideColumns:"), &TLContentViewController::showHideColumns, nullptr);
    addMenuCommand(QStringLiteral("hideColumns:"), &TLContentViewController::hideColumns, nullptr);
    // Validators are looked up by a name derived from the command and the item kind, hence one
    // registration per kind. Both kinds share one function, which takes the common
    // kit::UserInterfaceItem and sorts out the concrete item itself.
    for (const auto kind : {kit::UserInterfaceItem::Kind::MenuItem, kit::UserInterfaceItem::Kind::ToolbarItem}) {
        addValidator(derivedValidatorName(QStringLiteral("showHideColumns:"), kind),
                     [this](kit::UserInterfaceItem& item) { return validateShowHideColumns(item); });
        addValidator(derivedValidatorName(QStringLiteral("hideColumns:"), kind),
                     [this](kit::UserInterfaceItem& item) { return validateHideColumns(item); });
    }
}

// The window's undo manager wins over the outline's. Null is a normal result when neither is
// there: the commands then still make their change and just register no way back.
kit::UndoManager* TLContentViewController::columnUndoManager() const {
    if (TLWindowController* controller = m_parentWindowController.data())
        if (kit::UndoManager* undo = controller->undoManager())
            return undo;
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    return outline ? outline->undoManager() : nullptr;
}

// Follows the sorted order of the selected view columns. A view column with no model column is
// left out, so the list can be shorter than the selection.
QList<TLColumn*> TLContentViewController::selectedModelColumns() const {
    QList<TLColumn*> columns;
    if (!m_outlineView || !m_treeController)
        return columns;
    for (TLTableColumn* viewColumn : m_outlineView->sortedSelectedColumns())
        if (TLColumn* column = m_treeController->columnMap()->modelColumnForViewColumn(viewColumn))
            columns << column;
    return columns;
}

// Returns view columns, but keeps just those with a model column behind them. hideColumns relies
// on that when it maps the result back to model columns without testing for null.
QList<TLTableColumn*> TLContentViewController::selectedViewColumnsWithoutOutlineColumn() const {
    QList<TLTableColumn*> columns;
    if (!m_outlineView || !m_treeController)
        return columns;
    for (TLTableColumn* viewColumn : m_outlineView->sortedSelectedColumns()) {
        TLColumn* column = m_treeController->columnMap()->modelColumnForViewColumn(viewColumn);
        if (column && !column->isOutlineColumn())
            columns << viewColumn;
    }
    return columns;
}

// --- Header display mode

void TLContentViewController::setColumnHeaderMode(QObject* sender) {
    // The sender may be any kind of interface item, since the wanted mode travels in its tag.
    auto* item = dynamic_cast<kit::UserInterfaceItem*>(sender);
    TLEditorState* state = m_editorState;
    if (!item || !state)
        return;
    // The old mode has to be read before the change, as it becomes the undo value. Choosing the
    // current mode again returns early and so leaves no undo step that does nothing.
    const int old = state->columnHeaderDisplayMode();
    const int mode = item->tag();
    if (old == mode)
        return;
    state->setColumnHeaderDisplayMode(mode);
    if (kit::UndoManager* undo = state->undoManager()) {
        // Each way registers the other, so redo works too.
        struct Step {
            static void registerBack(TLEditorState* state, kit::UndoManager* undo, int back, int forward) {
                // Going from mode 0 to 2 registers back=0, forward=2. Undoing sets 0 and registers
                // back=2, forward=0; redoing sets 2 and registers the first pair again, so the
                // chain can go on indefinitely.
                undo->registerUndo(state, [state, undo, back, forward] {
                    state->setColumnHeaderDisplayMode(back);
                    registerBack(state, undo, forward, back);
                });
            }
        };
        Step::registerBack(state, undo, old, mode);
        undo->setActionName(kit::localized(QStringLiteral("Change Column Header Display Mode")));
    }
}

bool TLContentViewController::validateSetColumnHeaderModeMenuItem(kit::MenuItem& item) {
    // The check mark is set whatever the return value, so a disabled item still shows the current
    // mode. Without an editor state the item is unchecked.
    item.setState(m_editorState && item.tag() == m_editorState->columnHeaderDisplayMode() ? kit::ControlState::On
                                                                                          : kit::ControlState::Off);
    return m_outlineView && m_outlineView->canChangeOutlineStructure();
}

// --- Show/hide menus

QList<kit::MenuItem*> TLContentViewController::showHideColumnsMenuItems() {
    // Builds new items on every call, and none without an outline or an editor state. Title, check
    // mark and action are fixed here from the present visibility, so a later change needs a
    // rebuilt menu.
    QList<kit::MenuItem*> items;
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    if (!outline || !m_editorState)
        return items;
    const bool canHide = supportsHidingColumns(outline);
    // Holds 0 until an untitled column turns up, then the number for the next one. Three untitled
    // columns read "Untitled Column", "Untitled Column 2" and "Untitled Column 3": the first takes
    // the plain name and sets the counter to 2.
    int untitled = 0;
    // The cell columns in rank order, and the note column where its rank puts it (after them without one).
    const QList<TLColumn*> columns =
        outline->baseSchema()->columnsSortedByRankInEditorState(m_editorState, false, true);
    for (TLColumn* column : columns) {
        if (column->isStatusColumn())
            continue;
        // The outline column reads as its header does when it has no title of its own.
        QString title = column->isNoteColumn()                             ? kit::localized(QStringLiteral("Note"))
                        : column->isOutlineColumn() && column->title().isEmpty() ? column->label()
                                                                                 : column->title();
        // Tests the title after the fallbacks above, so an outline column whose label is empty too
        // is numbered along with the other untitled ones.
        if (title.isEmpty()) {
            if (untitled == 0) {
                title = kit::localized(QStringLiteral("Untitled Column"));
                untitled = 2;
            } else {
                title = kit::localizedFormat(QStringLiteral("Untitled Column %lu"), {untitled});
                ++untitled;
            }
        }
        // The item offers the opposite of the present state: a shown column gets a check mark and
        // the hide command, a hidden one no mark and the show command.
        const bool shown = !m_editorState->editorStateForColumn(column)->hidden();
        auto* item = new kit::MenuItem(title, shown ? QStringLiteral("hideColumn:") : QStringLiteral("showColumn:"),
                                       QString(), this);
        // The cast to kit::Observable* fixes the type held in the variant; columnOfItem asks for
        // exactly this type.
        item->setRepresentedObject(QVariant::fromValue<kit::Observable*>(column));
        item->setTarget(this);
        item->setState(shown ? kit::ControlState::On : kit::ControlState::Off);
        // An action nobody answers: the item shows disabled.
        if (column->isOutlineColumn() || !canHide)
            item->setAction(QStringLiteral("disabledBlahBlahBlah:"));
        items << item;
    }
    return items;
}

void TLContentViewController::_rebuildMenu(kit::Menu* menu, int numberOfItemsToKeep,
                                           const QList<kit::MenuItem*>& menuItemsToAdd) {
    if (!menu)
        return;
    // Removes from the end, so the indexes of the kept leading items do not shift. With 5 items
    // and 2 to keep, indexes 4, 3 and 2 go in that order. A negative count is taken as 0 and
    // empties the menu.
    while (menu->numberOfItems() > std::max(0, numberOfItemsToKeep))
        menu->removeItemAtIndex(menu->numberOfItems() - 1);
    for (kit::MenuItem* item : menuItemsToAdd)
        menu->addItem(item);
}

// Makes fresh items each time and leaves the cached array alone, which belongs to
// validateShowHideColumns.
void TLContentViewController::rebuildColumnsSubmenu(kit::Menu* menu) {
    _rebuildMenu(menu, ShowHideMenuItemsToKeep, showHideColumnsMenuItems());
}

// Uses validation as the moment to refresh the menu. The answer is true on every path; the real
// work is the rebuild, done when the changed flag is set. An item with no menu returns before the
// flag is cleared, so the rebuild stays pending for a later item that has one.
bool TLContentViewController::validateShowHideColumns(kit::UserInterfaceItem& item) {
    if (!m_cachedShowHideColumnsMenuArrayHasChanged)
        return true;
    // A toolbar item wraps its widget, so the view is asked of it; otherwise the item object
    // itself is tried as the widget.
    QWidget* view = nullptr;
    if (auto* toolbarItem = qobject_cast<kit::ToolbarItem*>(item.itemObject()))
        view = toolbarItem->view();
    else
        view = qobject_cast<QWidget*>(item.itemObject());
    kit::Menu* menu = nullptr;
    // The two button classes hand out their menus differently: a QToolButton returns a plain
    // QMenu, which is usable here only if it is really a kit::Menu.
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(view))
        menu = popUp->menu();
    else if (auto* button = qobject_cast<QToolButton*>(view))
        menu = qobject_cast<kit::Menu*>(button->menu());
    if (!menu)
        return true;
    // New items are made only when the cache is empty; otherwise the cached ones are put into the
    // menu again.
    if (m_cachedShowHideColumnsMenuArray.isEmpty())
        for (kit::MenuItem* made : showHideColumnsMenuItems())
            m_cachedShowHideColumnsMenuArray << made;
    QList<kit::MenuItem*> items;
    // The cache holds QPointers, which turn null when an item is deleted elsewhere, for instance
    // along with its menu. Such entries are skipped.
    for (const QPointer<kit::MenuItem>& cached : m_cachedShowHideColumnsMenuArray)
        if (cached)
            items << cached.data();
    _rebuildMenu(menu, ShowHideMenuItemsToKeep, items);
    m_cachedShowHideColumnsMenuArrayHasChanged = false;
    return true;
}

// --- Showing and hiding

void TLContentViewController::showColumn(QObject* sender) {
    // A sender without a column changes no visibility. The change is made directly on the editor
    // state, without the undo registration that _showAllColumns does.
    if (TLColumn* column = columnOfItem(sender); column && m_editorState)
        m_editorState->editorStateForColumn(column)->setHidden(false);
    // The menu item just used still carries the old check mark and the old command, so the menu
    // has to be rebuilt before it is shown again.
    invalidateShowHideColumnsMenu();
}

void TLContentViewController::hideColumn(QObject* sender) {
    // Does not test for the outline column itself. The menu keeps that column out by giving its
    // item a different action.
    if (TLColumn* column = columnOfItem(sender); column && m_editorState)
        m_editorState->editorStateForColumn(column)->setHidden(true);
    invalidateShowHideColumnsMenu();
}

void TLContentViewController::showAllColumns(QObject*) {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    if (!outline || !m_editorState)
        return;
    // Collects just the columns that are hidden now, because undoing hides exactly this list. With
    // A visible and B and C hidden, the list is B and C, and undo leaves A visible.
    QList<TLColumn*> hidden;
    for (const TLColumn::Ptr& column : outline->baseSchema()->columns())
        if (!column->isStatusColumn() && m_editorState->editorStateForColumn(column.get())->hidden())
            hidden << column.get();
    _showAllColumns(hidden);
}

void TLContentViewController::_showAllColumns(const QList<TLColumn*>& columns) {
    if (!m_editorState)
        return;
    kit::UndoManager* undo = columnUndoManager();
    // The same method serves as command, undo and redo. Run normally or as a redo, isUndoing is
    // false and the columns are shown; run as an undo it is true and they are hidden again.
    // Without an undo manager they are shown.
    const bool hide = undo && undo->isUndoing();
    for (TLColumn* column : columns)
        m_editorState->editorStateForColumn(column)->setHidden(hide);
    columnVisibilityDidChange(undo, &TLContentViewController::_showAllColumns, columns,
                              QStringLiteral("Show All Columns"));
}

// Column editor states register no undo: the way back is the same command, which undoing turns around.
void TLContentViewController::columnVisibilityDidChange(kit::UndoManager* undo,
                                                         void (TLContentViewController::*command)(const QList<TLColumn*>&),
                                                         const QList<TLColumn*>& columns, const QString& actionName) {
    // Comes before the undo test, since the menu is out of date whether or not the change can be
    // undone.
    invalidateShowHideColumnsMenu();
    if (!undo)
        return;
    // The undo manager can hold the closure longer than this controller lives. The weak pointer
    // lets the closure see that without keeping the token alive itself, and it must be checked
    // before this is used.
    std::weak_ptr<int> alive = m_alive;
    // No direction is stored: the command works it out from isUndoing when it runs. As it ends up
    // here again during an undo, it registers the redo step at that point. The column list is
    // captured by value, so each step acts on the same columns.
    undo->registerUndo(this, [this, alive, command, columns] {
        if (!alive.expired())
            (this->*command)(columns);
    });
    undo->setActionName(kit::localized(actionName));
}

bool TLContentViewController::validateShowAllColumnsMenuItem(kit::MenuItem&) {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    if (!outline || !m_editorState)
        return false;
    // A hidden outline column does not enable the command by itself, and status columns do not
    // count; one other hidden column is enough.
    for (const TLColumn::Ptr& column : outline->baseSchema()->columns())
        if (!column->isOutlineColumn() && !column->isStatusColumn() &&
            m_editorState->editorStateForColumn(column.get())->hidden())
            return true;
    return false;
}

void TLContentViewController::hideColumns(QObject*) {
    // The outline column is dropped from the selection first. If it was the only one selected,
    // nothing is hidden. A non-empty list also implies a tree controller, which the mapping below
    // uses unchecked.
    const QList<TLTableColumn*> viewColumns = selectedViewColumnsWithoutOutlineColumn();
    if (viewColumns.isEmpty() || !m_editorState)
        return;
    QList<TLColumn*> columns;
    for (TLTableColumn* viewColumn : viewColumns)
        columns << m_treeController->columnMap()->modelColumnForViewColumn(viewColumn);
    // One column is hidden directly, as hideColumn does it; the animated way with its undo step is
    // taken for two or more.
    if (columns.size() == 1) {
        m_editorState->editorStateForColumn(columns.first())->setHidden(true);
        invalidateShowHideColumnsMenu();
        return;
    }
    _hideColumns(columns);
}

// Takes model columns: a hidden column's view column leaves the layout, so the way back cannot hold it.
void TLContentViewController::_hideColumns(const QList<TLColumn*>& columns) {
    if (!m_editorState)
        return;
    kit::UndoManager* undo = columnUndoManager();
    // The mirror image of _showAllColumns: hides when run normally or as a redo, shows when run as
    // an undo. A missing undo manager means hide.
    const bool hide = !(undo && undo->isUndoing());
    QWidget* window = m_outlineView ? m_outlineView->window() : nullptr;
    // The closure captures the locals by reference, so it has to run before this method returns.
    TLAnimationController::shared().animate(window, [&] {
        for (TLColumn* column : columns)
            if (column && !column->isOutlineColumn())
                m_editorState->editorStateForColumn(column)->setHidden(hide);
    });
    columnVisibilityDidChange(undo, &TLContentViewController::_hideColumns, columns, QStringLiteral("Hide Columns"));
}

bool TLContentViewController::validateHideColumns(kit::UserInterfaceItem& item) {
    // Counts without the outline column, so the outline column plus one other selected gives the
    // singular "Hide Column". With a count of 0 the title is left as it was.
    const qsizetype count = selectedViewColumnsWithoutOutlineColumn().size();
    if (count == 0)
        return false;
    const QString title = kit::localized(count == 1 ? QStringLiteral("Hide Column") : QStringLiteral("Hide Columns"));
    if (auto* menuItem = dynamic_cast<kit::MenuItem*>(&item)) {
        menuItem->setTitle(title);
    } else if (auto* toolbarItem = qobject_cast<kit::ToolbarItem*>(item.itemObject())) {
        // An item with an empty label but a tooltip keeps its label empty: the new title goes into
        // the tooltip, as setting a label would give the item text it did not have.
        if (toolbarItem->label().isEmpty() && !toolbarItem->toolTip().isEmpty())
            toolbarItem->setToolTip(title);
        else
            toolbarItem->setLabel(title);
    }
    // Comes after the title change, so the wording matches the selection even when the outline
    // cannot hide columns and the item ends up disabled.
    return supportsHidingColumns(m_treeController ? m_treeController->outline() : nullptr);
}

// --- Autosizing

void TLContentViewController::toggleAutosizeTopic(QObject*) {
    // Asks the same question as the menu validation again, because the command can arrive without
    // a menu item having been validated first.
    if (!m_treeController || !m_treeController->validateToggleAutosize()) {
        kit::Application::shared().beep();
        return;
    }
    m_treeController->toggleAutosize();
}

bool TLContentViewController::validateToggleAutosizeTopicMenuItem(kit::MenuItem& item) {
    // Check mark and enabling have separate sources: the mark shows the editor state's setting,
    // while the tree controller decides whether it may be toggled.
    item.setState(m_editorState && m_editorState->outlineColumnShouldAutosize() ? kit::ControlState::On
                                                                                : kit::ControlState::Off);
    return m_treeController && m_treeController->validateToggleAutosize();
}

// --- Types and summaries

void TLContentViewController::changeColumnType(QObject* sender) {
    // A pop-up button sends itself rather than the chosen item, so its selected item is used
    // instead. An item carrying no column type ends the command without a change.
    kit::MenuItem* item = qobject_cast<kit::MenuItem*>(sender);
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
        item = popUp->selectedItem();
    const auto* type = item ? item->representedObject().value<const TLColumnType*>() : nullptr;
    if (!type)
        return;
    changeColumnTypeForModelColumns(type, selectedModelColumns());
}

bool TLContentViewController::validateChangeColumnTypeMenuItem(kit::MenuItem&) {
    if (!m_outlineView || !m_outlineView->canChangeOutlineContent())
        return false;
    // One note column disables the command for the whole selection. An empty selection passes this
    // test, and the command then finds no columns to change.
    for (TLColumn* column : selectedModelColumns())
        if (column->isNoteColumn())
            return false;
    return true;
}

void TLContentViewController::changeColumnTypeForModelColumns(const TLColumnType* type,
                                                              const QList<TLColumn*>& columns) {
    if (!type || !m_treeController || !m_editorState)
        return;
    TLOutlineView* view = m_treeController->outlineViewIfLoaded();
    ColumnMap* map = m_treeController->columnMap();
    // Gives null while the outline view is not loaded, which sends the summary reset below down
    // its direct path.
    auto viewColumnOf = [&](TLColumn* column) -> TLTableColumn* {
        return view ? view->defaultRowLayout()->tableColumnWithIdentifier(map->viewColumnIdentifierForModelColumn(column))
                    : nullptr;
    };
    // Summaries that fit the new type come back after it; the others are reset.
    QList<std::pair<TLColumn*, std::shared_ptr<TLSummary>>> remembered;
    // Must finish before types are set, since it compares each column's old value class with the
    // new one. A fitting summary is set aside if the value class changes and left in place if it
    // does not; an unfitting one is removed.
    for (TLColumn* column : columns) {
        TLColumnEditorState* state = m_editorState->editorStateForColumn(column);
        const std::shared_ptr<TLSummary> summary = state->summary();
        if (!summary)
            continue;
        if (summary->validForValueClass(type->valueClass())) {
            if (column->type() && column->type()->valueClass() != type->valueClass()) {
                remembered.append({column, summary});
                // Cleared for the moment so that setType runs with no summary in place; the
                // remembered object is put back once every column has its new type.
                state->setSummary(nullptr);
            }
        } else if (TLTableColumn* viewColumn = viewColumnOf(column)) {
            // An invalid variant stands for "no summary". Going through the summary command also
            // registers the undo, which the direct reset in the last branch does not.
            setSummaryClassForTableColumns(QVariant(), {viewColumn}, columnUndoManager());
        } else {
            state->setSummary(nullptr);
        }
    }
    for (TLColumn* column : columns) {
        column->setType(type);
        if (type->identifier() == TLEnumerationColumnTypeIdentifier && column->enumeration())
            column->enumeration()->addExampleEnumerationMembersIfEmpty();
    }
    for (const auto& [column, summary] : remembered)
        m_editorState->editorStateForColumn(column)->setSummary(summary);
}

void TLContentViewController::changeSummaryType(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    // A sender that is not a menu item passes an invalid variant, which clears the summaries of
    // the selected columns. An empty selection is answered by the beep in the called method.
    setSummaryClassForTableColumns(item ? item->representedObject() : QVariant(),
                                   m_outlineView ? m_outlineView->sortedSelectedColumns() : QList<TLTableColumn*>(),
                                   columnUndoManager());
}

void TLContentViewController::setSummaryClassForTableColumns(const QVariant& summaryKind,
                                                             const QList<TLTableColumn*>& columns,
                                                             kit::UndoManager* undoManager) {
    if (columns.isEmpty()) {
        kit::Application::shared().beep();
        return;
    }
    QList<std::pair<TLColumnEditorState*, std::shared_ptr<TLSummary>>> old;
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        auto* tableColumn = dynamic_cast<TableColumn*>(*it);
        TLColumnEditorState* state = tableColumn ? tableColumn->editorState() : nullptr;
        if (!state)
            continue;
        // The old summary has to be saved before it is replaced. The shared pointer keeps the
        // object alive, so undo brings back the same summary and not a new one of its kind; a
        // column without one records null.
        old.append({state, state->summary()});
        state->setSummary(summaryKind.isValid() ? TLSummary::make(TLSummary::Kind(summaryKind.toInt())) : nullptr);
    }
    // Also guards registerBack, which takes the first entry of the list and so needs at least one.
    if (!undoManager || old.isEmpty())
        return;
    struct Step {
        // The way back restores each summary and registers the way forward again.
        static void registerBack(kit::UndoManager* undo,
                                 QList<std::pair<TLColumnEditorState*, std::shared_ptr<TLSummary>>> states) {
            const void* target = states.first().first;
            undo->registerUndo(target, [undo, states] {
                // Swaps present and stored summaries. If a column went from A to B, the undo step
                // holds A: running it saves B in the new list, sets A and registers B as the way
                // forward. The new list is as long as the old one, so it is not empty either.
                QList<std::pair<TLColumnEditorState*, std::shared_ptr<TLSummary>>> forward;
                for (const auto& [state, summary] : states) {
                    forward.append({state, state->summary()});
                    state->setSummary(summary);
                }
                registerBack(undo, forward);
            });
        }
    };
    Step::registerBack(undoManager, old);
    undoManager->setActionName(kit::localized(QStringLiteral("Column Summary Change")));
}

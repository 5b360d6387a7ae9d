// The live search: its scope menu, its filter and saving it as a named filter.
#include "App/Window/TLWindowController.h"

#include "App/Documents/TLDocument.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SearchField.h"

namespace {

const QString kChangeSearchScopeAction = QStringLiteral("_changeSearchScope:");
const QString kSaveSearchAsFilterAction = QStringLiteral("saveSearchAsFilter:");

} // namespace

kit::SearchField* TLWindowController::searchField() const {
    LiveSearchViewController* liveSearch =
        m_contentViewController ? m_contentViewController->liveSearchViewController() : nullptr;
    return liveSearch ? liveSearch->searchField() : nullptr;
}

// Turns the search text and scope into a filter, or null when there is nothing to search with: no
// field, no text, a hidden search bar, or a column scope whose column can't be found.
// saveSearchAsFilter relies on that null to refuse.
std::shared_ptr<TLOutlineFilter> TLWindowController::filterForCurrentSearch() const {
    kit::SearchField* field = searchField();
    const QString text = field ? field->text() : QString();
    if (text.isEmpty() || !m_contentViewController || !m_contentViewController->showingLiveSearchBar())
        return nullptr;
    const TLColumn* column = nullptr;
    if (m_searchScope == TLSearchScopeColumn) {
        TLOutline* current = outline();
        if (m_searchScopeColumnIdentifier.isEmpty() || !current)
            return nullptr;
        // The column is looked up anew by identifier each time, because it may have gone since the
        // scope was chosen. A missing column gives no filter rather than a search of the whole
        // document.
        column = current->baseSchema()->columnForIdentifier(m_searchScopeColumnIdentifier);
        if (!column)
            return nullptr;
    }
    return TLWindowFilterController::filterWithSearchString(text, m_searchScope, column, FilterDisplayStyle::FlatList);
}

QString TLWindowController::_menuItemTitleForColumn(const TLColumn* column) const {
    return kit::localizedFormat(QStringLiteral("Column: %@"), {column ? column->label() : QString()});
}

namespace {

// The tag carries the scope and is what _changeSearchScope reads back, so it must be a search
// scope value.
kit::MenuItem* addScopeItem(kit::Menu* menu, TLWindowController* target, const QString& title, int tag, bool checked) {
    kit::MenuItem* item = menu->addItem(title, kChangeSearchScopeAction, QString());
    item->setTarget(target);
    item->setTag(tag);
    item->setState(checked ? kit::ControlState::On : kit::ControlState::Off);
    return item;
}

} // namespace

void TLWindowController::_addColumnSearchMenu(const TLColumn* column, kit::Menu* menu) {
    if (!column || !menu)
        return;
    // All the items made here share one scope tag, so the identifier decides which of them is
    // checked.
    const bool checked =
        m_searchScope == TLSearchScopeColumn && column->identifier() == m_searchScopeColumnIdentifier;
    kit::MenuItem* item = addScopeItem(menu, this, _menuItemTitleForColumn(column), TLSearchScopeColumn, checked);
    // The identifier, not the column pointer, travels with the item, so an item never refers to a
    // column that has been deleted.
    item->setRepresentedObject(column->identifier());
}

void TLWindowController::_addColumnsToSearchMenu(kit::Menu* menu) {
    TLOutline* current = outline();
    if (!current)
        return;
    const TLSchema* schema = current->baseSchema();
    for (const TLColumn::Ptr& column : schema->columns()) {
        const TLColumn* c = column.get();
        // These three have scopes and items of their own in _updateSearchFieldMenu and would
        // otherwise be listed twice.
        if (c != schema->outlineColumn() && c != schema->statusColumn() && c != schema->noteColumn())
            _addColumnSearchMenu(c, menu);
    }
}

// Builds the whole menu anew instead of patching it, so check marks, column names and column order
// match the current scope and schema. It has to be called again after either changes, as
// _changeSearchScope and _columnsDidChange do.
void TLWindowController::_updateSearchFieldMenu(kit::SearchField* field) {
    if (!field)
        return;
    auto* menu = new kit::Menu;
    addScopeItem(menu, this, kit::localized(QStringLiteral("Entire Document")), TLSearchScopeEntireDocument,
                 m_searchScope == TLSearchScopeEntireDocument);
    TLOutline* current = outline();
    const TLSchema* schema = current ? current->baseSchema() : nullptr;
    if (schema && schema->outlineColumn())
        addScopeItem(menu, this, _menuItemTitleForColumn(schema->outlineColumn()), TLSearchScopeOutlineColumn,
                     m_searchScope == TLSearchScopeOutlineColumn);
    if (schema && schema->statusColumn())
        addScopeItem(menu, this, _menuItemTitleForColumn(schema->statusColumn()), TLSearchScopeStatusColumn,
                     m_searchScope == TLSearchScopeStatusColumn);
    _addColumnsToSearchMenu(menu);
    if (schema && schema->noteColumn())
        addScopeItem(menu, this, kit::localized(QStringLiteral("Notes")), TLSearchScopeNotes,
                     m_searchScope == TLSearchScopeNotes);
    menu->addSeparatorItem();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    // Saving is left out only when the outline says it does not support filters; with no outline
    // to ask, the item stays.
    if (!features || features->supportsFilters()) {
        kit::MenuItem* save = menu->addItem(kit::localized(QStringLiteral("Save as Filter")), kSaveSearchAsFilterAction);
        save->setTarget(this);
    }
    field->setSearchMenuTemplate(menu);
}

void TLWindowController::_changeSearchScope(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    if (!item) {
        kit::Application::shared().beep();
        return;
    }
    m_searchScope = item->tag();
    // Any other scope clears the identifier, so a column chosen earlier can't linger behind it.
    m_searchScopeColumnIdentifier =
        m_searchScope == TLSearchScopeColumn ? item->representedObject().toString() : QString();
    // The item (and its menu) go with the rebuild: after this nothing of the sender is touched.
    _updateSearchFieldMenu(searchField());
}

void TLWindowController::_columnsDidChange(const void* schema) {
    TLOutline* current = outline();
    // The pointer is only compared, never followed. Changes to other documents' schemas are
    // ignored here.
    if (!current || schema != current->baseSchema())
        return;
    _updateSearchFieldMenu(searchField());
}

void TLWindowController::saveSearchAsFilter(QObject*) {
    // The saved filter is built by the same method as the current search, so it carries the same
    // text, scope and column.
    const std::shared_ptr<TLOutlineFilter> filter = filterForCurrentSearch();
    TLOutline* current = outline();
    if (!filter || !current) {
        kit::Application::shared().beep();
        return;
    }
    current->addFilter(filter);
    // The change is counted only after the filter is in the outline, which marks the document as
    // edited.
    if (TLDocument* owner = document())
        owner->updateChangeCount(kit::ChangeType::Done);
}

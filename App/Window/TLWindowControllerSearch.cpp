// The live search's filter.
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Kit/SearchField.h"

kit::SearchField* TLWindowController::searchField() const {
    LiveSearchViewController* liveSearch =
        m_contentViewController ? m_contentViewController->liveSearchViewController() : nullptr;
    return liveSearch ? liveSearch->searchField() : nullptr;
}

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
        column = current->baseSchema()->columnForIdentifier(m_searchScopeColumnIdentifier);
        if (!column)
            return nullptr;
    }
    return TLWindowFilterController::filterWithSearchString(text, m_searchScope, column, FilterDisplayStyle::FlatList);
}

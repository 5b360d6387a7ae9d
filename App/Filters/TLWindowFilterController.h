#pragma once

#include "App/Filters/FilterChooserDelegate.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class FilterEditor;
class TLColumn;
class TLItem;
class TLWindowController;
namespace kit {
class Notification;
}

inline const QString CurrentFilterDidChangeNotification = QStringLiteral("CurrentFilterDidChangeNotification");

// The filtering state of one document window: the chosen named filter, the live-search filter and the focus. It
// carries them to the window's tree controller and to the filter and focus bars above the outline, and is the
// window's FilterChooserDelegate. It answers the live-search field's action "userDidSearch:" as a responder.
//
// Ownership: made and owned by the content view controller; the window controller is held weakly and every step
// that needs it does nothing once it is gone. Owns the window's filter editor. Main thread only.
class TLWindowFilterController : public QObject, public kit::Responder, public FilterChooserDelegate {
    Q_OBJECT
public:
    explicit TLWindowFilterController(TLWindowController* windowController);
    ~TLWindowFilterController() override;

    TLWindowController* windowController() const;
    FilterEditor* filterEditor() const { return m_filterEditor.get(); }

    // Each assignment, also of an unchanged value, runs the matching update: the filter bar, the focus bar, or
    // re-applying the filters and announcing CurrentFilterDidChangeNotification.
    bool filtering() const { return m_filtering; }
    void setFiltering(bool filtering);
    bool focusing() const { return m_focusing; }
    void setFocusing(bool focusing);
    TLOutlineFilter::Ptr currentFilter() const override { return m_currentFilter; }
    void setCurrentFilter(const TLOutlineFilter::Ptr& filter);
    // Whether the live-search field is in use (holds text or is searching).
    bool searching() const { return m_searching; }
    const TLOutlineFilter::Ptr& searchFilter() const { return m_searchFilter; }

    // Ends filtering (when filtering) and clears the current filter.
    void cancelFilter();
    // A filter of the rows whose text in the scope contains the string; none when the model makes none.
    static TLOutlineFilter::Ptr filterWithSearchString(const QString& searchString, int searchScope,
                                                       const TLColumn* column, FilterDisplayStyle displayStyle);

    // The live-search field's action and its start and end messages (the sender is the search field).
    void userDidSearch(QObject* sender);
    void searchFieldDidStartSearching(QObject* sender);
    void searchFieldDidEndSearching(QObject* sender);

    // FilterChooserDelegate
    void filterChooserDidChoose(QObject* chooser, const TLOutlineFilter::Ptr& filter) override;
    void filterChooserDidEndFiltering(QObject* chooser) override;
    void filterChooserShouldRefreshOutline(QObject* chooser) override;
    void filterChooserShouldAddFilter(QObject* chooser) override;
    void filterChooserShouldEdit(QObject* chooser, const TLOutlineFilter::Ptr& filter) override;
    void filterChooserShouldEditCurrentFilter(QObject* chooser) override;
    void filterChooserShouldDelete(QObject* chooser, const TLOutlineFilter::Ptr& filter) override;
    void filterChooserShouldDuplicate(QObject* chooser, const TLOutlineFilter::Ptr& filter) override;

    // The name of a copy of a filter named `name`, not among `namesInUse` ("Flagged" -> "Flagged 2").
    static QString uniqueFilterName(const QString& name, const QSet<QString>& namesInUse);

    QString responderName() const override { return QStringLiteral("TLWindowFilterController"); }

private:
    void focusItemsDidChange(const kit::Notification& notification);
    void itemSetDidUnfocus(const kit::Notification& notification);
    void outlineFiltersDidChange(const kit::Notification& notification);
    void userDidAddOrEditFilter(const kit::Notification& notification);
    void userDidDeleteFilter(const kit::Notification& notification);

    void cacheSelection();
    void restoreSelection();
    void applyFilters();
    void announceCurrentFilter();
    void chooseFilter(const TLOutlineFilter::Ptr& filter);
    void endFiltering();
    void refreshOutline();
    void updateExpansionLock();
    void updateFilterBarName();
    void updateFilterBar();
    void updateFocusBarText();
    void updateFocusBar();
    void updateFocusing();
    void updateSearchFilter();
    void duplicateFilter(const TLOutlineFilter::Ptr& filter);

    QPointer<TLWindowController> m_windowController;
    std::shared_ptr<FilterEditor> m_filterEditor;
    std::optional<QList<TLItem*>> m_cachedSelectedItems;
    bool m_filtering = false;
    bool m_focusing = false;
    bool m_searching = false;
    TLOutlineFilter::Ptr m_currentFilter;
    TLOutlineFilter::Ptr m_searchFilter;
    std::vector<kit::ObserverToken> m_tokens;
};

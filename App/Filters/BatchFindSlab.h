#pragma once

#include "App/Window/TLSidebarTabController.h"
#include "Frameworks/TLModel/TLSelection.h"
#include "Frameworks/VeskUI/VUITableView.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/ViewController.h"

#include <QLabel>
#include <QPointer>

#include <optional>
#include <vector>

class BatchFindSearchField;
class QLabel;
class SidebarScrollView;
class TLOutline;
class TLWindowController;

inline const QString TLBatchFindControllerPerformSearchNotification =
    QStringLiteral("TLBatchFindControllerPerformSearch");

// The sidebar's Batch Find tab: every match of its search field in the window's outline, one row each with the
// matched line and the row's section path. The list follows the outline's edits and the Sections selection: while
// hidden a change only marks the list stale; while shown changes are coalesced and searched once the main loop is
// idle, 0.35 s after the last one and never while a key press waits. A click reveals the match (opening its note
// when the match is in the note), a double click edits it with the match selected.
//
// Ownership: made by the sidebar (scene "TLDocument/BatchFind", owner: the window controller); the window
// controller is held weakly, the outline observed until another is set or the tab is invalidated.
class BatchFindSlab : public kit::ViewController,
                      public TLSidebarTabController,
                      public TLSidebarBatchFindTab,
                      public VUITableViewDataSource,
                      public VUITableViewDelegate {
    Q_OBJECT
public:
    static constexpr float quietInterval = 0.35f;

    explicit BatchFindSlab(TLWindowController* windowController, QObject* parent = nullptr);
    ~BatchFindSlab() override;
    // The scenes "BatchFindSlab" and "TLDocument/BatchFind".
    static void registerScenes();

    TLWindowController* windowController() const;
    TLOutline* outline() const { return m_outline; }
    const std::optional<QString>& searchString() const { return m_searchString; }
    int findScope() const { return m_findScope; }
    void setSearchString(const std::optional<QString>& searchString, int findScope);
    const QList<TLSelection>& matchingRanges() const { return m_matchingRanges; }
    bool isVisible() const { return m_visible; }
    bool searchQueued() const { return m_searchQueued; }
    // The heading above the list: "BATCH FIND" or "BATCH FIND (3)".
    QString heading() const { return kit::ViewController::title(); }

    BatchFindSearchField* searchField() const;
    VUITableView* resultsTableView() const { return m_resultsTableView; }
    SidebarScrollView* resultsScrollView() const { return m_resultsScrollView; }
    QLabel* noResultsLabelView() const { return m_noResultsLabelView; }
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);

    // The field's action; the table's action and double action.
    void performSearch(QObject* sender = nullptr);
    void selectMatchRange(QObject* sender = nullptr);
    void selectAndEditMatchRange(QObject* sender = nullptr);
    // Runs a queued search now.
    void performSearchIfNeeded();

    // TLSidebarBatchFindTab
    void setOutline(TLOutline* outline) override;
    void willBecomeVisible() override;
    void didFinishHiding() override;
    void invalidate() override;
    // TLSidebarTabController
    QImage tabImage() const override;
    QString title() const override;

    // The results table's data source and delegate: one row per match, drawn by a BatchFindResultCellView.
    int numberOfRowsInTableView(VUITableView* tableView) override;
    std::any tableViewObjectValue(VUITableView* tableView, const QString& column, int row) override;
    VUITableCellView* tableViewViewForTableColumn(VUITableView* tableView, const QString& column, int row) override;
    void tableViewSelectionDidChange(VUITableView* tableView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void searchOrContentChanged();
    void queueSearch();
    void performQueuedSearch();
    void performSearchNow();
    QList<TLSelection> rangesMatchingString(const std::optional<QString>& string, int scope) const;
    std::optional<TLSelection> selectedFindRange() const;
    void restoreSelection(const std::optional<TLSelection>& remembered);
    void selectMatchRangeAndEdit(bool edit);
    void updateUI();
    void outlineSelectionDidChange(const kit::Notification& notification);
    // The field's modes: everything, each column of the outline (the topic, the status, the user columns), the
    // notes. The chosen column is kept by identifier: its position, which its scope carries, moves as columns go.
    void updateSearchModesMenu();
    void chooseSearchMode(int scope, const QString& columnIdentifier);
    void columnsDidChange(const void* schema);

    QPointer<TLWindowController> m_windowController;
    TLOutline* m_outline = nullptr;
    std::optional<int> m_outlineBatchObserverToken;
    std::optional<QString> m_searchString;
    int m_findScope = 0;
    QString m_searchColumnIdentifier;
    QList<TLSelection> m_matchingRanges;
    std::optional<kit::Notification> m_searchNotification;
    qint64 m_lastQueueTimeMs = 0;
    bool m_visible = false;
    bool m_searchOrContentChangedWhileHidden = false;
    bool m_searchQueued = false;
    bool m_disableSelectionChanged = false;
    QPointer<BatchFindSearchField> m_searchField;
    QPointer<SidebarScrollView> m_resultsScrollView;
    QPointer<VUITableView> m_resultsTableView;
    QPointer<QLabel> m_noResultsLabelView;
    QPointer<QLabel> m_headingLabel;
    std::vector<kit::ObserverToken> m_tokens;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

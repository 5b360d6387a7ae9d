#pragma once

#include "App/Window/SidebarRoundedButton.h"
#include "App/Window/SidebarScrollView.h"
#include "App/Window/TLSidebarTabController.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/ViewController.h"

#include <QListWidget>
#include <QPointer>

#include <vector>

class FilterChooserDelegate;
class QLabel;
class SidebarFiltersViewController;
class TLWindowController;
namespace kit {
class Menu;
class Notification;
} // namespace kit

// The filters list: a row's context menu and a click below the rows go to its tab.
class SidebarFiltersTableView : public QListWidget {
    Q_OBJECT
public:
    explicit SidebarFiltersTableView(SidebarFiltersViewController* tab, QWidget* parent = nullptr);

    // The menu for a right click at a point of the viewport: none below the rows; on a row, that row alone is
    // selected first (which applies its filter). The caller owns the menu.
    kit::Menu* menuForEvent(const QPoint& viewportPosition);
    // The height every row needs; the list is at least this tall so that its scroll view scrolls it.
    int contentHeight() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The double action: edits the row's filter.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<SidebarFiltersViewController> m_tab;
};

// One row of the list: the filter's name.
class SidebarFiltersTableCellView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarFiltersTableCellView(QWidget* parent = nullptr);
    QString filterName() const;
    void setFilterName(const QString& name);

private:
    QLabel* m_name = nullptr;
};

// The sidebar's Filters tab: the outline's named filters in display order. Selecting one applies it to the window,
// clearing the selection ends filtering, a double click edits the filter, the context menu and the gear button
// edit, duplicate and delete; every choice goes to the window's filter chooser delegate. The list follows the
// outline's filters and the window's current filter.
//
// Ownership: made by the sidebar (scene "TLDocument/Filters"); the window controller is held weakly.
class SidebarFiltersViewController : public kit::ViewController, public TLSidebarTabController {
    Q_OBJECT
public:
    explicit SidebarFiltersViewController(QObject* parent = nullptr);
    ~SidebarFiltersViewController() override;

    TLWindowController* windowController() const;
    void setWindowController(TLWindowController* windowController);
    const QList<TLOutlineFilter::Ptr>& filters() const { return m_filters; }
    SidebarFiltersTableView* tableView() const { return m_tableView; }
    // The rounded pull-down button whose menu holds the three commands on the selected filter.
    SidebarRoundedButton* gearButton() const { return m_gearButton; }
    SidebarScrollView* scrollView() const { return m_scrollView; }
    // The filter of the selected row; null with none.
    TLOutlineFilter::Ptr selectedFilter() const;

    // The table's data source: rows and the cell view of a row (null outside the list).
    int numberOfRows() const { return int(m_filters.size()); }
    SidebarFiltersTableCellView* viewForRow(int row) const;

    void addFilter(QObject* sender = nullptr);
    void editFilter(QObject* sender = nullptr);
    void duplicate(QObject* sender = nullptr);
    void deleteFilter(QObject* sender = nullptr);
    // A click: below the last row (row < 0) deselects every row.
    void tableViewClicked(int clickedRow);
    bool validateUserInterfaceItem(kit::UserInterfaceItem& item) override;
    // The three commands on a filter, targeted at this tab ("Edit…", "Duplicate", "Delete").
    kit::Menu* makeFilterMenu(const QString& title = {});
    void selectRow(int row);

    // TLSidebarTabController
    QImage tabImage() const override;
    QString title() const override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    FilterChooserDelegate* chooserDelegate() const;
    void reloadList();
    void selectFilter(const TLOutlineFilter::Ptr& filter);
    void selectionDidChange();
    void updateGearButton();
    void outlineFiltersDidChange(const kit::Notification& notification);
    void currentFilterDidChange(const kit::Notification& notification);

    QPointer<TLWindowController> m_windowController;
    QList<TLOutlineFilter::Ptr> m_filters;
    QPointer<SidebarFiltersTableView> m_tableView;
    QPointer<SidebarRoundedButton> m_gearButton;
    QPointer<SidebarScrollView> m_scrollView;
    std::vector<kit::ObserverToken> m_tokens;
};

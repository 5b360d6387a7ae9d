#pragma once

#include "App/Window/TLSidebarTabController.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/ViewController.h"

#include <QListWidget>
#include <QPointer>

#include <vector>

class FilterChooserDelegate;
class TLWindowController;
namespace kit {
class Notification;
}

// The sidebar's Filters tab: the outline's named filters in display order. Selecting one applies it to the window,
// clearing the selection ends filtering, a double click edits the filter; every choice goes to the window's filter
// chooser delegate. The list follows the outline's filters and the window's current filter.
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
    QListWidget* tableView() const { return m_tableView; }
    // The filter of the selected row; null with none.
    TLOutlineFilter::Ptr selectedFilter() const;

    void addFilter(QObject* sender = nullptr);
    void editFilter(QObject* sender = nullptr);
    void duplicate(QObject* sender = nullptr);
    void deleteFilter(QObject* sender = nullptr);
    bool validateUserInterfaceItem(kit::UserInterfaceItem& item) override;

    // TLSidebarTabController
    QImage tabImage() const override;
    QString title() const override;

protected:
    void loadView() override;

private:
    FilterChooserDelegate* chooserDelegate() const;
    void reloadList();
    void selectFilter(const TLOutlineFilter::Ptr& filter);
    void selectRow(int row);
    void selectionDidChange();
    void outlineFiltersDidChange(const kit::Notification& notification);
    void currentFilterDidChange(const kit::Notification& notification);

    QPointer<TLWindowController> m_windowController;
    QList<TLOutlineFilter::Ptr> m_filters;
    QPointer<QListWidget> m_tableView;
    std::vector<kit::ObserverToken> m_tokens;
};

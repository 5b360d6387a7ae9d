#pragma once

#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/ViewController.h"

#include <QPointer>
#include <QString>

class TLWindowFilterController;

// The live-search bar above the outline: a search field whose action and start and end messages drive the window
// filter controller. It announces when live searching starts and ends (object: this controller, no user info), so
// that the content view controller shows or hides the bar.
//
// The view comes from the scene "LiveSearchViewControllerInterfaceWithStringCatalog" (SceneRegistry), which fills
// searchField. Ownership: the view is the controller's; the filter controller is held weakly.
class LiveSearchViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit LiveSearchViewController(QObject* parent = nullptr);
    ~LiveSearchViewController() override;

    static QString startSearchingNotification(); // "LiveSearchViewControllerWillStartSearching"
    static QString endSearchingNotification();   // "LiveSearchViewControllerDidEndSearching"
    static QString nibName() { return QStringLiteral("LiveSearchViewControllerInterfaceWithStringCatalog"); }

    kit::SearchField* searchField() const { return m_searchField; }
    void setSearchField(kit::SearchField* field);
    TLWindowFilterController* filterController() const;
    // Becomes the field's target (action "userDidSearch:") at once when the view is loaded, else when it loads.
    void setFilterController(TLWindowFilterController* filterController);

    // The Find command: a toggle. Ends the live search while the field holds the keyboard focus; otherwise starts
    // it and focuses the field. Either way the filter controller then follows the field.
    void startLiveSearch(QObject* sender = nullptr);
    // The field's cancel button: hides the bar at once, then empties the field on the next turn of the run loop.
    void cancel(QObject* sender = nullptr);

    // The search field's start and end messages, passed on to the filter controller.
    void searchFieldDidStartSearching(QObject* sender);
    void searchFieldDidEndSearching(QObject* sender);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void wireSearchField();
    bool searchFieldHoldsFocus() const;

    QPointer<kit::SearchField> m_searchField;
    QPointer<TLWindowFilterController> m_filterController;
};

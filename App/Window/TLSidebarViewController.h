#pragma once

#include "App/Window/TLSidebarBackgroundBox.h"
#include "App/Window/TLSidebarTabController.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/ViewController.h"

#include <QLabel>
#include <QPointer>

#include <memory>

class QWidget;
class TLSectionsViewController;
class TLStylesViewController;
class TLWindowController;
namespace kit {
class SegmentedControl;
}

// The left pane of a document window: a segmented control that switches between the tabs the outline's file type
// supports (Sections, Styles, Filters, Batch Find, in that order), a label naming the shown tab, and a container
// holding the shown tab's view. The shown tab's tag is kept in the editor state's selectedSidebarTab.
//
// Tab controllers come from the scenes "TLDocument/Sections", "TLDocument/Styles" and "TLDocument/Filters"; the
// Batch Find tab from the scene "TLDocument/BatchFind" (made with the window controller). Each is a
// kit::ViewController answering TLSidebarTabController.
// Ownership: owns its tab controllers; the window controller is held weakly.
class TLSidebarViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit TLSidebarViewController(QObject* parent = nullptr);
    ~TLSidebarViewController() override;

    // Registers the scenes of the Sections and Filters tabs, unless something registered them already.
    static void registerTabScenes();

    TLWindowController* parentWindowController() const;
    // Stores the window controller and installs fresh tabs (the Batch Find tab is kept).
    void setParentWindowController(TLWindowController* windowController);

    TLSectionsViewController* sectionsViewController() const { return m_sections.get(); }
    kit::ViewController* stylesViewController() const { return m_styles.get(); }
    // The window's one Styles tab controller (the palette of named styles).
    TLStylesViewController* stylesTabController() const;
    kit::ViewController* filtersViewController() const { return m_filters.get(); }
    kit::ViewController* batchFindViewController() const { return m_batchFind.get(); }

    // Rebuilds the segments from the outline's supported features and shows the remembered tab.
    void updateTabs();
    void switchToSidebarTab(int tag);
    void switchToViewController(const kit::ViewController* controller);
    int currentTab() const;
    // The segmented control's action: shows the selected segment's tab.
    void selectTab(QObject* sender = nullptr);

    bool isClosing() const { return m_isClosing; }
    void setIsClosing(bool closing);
    // Tells the Sections and Batch Find tabs to invalidate themselves and drops all four tabs.
    void invalidate();

    kit::SegmentedControl* segmentedControl() const { return m_segmentedControl; }
    QWidget* containerView() const { return m_containerView; }
    QLabel* tabLabel() const { return m_tabLabel; }
    // The box behind the sidebar's contents; it is the pane's view.
    TLSidebarBackgroundBox* backgroundBox() const { return m_backgroundBox; }
    // "SidebarTabLabelColor" for the application's effective appearance.
    static QColor tabLabelColor();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void updateTabLabelColor();
    // The segments' images again, for a new appearance.
    void updateTabImages();
    void installTabs();
    // Takes the shown tab's view out of the container; a view no controller holds any more is deleted.
    void removeTabViewsFromContainer();
    kit::ViewController* controllerForTag(int tag) const;
    int tagForController(const kit::ViewController* controller) const;
    std::unique_ptr<kit::ViewController> makeTab(const QString& identifier);

    QPointer<TLWindowController> m_windowController;
    std::unique_ptr<TLSectionsViewController> m_sections;
    std::unique_ptr<kit::ViewController> m_styles;
    std::unique_ptr<kit::ViewController> m_filters;
    std::unique_ptr<kit::ViewController> m_batchFind;
    QPointer<kit::SegmentedControl> m_segmentedControl;
    QPointer<QWidget> m_containerView;
    QPointer<QLabel> m_tabLabel;
    QPointer<TLSidebarBackgroundBox> m_backgroundBox;
    bool m_isClosing = false;
};

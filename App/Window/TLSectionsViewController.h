#pragma once

#include "App/Window/TLSidebarTabController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Kit/ViewController.h"

#include <QPointer>

#include <memory>

class SectionsTreeController;
class TLItem;
class TLOutline;
class TLOutlineRow;
class TLOutlineView;
class TLWindowController;

// The Sections tab of the sidebar: the document's rows again as a compact single-column outline that navigates the
// main outline. Owns the sections outline view and its tree controller, hands them the window and the outline,
// and relays the content pane's notices that change row heights.
//
// Ownership: owns the tree controller and (through its view) the outline view; the window controller is weak.
class TLSectionsViewController : public kit::ViewController, public TLSidebarTabController {
    Q_OBJECT
public:
    explicit TLSectionsViewController(QObject* parent = nullptr);
    ~TLSectionsViewController() override;

    TLWindowController* parentWindowController() const;
    void setParentWindowController(TLWindowController* windowController);
    SectionsTreeController* sectionsTreeController() const { return m_treeController.get(); }
    TLOutlineView* outlineView() const { return m_outlineView; }
    TLOutline* outline() const { return m_outline; }
    void setOutline(TLOutline* outline);
    // The window's book outline was replaced.
    void outlineDidChangeTo(TLOutline* outline);
    void updateBackgroundColor();

    bool isClosing() const { return m_isClosing; }
    void setIsClosing(bool closing);
    // Tears the pane down: the tree controller is invalidated, the outline and window controller dropped.
    void invalidate();
    // The tree controller lets go of the outline.
    void _tearDownSectionsTreeController();

    // The content pane changed the children of a row (indent, add-and-indent): re-lays out that row here.
    void contentTreeControllerDidUpdateChildItemsForParent(TLItem* parent);
    // A drag was performed in the content outline: re-lays out every expanded row.
    void contentTreeControllerDidPerformDrag();
    // The content tree controller cleared its delayed sorting: this pane's tree clears its own.
    void contentTreeDidClearDelayedSorting();

    // TLSidebarTabController
    QImage tabImage() const override;
    QString title() const override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void layoutRowAndDescendantsIfExpanded(TLOutlineRow* row);

    QPointer<TLWindowController> m_windowController;
    std::unique_ptr<SectionsTreeController> m_treeController;
    QPointer<TLOutlineView> m_outlineView;
    TLOutline* m_outline = nullptr;
    bool m_isClosing = false;
};

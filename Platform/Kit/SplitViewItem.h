#pragma once

#include <QObject>
#include <QPointer>

namespace kit {

class SplitViewController;
class ViewController;

// One pane of a split view controller: its view controller and how it collapses and resizes.
// Ownership: the split view controller owns its items; an item owns its view controller.
class SplitViewItem : public QObject {
    Q_OBJECT
public:
    static SplitViewItem* splitViewItemWithViewController(ViewController* controller);
    explicit SplitViewItem(ViewController* controller, QObject* parent = nullptr);
    ~SplitViewItem() override;

    ViewController* viewController() const;
    SplitViewController* splitViewController() const;

    bool isCollapsed() const { return m_collapsed; }
    // Immediate; a split view controller that shows the item applies it at once.
    void setCollapsed(bool collapsed);
    // Animated: the pane slides to or from zero thickness; the state reads collapsed at once.
    void setCollapsedAnimated(bool collapsed);
    bool canCollapse() const { return m_canCollapse; }
    void setCanCollapse(bool canCollapse) { m_canCollapse = canCollapse; }
    bool canCollapseFromWindowResize() const { return m_canCollapseFromWindowResize; }
    void setCanCollapseFromWindowResize(bool can) { m_canCollapseFromWindowResize = can; }
    bool isSpringLoaded() const { return m_springLoaded; }
    void setSpringLoaded(bool springLoaded) { m_springLoaded = springLoaded; }

    // Thickness limits along the split direction; 0 or less means none.
    double minimumThickness() const { return m_minimumThickness; }
    void setMinimumThickness(double thickness);
    double maximumThickness() const { return m_maximumThickness; }
    void setMaximumThickness(double thickness);
    // Panes with lower holding priority grow and shrink first when the split view resizes.
    float holdingPriority() const { return m_holdingPriority; }
    void setHoldingPriority(float priority);

signals:
    void collapsedChanged(bool collapsed, bool animated);
    void layoutChanged();

private:
    QPointer<ViewController> m_viewController;
    bool m_collapsed = false;
    bool m_canCollapse = false;
    bool m_canCollapseFromWindowResize = true;
    bool m_springLoaded = false;
    double m_minimumThickness = 0;
    double m_maximumThickness = 0;
    float m_holdingPriority = 250;
};

} // namespace kit

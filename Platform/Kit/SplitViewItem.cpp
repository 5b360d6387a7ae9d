/*
 * Holds the state of one pane and announces changes by signal, without touching a widget itself. A
 * split view controller listens and reads the values back through the getters, so each setter
 * stores its value before it emits.
 */
#include "Platform/Kit/SplitViewItem.h"

#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/ViewController.h"

namespace kit {

SplitViewItem* SplitViewItem::splitViewItemWithViewController(ViewController* controller) {
    return new SplitViewItem(controller);
}

SplitViewItem::SplitViewItem(ViewController* controller, QObject* parent)
    : QObject(parent)
    , m_viewController(controller) {}

SplitViewItem::~SplitViewItem() = default;

ViewController* SplitViewItem::viewController() const {
    return m_viewController.data();
}

// The link is the QObject parent, set on insertion; null for an item in no split view controller.
SplitViewController* SplitViewItem::splitViewController() const {
    return qobject_cast<SplitViewController*>(parent());
}

void SplitViewItem::setCollapsed(bool collapsed) {
    // An unchanged state emits nothing, so no listener does its work twice.
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged(collapsed, false);
}

void SplitViewItem::setCollapsedAnimated(bool collapsed) {
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged(collapsed, true);
}

void SplitViewItem::setMinimumThickness(double thickness) {
    m_minimumThickness = thickness;
    emit layoutChanged();
}

void SplitViewItem::setMaximumThickness(double thickness) {
    m_maximumThickness = thickness;
    emit layoutChanged();
}

void SplitViewItem::setHoldingPriority(float priority) {
    m_holdingPriority = priority;
    emit layoutChanged();
}

} // namespace kit

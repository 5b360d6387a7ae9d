/*
 * Keeps a list of split view items and a QSplitter in agreement. Items may be added before the
 * view exists; loadView() then creates the panes, and later insertions go straight into the
 * splitter. An item's signals lead to applyItem(), which shows or hides its pane, and to
 * applyLimitsAndStretch(), which passes on its limits. In the other direction, splitterMoved()
 * turns a pane dragged to zero into a collapsed item, with m_applying keeping the two directions
 * from triggering each other.
 */
#include "Platform/Kit/SplitViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/SplitViewItem.h"

#include <QEvent>
#include <QMetaObject>
#include <QSplitter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kit {

namespace {
// One value shared by all controllers, reached through a function so that it is initialized on
// first use.
int& animationDuration() {
    static int duration = 200;
    return duration;
}
// Size for an expanding pane that has no recorded size, unless its minimum thickness is larger.
constexpr int DefaultExpandedSize = 200;
} // namespace

SplitViewController::SplitViewController(Qt::Orientation orientation, QObject* parent)
    : ViewController(parent)
    , m_orientation(orientation) {
    addAction(QStringLiteral("toggleSidebar:"), [this](QObject* sender) { toggleSidebar(sender); });
}

SplitViewController::~SplitViewController() = default;

void SplitViewController::setAnimationDuration(int milliseconds) {
    animationDuration() = std::max(0, milliseconds);
}

void SplitViewController::loadView() {
    auto* splitter = new QSplitter(m_orientation);
    splitter->setChildrenCollapsible(false);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { splitterMoved(); });
    // The splitter becomes the view before the helpers below run, since both return early while
    // isViewLoaded() is false.
    setView(splitter);
    for (SplitViewItem* item : m_items) {
        if (ViewController* c = item->viewController())
            splitter->addWidget(c->view());
    }
    applyLimitsAndStretch();
    for (SplitViewItem* item : m_items)
        applyItem(item, false);
}

QSplitter* SplitViewController::splitView() {
    return qobject_cast<QSplitter*>(view());
}

QList<SplitViewItem*> SplitViewController::splitViewItems() const {
    return m_items;
}

void SplitViewController::addSplitViewItem(SplitViewItem* item) {
    insertSplitViewItem(item, int(m_items.size()));
}

void SplitViewController::insertSplitViewItem(SplitViewItem* item, int index) {
    // An item already in the list is left where it is, so its signals are never connected twice.
    if (!item || m_items.contains(item))
        return;
    index = qBound(0, index, int(m_items.size()));
    item->setParent(this);
    if (ViewController* c = item->viewController())
        addChildViewController(c);
    m_items.insert(index, item);
    // The item's new state is read back through isCollapsed(), so only the animated flag is taken
    // from the signal.
    connect(item, &SplitViewItem::collapsedChanged, this,
            [this, item](bool, bool animated) { applyItem(item, animated); });
    connect(item, &SplitViewItem::layoutChanged, this, [this] { applyLimitsAndStretch(); });
    if (isViewLoaded()) {
        if (ViewController* c = item->viewController())
            splitView()->insertWidget(index, c->view());
        applyLimitsAndStretch();
        applyItem(item, false);
    }
}

void SplitViewController::removeSplitViewItem(SplitViewItem* item) {
    const int index = indexOfItem(item);
    if (index < 0)
        return;
    m_items.removeAt(index);
    // The sizes are keyed by address; a stale entry could be picked up by a later item allocated
    // at the same place.
    m_expandedSizes.remove(item);
    if (ViewController* c = item->viewController()) {
        if (c->isViewLoaded()) {
            // Losing its parent takes the pane out of the splitter at once, while the controller
            // and item are deleted later, when control is back in the event loop and no signal of
            // theirs is still running.
            c->view()->hide();
            c->view()->setParent(nullptr);
        }
        c->deleteLater();
    }
    item->deleteLater();
    if (isViewLoaded())
        applyLimitsAndStretch();
}

void SplitViewController::setSplitViewItems(const QList<SplitViewItem*>& items) {
    // Iterates over a copy, because removeSplitViewItem() changes m_items. New items then go in at
    // their index: with A and C present, setting A, B, C inserts B at 1 and skips the other two.
    for (SplitViewItem* item : QList<SplitViewItem*>(m_items)) {
        if (!items.contains(item))
            removeSplitViewItem(item);
    }
    for (int i = 0; i < items.size(); ++i)
        insertSplitViewItem(items.at(i), i);
}

SplitViewItem* SplitViewController::splitViewItemForViewController(const ViewController* controller) const {
    for (SplitViewItem* item : m_items) {
        if (item->viewController() == controller)
            return item;
    }
    return nullptr;
}

int SplitViewController::indexOfItem(const SplitViewItem* item) const {
    return m_items.indexOf(const_cast<SplitViewItem*>(item));
}

int SplitViewController::dividerThickness() {
    return splitView()->handleWidth();
}

bool SplitViewController::eventFilter(QObject* watched, QEvent* event) {
    // Waits for the first resize of the splitter while divider positions are stored. The stored
    // set is emptied before the queued call, so a position that still can't be applied is stored
    // afresh and the filter installed again.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == splitView() &&
        !m_pendingDividerPositions.isEmpty()) {
        const QHash<int, int> pending = std::exchange(m_pendingDividerPositions, {});
        splitView()->removeEventFilter(this);
        // After the splitter has laid its panes out for the new size.
        QMetaObject::invokeMethod(
            this,
            [this, pending] {
                for (auto it = pending.cbegin(); it != pending.cend(); ++it)
                    setPositionOfDividerAtIndex(it.value(), it.key());
            },
            Qt::QueuedConnection);
    }
    return ViewController::eventFilter(watched, event);
}

// Moves space only between the two panes beside the divider. With sizes 200, 400, 300, a handle
// width of 5, divider 1 and position 450, before is 205 and total 700, so the panes become 200,
// 245, 455.
void SplitViewController::setPositionOfDividerAtIndex(int position, int dividerIndex) {
    QSplitter* splitter = splitView();
    if (dividerIndex < 0 || dividerIndex + 1 >= splitter->count())
        return;
    // The divider before pane dividerIndex + 1: the panes before it fill up to position.
    QList<int> sizes = splitter->sizes();
    // Panes of zero size add no handle width, as a hidden pane's handle takes no room.
    int before = 0;
    for (int i = 0; i < dividerIndex; ++i)
        before += sizes[i] + (sizes[i] > 0 ? splitter->handleWidth() : 0);
    const int total = sizes[dividerIndex] + sizes[dividerIndex + 1];
    // Both panes have no size yet, so there is nothing to divide; the position waits for
    // eventFilter().
    if (total <= 0) {
        if (m_pendingDividerPositions.isEmpty())
            splitter->installEventFilter(this);
        m_pendingDividerPositions.insert(dividerIndex, position);
        return;
    }
    // A position applied now replaces one stored earlier for the same divider.
    m_pendingDividerPositions.remove(dividerIndex);
    const int first = qBound(0, position - before, total);
    sizes[dividerIndex] = first;
    sizes[dividerIndex + 1] = total - first;
    splitter->setSizes(sizes);
    splitterMoved();
}

QList<int> SplitViewController::paneSizes() {
    QList<int> sizes;
    QSplitter* splitter = splitView();
    for (SplitViewItem* item : m_items) {
        ViewController* c = item->viewController();
        const int index = c ? splitter->indexOf(c->view()) : -1;
        // A collapsed item counts as 0 even while its pane is still sliding shut.
        sizes.append(index >= 0 && !item->isCollapsed() ? splitter->sizes().value(index) : 0);
    }
    return sizes;
}

void SplitViewController::applyLimitsAndStretch() {
    if (!isViewLoaded())
        return;
    QSplitter* splitter = splitView();
    // Every item that shares the lowest holding priority stretches, the others keep their size:
    // priorities 250, 250, 260 give stretch factors 1, 1, 0.
    float lowest = std::numeric_limits<float>::max();
    for (SplitViewItem* item : m_items)
        lowest = std::min(lowest, item->holdingPriority());
    for (SplitViewItem* item : m_items) {
        ViewController* c = item->viewController();
        if (!c)
            continue;
        QWidget* pane = c->view();
        const int index = splitter->indexOf(pane);
        if (index < 0)
            continue;
        // A limit of 0 or less lifts the restriction, and fractions are cut off, so 180.7 becomes
        // 180.
        const int minimum = item->minimumThickness() > 0 ? int(item->minimumThickness()) : 0;
        const int maximum = item->maximumThickness() > 0 ? int(item->maximumThickness()) : QWIDGETSIZE_MAX;
        if (m_orientation == Qt::Horizontal) {
            pane->setMinimumWidth(minimum);
            pane->setMaximumWidth(maximum);
        } else {
            pane->setMinimumHeight(minimum);
            pane->setMaximumHeight(maximum);
        }
        splitter->setStretchFactor(index, item->holdingPriority() <= lowest ? 1 : 0);
        splitter->setCollapsible(index, item->canCollapse());
    }
}

void SplitViewController::applyItem(SplitViewItem* item, bool animated) {
    if (!isViewLoaded() || m_applying)
        return;
    ViewController* c = item->viewController();
    if (!c)
        return;
    QWidget* pane = c->view();
    QSplitter* splitter = splitView();
    const int index = splitter->indexOf(pane);
    if (index < 0)
        return;
    const bool collapse = item->isCollapsed();
    // Already in the wanted state. isHidden() is used because isVisible() is false for every pane
    // while the splitter itself is not on screen.
    if (collapse == pane->isHidden())
        return;
    m_applying = true;
    if (collapse) {
        const int size = splitter->sizes().value(index);
        // A size of 0 is not recorded, so an earlier usable size survives for the next expansion.
        if (size > 0)
            m_expandedSizes.insert(item, size);
    }
    // In a splitter that isn't visible a slide would only delay the hiding, so the change is made
    // at once.
    const bool animate = animated && animationDuration() > 0 && splitter->isVisible();
    if (animate && collapse) {
        // Slide to zero, then hide; the item already reads collapsed.
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(animationDuration());
        animation->setStartValue(splitter->sizes().value(index));
        animation->setEndValue(0);
        // The pane or the item may be deleted while the animation runs, so the callbacks check
        // these guards first.
        const QPointer<QWidget> guard(pane);
        const QPointer<SplitViewItem> itemGuard(item);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, guard](const QVariant& v) {
            if (!guard)
                return;
            QSplitter* s = splitView();
            QList<int> sizes = s->sizes();
            const int i = s->indexOf(guard);
            if (i < 0)
                return;
            // The neighbour takes what the pane gives up, keeping the sum constant: at 200 and
            // 400, a step to 150 gives 150 and 450. The last pane uses the one before it.
            const int delta = sizes[i] - v.toInt();
            sizes[i] = v.toInt();
            const int neighbour = i + 1 < sizes.size() ? i + 1 : i - 1;
            if (neighbour >= 0)
                sizes[neighbour] += delta;
            s->setSizes(sizes);
        });
        connect(animation, &QVariantAnimation::finished, this, [this, guard, itemGuard] {
            // The item may have been expanded again during the slide; its pane must then stay
            // shown.
            if (guard && itemGuard && itemGuard->isCollapsed())
                guard->hide();
            NotificationCenter::defaultCenter().post(SplitViewDidResizeSubviewsNotification, splitView());
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        // Released here, not when the slide ends, so changes to other items are applied in the
        // meantime.
        m_applying = false;
        return;
    }
    if (collapse) {
        pane->hide();
    } else {
        pane->show();
        QList<int> sizes = splitter->sizes();
        // Without a recorded size, a minimum of 240 gives 240 and one of 100 gives 200.
        const int restored = m_expandedSizes.value(item, std::max(int(item->minimumThickness()), DefaultExpandedSize));
        const int neighbour = index + 1 < sizes.size() ? index + 1 : index - 1;
        // The room comes from one neighbour, and only if it would keep some; with 700 and a
        // restored size of 200 it keeps 500. Otherwise the splitter's own distribution stands.
        if (neighbour >= 0 && sizes[neighbour] > restored) {
            sizes[neighbour] -= restored;
            sizes[index] = restored;
            splitter->setSizes(sizes);
        }
    }
    m_applying = false;
    NotificationCenter::defaultCenter().post(SplitViewDidResizeSubviewsNotification, splitter);
}

void SplitViewController::splitterMoved() {
    QSplitter* splitter = splitView();
    // A pane the user dragged shut counts as collapsed.
    const QList<int> sizes = splitter->sizes();
    for (SplitViewItem* item : m_items) {
        ViewController* c = item->viewController();
        const int index = c ? splitter->indexOf(c->view()) : -1;
        // Hidden panes and a splitter not yet on screen also report zero sizes, so both are
        // excluded before a zero is read as a drag.
        if (index >= 0 && item->canCollapse() && !item->isCollapsed() && !c->view()->isHidden() &&
            sizes.value(index) == 0 && splitter->isVisible()) {
            // setCollapsed() calls applyItem() through the signal; the flag makes that return, so
            // the pane is hidden here and the notification is posted once.
            m_applying = true;
            item->setCollapsed(true);
            m_applying = false;
            c->view()->hide();
        }
    }
    NotificationCenter::defaultCenter().post(SplitViewDidResizeSubviewsNotification, splitter);
}

void SplitViewController::toggleSidebar(QObject* /*sender*/) {
    for (SplitViewItem* item : m_items) {
        if (item->canCollapse()) {
            item->setCollapsedAnimated(!item->isCollapsed());
            // Stops at the first collapsible item in list order, so further ones are left alone.
            return;
        }
    }
}

} // namespace kit

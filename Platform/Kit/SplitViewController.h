#pragma once

#include "Platform/Kit/ViewController.h"

#include <QList>

class QSplitter;

namespace kit {

class SplitViewItem;

inline const QString SplitViewDidResizeSubviewsNotification =
    QStringLiteral("NSSplitViewDidResizeSubviewsNotification");

// A view controller whose view is a QSplitter with one pane per item. Collapsing gives the pane zero thickness and
// keeps its last size to expand back to. After the panes change size, SplitViewDidResizeSubviewsNotification is posted
// with the splitter as object.
class SplitViewController : public ViewController {
    Q_OBJECT
public:
    explicit SplitViewController(Qt::Orientation orientation = Qt::Horizontal, QObject* parent = nullptr);
    ~SplitViewController() override;

    QSplitter* splitView();
    QList<SplitViewItem*> splitViewItems() const;
    void addSplitViewItem(SplitViewItem* item); // takes ownership
    void insertSplitViewItem(SplitViewItem* item, int index);
    void removeSplitViewItem(SplitViewItem* item); // deletes it
    void setSplitViewItems(const QList<SplitViewItem*>& items);
    SplitViewItem* splitViewItemForViewController(const ViewController* controller) const;

    int dividerThickness();
    // Before the splitter has been given a size, the position is kept and applied at its first real layout.
    void setPositionOfDividerAtIndex(int position, int dividerIndex);
    // Sizes of the panes along the split direction, in item order.
    QList<int> paneSizes();

    // Animated collapses take this long (0 makes them immediate, as in tests).
    static void setAnimationDuration(int milliseconds);

    // Actions: "toggleSidebar:" collapses or expands the first collapsible item.
    void toggleSidebar(QObject* sender = nullptr);

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyItem(SplitViewItem* item, bool animated);
    void applyLimitsAndStretch();
    int indexOfItem(const SplitViewItem* item) const;
    void splitterMoved();

    Qt::Orientation m_orientation;
    QList<SplitViewItem*> m_items;
    QHash<const SplitViewItem*, int> m_expandedSizes;
    bool m_applying = false;
    QHash<int, int> m_pendingDividerPositions; // divider index to position
};

} // namespace kit

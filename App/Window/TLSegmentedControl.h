#pragma once

#include "Platform/Kit/SegmentedControl.h"

#include <QRectF>

// A segmented control whose segments' menus open from a small area in the segment's far corner; a click anywhere
// else on the segment selects it as usual.
class TLSegmentedControl : public kit::SegmentedControl {
    Q_OBJECT
public:
    explicit TLSegmentedControl(QWidget* parent = nullptr);

    // The laid-out width: an automatically sized segment's set width is 0.
    int widthForSegment(int segment) const { return laidOutWidthForSegment(segment); }
    // The menu opens only from the corner area, never from the segment's own arrow.
    void setMenu(kit::Menu* menu, int segment);

    double originXForSegment(int segment) const;
    QRectF frameOfSegment(int segment) const;
    // The first segment whose frame holds the point; -1 for none.
    int segmentAtPoint(const QPointF& point) const;
    QRectF frameOfClickableAreaForMenuForSegment(int segment) const;
    bool pointIsInClickableAreaForMenu(const QPointF& point, int segment) const;
    bool shouldPopupMenuForSegment(int segment, const QPointF& location) const;
    // Opens the segment's menu below its left edge, in the control's coordinates.
    void popupMenuForSegment(int segment);
    // A mouse-down at a point of the control: true when it opened a menu and the segment must not see it.
    bool mouseDownAt(const QPointF& location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
};

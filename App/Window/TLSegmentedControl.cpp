/*
 * Lets one segment both select and open a menu, depending on where it is pressed. Child widgets
 * are watched through an event filter; a left press on one is mapped to the control's coordinates,
 * matched to a segment, and opens that segment's menu if it falls in the corner area. Such a press
 * is swallowed, while other events go on to the base class.
 */
#include "App/Window/TLSegmentedControl.h"

#include "Platform/Kit/Menu.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QToolButton>

TLSegmentedControl::TLSegmentedControl(QWidget* parent)
    : kit::SegmentedControl(parent) {}

void TLSegmentedControl::setMenu(kit::Menu* menu, int segment) {
    kit::SegmentedControl::setMenu(menu, segment);
    if (QToolButton* button = buttonForSegment(segment)) {
        // A tool button with a menu of its own would open it from its own arrow; with none,
        // opening is left to popupMenuForSegment.
        button->setMenu(nullptr);
        button->setPopupMode(QToolButton::DelayedPopup);
    }
}

// Widths of 40 and 50 put segment 2 at 3 + 41 + 51 = 95.
double TLSegmentedControl::originXForSegment(int segment) const {
    double x = 3.0;
    for (int i = 0; i < segment; ++i)
        x += widthForSegment(i) + 1.0;
    return x;
}

QRectF TLSegmentedControl::frameOfSegment(int segment) const {
    const QRect bounds = rect();
    return QRectF(originXForSegment(segment), bounds.y(), widthForSegment(segment) + 1.0, bounds.height());
}

int TLSegmentedControl::segmentAtPoint(const QPointF& point) const {
    // QRectF counts its edges as inside, so on the edge two neighbours share, the lower index
    // wins.
    for (int i = 0; i < segmentCount(); ++i)
        if (frameOfSegment(i).contains(point))
            return i;
    return -1;
}

QRectF TLSegmentedControl::frameOfClickableAreaForMenuForSegment(int segment) const {
    const QRectF frame = frameOfSegment(segment);
    // A frame at x 3, 41 wide and 24 high, gives an area from x 29 to 44 and y 14 to 24.
    return QRectF(frame.right() - 15.0, frame.bottom() - 10.0, 15.0, 10.0);
}

bool TLSegmentedControl::pointIsInClickableAreaForMenu(const QPointF& point, int segment) const {
    return frameOfClickableAreaForMenuForSegment(segment).contains(point);
}

bool TLSegmentedControl::shouldPopupMenuForSegment(int segment, const QPointF& location) const {
    return segment >= 0 && menuForSegment(segment) && pointIsInClickableAreaForMenu(location, segment);
}

void TLSegmentedControl::popupMenuForSegment(int segment) {
    kit::Menu* menu = menuForSegment(segment);
    if (!menu)
        return;
    const QRectF frame = frameOfSegment(segment);
    menu->popup(mapToGlobal(QPointF(frame.left() - 1.0, frame.bottom() + 2.0)).toPoint());
}

bool TLSegmentedControl::mouseDownAt(const QPointF& location) {
    const int segment = segmentAtPoint(location);
    if (!shouldPopupMenuForSegment(segment, location))
        return false;
    popupMenuForSegment(segment);
    return true;
}

void TLSegmentedControl::childEvent(QChildEvent* event) {
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    kit::SegmentedControl::childEvent(event);
}

bool TLSegmentedControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // The press position is relative to the child, while segment frames are relative to the
        // control.
        if (press->button() == Qt::LeftButton && mouseDownAt(widget->mapTo(this, press->position())))
            return true;
    }
    return kit::SegmentedControl::eventFilter(watched, event);
}

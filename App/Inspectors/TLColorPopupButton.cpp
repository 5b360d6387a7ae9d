/*
 * Combines a colour well, shown as a child widget, with an arrow strip at the right edge. Presses
 * on the strip go to the base class, while presses on the well arrive through the event filter and
 * open the choice of another colour. Layout, hit testing and painting all derive from one strip
 * width shared by all instances, so a change of that width needs the well placed again.
 */
#include "App/Inspectors/TLColorPopupButton.h"

#include "Frameworks/VeskAppKit/VAColorWell.h"
#include "Frameworks/TLView/TLBackgroundColor.h"
#include "Frameworks/VeskUI/VUIColorWell.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {
double g_popUpWidth = 22;
} // namespace

TLColorPopupButton::TLColorPopupButton(QWidget* parent)
    : VUIColorWellPopUpButton(parent) {
    // The well is a child, so Qt deletes it with the button. It receives its own mouse events,
    // hence the event filter.
    m_well = new VUIColorWell(this);
    m_well->installEventFilter(this);
    m_well->setCursor(Qt::PointingHandCursor);
    placeWell();
}

TLColorPopupButton::~TLColorPopupButton() = default;

double TLColorPopupButton::popUpWidth() {
    return g_popUpWidth;
}

void TLColorPopupButton::setPopUpWidthForTesting(double width) {
    g_popUpWidth = width;
}

// The width becomes 30 for all buttons, not just this one, and the minimum height 26.
void TLColorPopupButton::awakeFromNib() {
    g_popUpWidth = 30;
    setMinimumHeight(int(g_popUpWidth) - 4);
    placeWell();
}

// Falls back to 1 while the window has no native handle or screen.
double TLColorPopupButton::backingScaleFactor() const {
    if (m_testScale > 0)
        return m_testScale;
    const QWidget* top = window();
    const QWindow* handle = top ? top->windowHandle() : nullptr;
    const QScreen* screen = handle ? handle->screen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

// With bounds 100 by 30 and a strip width of 30, the well is 100 - 28 = 72 wide and 26 high, or 25
// high and half a unit lower at scale 2. At a scale below 1.1 the rectangle grows outward to whole
// pixels.
QRectF TLColorPopupButton::colorWellRectForBounds(const QRectF& bounds) const {
    const double w = popUpWidth();
    const double scale = backingScaleFactor();
    QRectF r = VUIColorWellPopUpButton::colorWellRectForBounds(bounds);
    r.moveTop(r.y() - 3);
    r.setHeight(w - 4);
    if (bounds.height() >= w && scale > 1) {
        r.moveTop(r.y() + 0.5);
        r.setHeight(r.height() - 1);
    }
    r.moveLeft(r.x() + 2);
    r.setWidth(bounds.width() - (w - 2));
    if (scale < 1.1)
        r = QRectF(r.toAlignedRect());
    return r;
}

QRect TLColorPopupButton::wellRect() const {
    return colorWellRectForBounds(QRectF(rect())).toAlignedRect();
}

// The pressable strip is wider than the painted one: with width 100 and a strip width of 22 it
// starts at x = 76, while painting starts at 82.
bool TLColorPopupButton::isInPopUpStrip(const QPointF& point) const {
    const QRectF bounds(rect());
    return point.x() >= bounds.x() + bounds.width() - (popUpWidth() + 2);
}

// A pop-up button is replaced by its selected item, whose represented object is then the colour. A
// sender without one definite colour, such as a well with several, is passed on unchanged to the
// base class.
void TLColorPopupButton::takeColorFrom(const QVariant& sender) {
    QVariant color;
    QObject* object = sender.value<QObject*>();
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(object))
        object = popUp->selectedItem();
    if (auto* well = qobject_cast<VAColorWell*>(object))
        color = well->color();
    else if (auto* well = qobject_cast<VUIColorWell*>(object); well && well->colors().size() == 1)
        color = well->colors().first();
    else if (auto* item = qobject_cast<kit::MenuItem*>(object))
        color = item->representedObject();
    else if (sender.typeId() == QMetaType::QColor)
        color = sender;
    VUIColorWellPopUpButton::takeColor(color.isValid() ? color : sender);
}

void TLColorPopupButton::chooseColor(const QColor& color) {
    if (m_isBackgroundColor && color.isValid())
        TLBackgroundColor::temporarilyDisableHighlightColor();
    VUIColorWellPopUpButton::chooseColor(color);
}

void TLColorPopupButton::placeWell() {
    m_well->setGeometry(wellRect());
    m_well->setColors(selectedColors());
}

void TLColorPopupButton::paintEvent(QPaintEvent* event) {
    // Only the arrow strip of the button is drawn here: the well child shows the colour.
    m_well->setColors(selectedColors());
    const QRectF bounds(rect());
    const double strip = popUpWidth() - 4;
    QPainter painter(this);
    painter.save();
    // The clip confines paintButton to the strip.
    painter.setClipRect(QRectF(bounds.x() + bounds.width() - strip, bounds.y(), strip, bounds.height()));
    paintButton(painter);
    painter.restore();
    (void)event;
}

void TLColorPopupButton::mousePressEvent(QMouseEvent* event) {
    if (isInPopUpStrip(event->position()))
        VUIColorWellPopUpButton::mousePressEvent(event);
    else
        event->accept();
}

void TLColorPopupButton::resizeEvent(QResizeEvent* event) {
    VUIColorWellPopUpButton::resizeEvent(event);
    placeWell();
}

bool TLColorPopupButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_well && event->type() == QEvent::MouseButtonPress && isEnabled()) {
        chooseOtherColor();
        // Returning true keeps the well from handling the press as well.
        return true;
    }
    return VUIColorWellPopUpButton::eventFilter(watched, event);
}

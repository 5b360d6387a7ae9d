/*
 * Puts a cell's drawing on top of a working Qt button. An event filter on the inner button catches
 * its paint events, copies the button's current title, image, font, pressed and on state into the
 * cell, and lets the cell paint the button's whole rectangle. Between paints the cell may
 * therefore hold older values, so code that reads it should call the sync step first. Style
 * changes go to the cell at once and then refresh the layout flags.
 */
#include "App/Window/SidebarRoundedButton.h"

#include "Frameworks/VeskAppKit/VAAppearance.h"
#include "Platform/Kit/Menu.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

SidebarRoundedButton::SidebarRoundedButton(unsigned long bezelStyle, QWidget* parent)
    : kit::Button(QString(), ButtonType::MomentaryPushIn, parent)
    , m_cell(bezelStyle) {
    qButton()->installEventFilter(this);
    // Tab can reach the button, but a click leaves the keyboard focus where it was.
    qButton()->setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyBezelStyle();
}

void SidebarRoundedButton::setBezelStyle(unsigned long style) {
    m_cell.setBezelStyle(style);
    applyBezelStyle();
}

void SidebarRoundedButton::applyBezelStyle() {
    // The small round styles are laid out by their frame, never by the style's layout-item margins.
    const bool small = m_cell.isSmallRoundStyle();
    setAttribute(Qt::WA_LayoutUsesWidgetRect, small);
    qButton()->setAttribute(Qt::WA_LayoutUsesWidgetRect, small);
    // Small round styles have a fixed size and the others follow their content, so a style change
    // can alter the size hint.
    updateGeometry();
    update();
}

void SidebarRoundedButton::setMenu(kit::Menu* menu) {
    m_menu = menu;
    if (auto* push = qobject_cast<QPushButton*>(qButton()))
        push->setMenu(menu);
}

QSize SidebarRoundedButton::sizeHint() const {
    // Measuring fills a copy, so the hint is current before the first paint and this const method
    // leaves m_cell alone.
    SidebarRoundedButtonCell cell = m_cell;
    cell.setTitle(title());
    cell.setImage(image());
    cell.setFont(font());
    return cell.cellSize();
}

void SidebarRoundedButton::syncCell() {
    m_cell.setTitle(title());
    // The key comparison skips an unchanged image, which also keeps the template flag it already
    // has in the cell.
    if (m_cell.image().cacheKey() != image().cacheKey())
        m_cell.setImage(image(), true);
    m_cell.setImagePosition(image().isNull() ? SidebarRoundedButtonCell::NoImage
                            : title().isEmpty() || imagePosition() == ImagePosition::ImageOnly
                                ? SidebarRoundedButtonCell::ImageOnly
                                : SidebarRoundedButtonCell::ImageOverlaps);
    m_cell.setFont(font());
    // Black outlines vanish on a dark pane: there the button takes the emphasized (white) colours.
    m_cell.setBackgroundStyle(VA_isDarkAppearance(VA_inheritedAppearance(this)) ? SidebarRoundedButtonCell::Emphasized
                                                                                 : SidebarRoundedButtonCell::Normal);
    m_cell.setHighlighted(qButton()->isDown());
    m_cell.setOn(state() == kit::ControlState::On);
}

bool SidebarRoundedButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qButton() && event->type() == QEvent::Paint) {
        syncCell();
        QPainter painter(qButton());
        if (!isEnabled())
            painter.setOpacity(0.4);
        m_cell.draw(painter, QRectF(qButton()->rect()));
        // Returning true ends the event here; otherwise the button would paint its native look
        // over the cell's.
        return true;
    }
    return kit::Button::eventFilter(watched, event);
}

/*
 * Shows a view controller's view in a frameless window beside a rectangle of another view and
 * reports opening and closing to a delegate. The view is borrowed: it joins the layout for showing
 * and is released when the controller is replaced or the popover destroyed. A close by call and a
 * hide by Qt both end in finishClosing, with m_shown and m_closing keeping the delegate from being
 * told twice.
 */
#include "Platform/Kit/Popover.h"

#include "Platform/Kit/ViewController.h"

#include <QVBoxLayout>

namespace kit {

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
}

Popover::~Popover() {
    // Hand the content view back so that its controller can still delete it.
    if (m_controller && m_controller->isViewLoaded() && m_controller->view()->parentWidget() == this)
        m_controller->view()->setParent(nullptr);
}

ViewController* Popover::contentViewController() const {
    return m_controller.data();
}

void Popover::setContentViewController(ViewController* controller) {
    if (m_controller == controller)
        return;
    if (m_controller && m_controller->isViewLoaded() && m_controller->view()->parentWidget() == this) {
        layout()->removeWidget(m_controller->view());
        m_controller->view()->setParent(nullptr);
    }
    m_controller = controller;
    if (m_shown && controller)
        layout()->addWidget(controller->view());
}

void Popover::showRelativeToRect(const QRect& rect, QWidget* view, Qt::Edge preferredEdge) {
    if (!view)
        return;
    const bool wasShown = m_shown;
    // The delegate is told only on the change from hidden to shown, not when a shown popover is
    // merely moved.
    if (!wasShown && m_delegate)
        m_delegate->popoverWillShow(*this);
    // Transient ones close on a click elsewhere, which Qt's pop-up windows do.
    const Qt::WindowFlags flags = m_behavior == Behavior::ApplicationDefined ? (Qt::Tool | Qt::FramelessWindowHint)
                                                                             : (Qt::Popup | Qt::FramelessWindowHint);
    if (windowFlags() != flags)
        setWindowFlags(flags);
    if (m_controller && m_controller->view()->parentWidget() != this) {
        layout()->addWidget(m_controller->view());
        m_controller->view()->show();
    }
    // The 12 is the layout margin of 6 on both sides: a content size of 200 by 100 makes a window
    // of 212 by 112. Without a usable content size the size hint decides.
    const QSize size = m_contentSize.isValid() && !m_contentSize.isEmpty() ? m_contentSize + QSize(12, 12) : sizeHint();
    resize(size);
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    QPoint origin;
    switch (preferredEdge) {
    case Qt::TopEdge:
        origin = QPoint(anchor.center().x() - size.width() / 2, anchor.top() - size.height());
        break;
    case Qt::BottomEdge:
        // bottom() is top plus height minus 1, hence the added 1: an anchor with top 50 and height
        // 20 has bottom 69, and the popover starts at 70.
        origin = QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1);
        break;
    case Qt::LeftEdge:
        origin = QPoint(anchor.left() - size.width(), anchor.center().y() - size.height() / 2);
        break;
    case Qt::RightEdge:
        origin = QPoint(anchor.right() + 1, anchor.center().y() - size.height() / 2);
        break;
    }
    m_edge = preferredEdge;
    move(origin);
    m_shown = true;
    show();
    if (!wasShown && m_delegate)
        m_delegate->popoverDidShow(*this);
}

void Popover::close() {
    if (!m_shown || m_closing)
        return;
    // Set before hide(), which runs hideEvent on the way; with the flag up, hideEvent leaves
    // finishClosing to this method.
    m_closing = true;
    hide();
    finishClosing();
    m_closing = false;
}

void Popover::performClose(QObject* /*sender*/) {
    if (m_delegate && !m_delegate->popoverShouldClose(*this))
        return;
    close();
}

void Popover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Closed by a click elsewhere (transient).
    if (m_shown && !m_closing) {
        m_closing = true;
        finishClosing();
        m_closing = false;
    }
}

void Popover::finishClosing() {
    if (!m_shown)
        return;
    if (m_delegate)
        m_delegate->popoverWillClose(*this);
    // Cleared between the two calls, so m_shown is still true during popoverWillClose and already
    // false during popoverDidClose.
    m_shown = false;
    if (m_delegate)
        m_delegate->popoverDidClose(*this);
}

} // namespace kit

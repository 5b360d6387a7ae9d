/*
 * Hosts one content widget as a child kept at the host's full size, and fills the area behind it
 * with a colour asked for anew at each paint. No pointer to the child is stored; it is looked up
 * among the children, so a deleted view leaves nothing dangling.
 */
#include "App/Content/TLDocumentContentBackgroundView.h"

#include "Platform/Kit/Window.h"

#include <QPaintEvent>
#include <QPainter>

TLDocumentContentBackgroundView::TLDocumentContentBackgroundView(QWidget* contentView,
                                                                 BackgroundColorBlock backgroundColorBlock)
    : QWidget(nullptr)
    , m_backgroundColorBlock(std::move(backgroundColorBlock)) {
    if (contentView) {
        // The host takes the view's size before adopting it, so filling rect() leaves that size
        // unchanged.
        resize(contentView->size());
        contentView->setParent(this);
        contentView->setGeometry(rect());
        // setParent hides a widget, so it has to be shown again.
        contentView->show();
    }
}

TLDocumentContentBackgroundView::~TLDocumentContentBackgroundView() = default;

QWidget* TLDocumentContentBackgroundView::contentView() const {
    for (QObject* child : children()) {
        if (auto* view = qobject_cast<QWidget*>(child))
            return view;
    }
    return nullptr;
}

QColor TLDocumentContentBackgroundView::backgroundColor() const {
    kit::Appearance appearance = kit::Appearance::System;
    // Under another kind of window the cast gives null and the System appearance stands.
    if (auto* window = qobject_cast<kit::Window*>(this->window()))
        appearance = window->effectiveAppearance();
    return m_backgroundColorBlock ? m_backgroundColorBlock(appearance) : QColor();
}

void TLDocumentContentBackgroundView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(event->rect(), backgroundColor());
}

void TLDocumentContentBackgroundView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (QWidget* view = contentView())
        view->setGeometry(rect());
}

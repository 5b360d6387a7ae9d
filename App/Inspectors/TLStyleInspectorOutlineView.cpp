/*
 * Fits a styles list into a larger inspector pane, so that the pane does the scrolling and the
 * list shows at full height. The constructor turns the palette's own selection colours off, and
 * drawRow paints a translucent rounded bar before the base class draws the row unselected. Wheel
 * events are sent on to the nearest scroll area among the parents. A height adjustment is put off
 * until the next display and does its work there when the row count differs from the last one
 * seen.
 */
#include "App/Inspectors/TLStyleInspectorOutlineView.h"

#include "Platform/Kit/Window.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QWheelEvent>

TLStyleInspectorOutlineView::TLStyleInspectorOutlineView(QWidget* parent)
    : VSStyleInspectorOutlineView(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The base class's version is named outright because the override in this class ignores its
    // argument.
    VSStyleInspectorOutlineView::setBackgroundColor(Qt::transparent);
    setTextElideMode(Qt::ElideMiddle);
    // The rounded bar below is the only selection drawn.
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Text));
    setPalette(colours);
}

void TLStyleInspectorOutlineView::setBackgroundColor(const QColor&) {}

void TLStyleInspectorOutlineView::adjustHeightConstraintForRowCount() {
    // The block may run after the view has been deleted, so it holds a guarded pointer and checks
    // it first.
    QPointer<TLStyleInspectorOutlineView> self(this);
    kit::Window::beforeAnyDisplayIfNeededPerformBlock([self] {
        if (!self)
            return;
        const int rows = self->numberOfRows();
        // If several adjustments wait for one display, the first stores the new count and the
        // others return here. The starting value INT_MAX lets even an empty list through the first
        // time.
        if (rows == self->m_lastRowCount)
            return;
        self->m_lastRowCount = rows;
        self->m_heightConstraint = self->fittingHeight();
        self->setFixedHeight(self->m_heightConstraint);
        ++self->m_heightChanges;
    });
}

QAbstractScrollArea* TLStyleInspectorOutlineView::enclosingPaneScrollArea() const {
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
    return nullptr;
}

void TLStyleInspectorOutlineView::wheelEvent(QWheelEvent* event) {
    QAbstractScrollArea* pane = enclosingPaneScrollArea();
    if (!pane) {
        event->ignore();
        return;
    }
    // The position has to be in the receiving viewport's coordinates, so it is mapped anew from
    // the global one; the other values are copied unchanged.
    QWheelEvent forwarded(pane->viewport()->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                          event->phase(), event->inverted(), event->source());
    QApplication::sendEvent(pane->viewport(), &forwarded);
    event->accept();
}

void TLStyleInspectorOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QStyleOptionViewItem plain(option);
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // Without the selected state the base class draws the row as an ordinary one, over the bar
    // painted here.
    plain.state &= ~QStyle::State_Selected;
    if (selected) {
        QColor fill = palette().color(QPalette::ButtonText);
        fill.setAlphaF(0.15f);
        QPainterPath path;
        path.addRoundedRect(QRectF(option.rect), 2, 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, fill);
        painter->restore();
    }
    VSStyleInspectorOutlineView::drawRow(painter, plain, index);
}

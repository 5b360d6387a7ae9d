/*
 * Arranges widgets in a row or column by driving a QBoxLayout from its own ordered list of views.
 * That list decides the order; relayout() empties the layout and fills it again from the list
 * after changes the layout can't take over by itself. Views are held by QPointer, so one deleted
 * elsewhere turns null and is dropped at the next rebuild.
 */
#include "Platform/Kit/StackView.h"

#include <QBoxLayout>
#include <QPointer>

namespace kit {

StackView::StackView(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_layout(
          new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
}

StackView::~StackView() = default;

void StackView::setOrientation(Qt::Orientation orientation) {
    m_orientation = orientation;
    m_layout->setDirection(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

int StackView::spacing() const {
    return m_layout->spacing();
}

void StackView::setSpacing(int spacing) {
    m_layout->setSpacing(spacing);
    // The spacers for custom gaps hold a difference from the general spacing, so they must be
    // computed again.
    relayout();
}

QMargins StackView::edgeInsets() const {
    return m_layout->contentsMargins();
}

void StackView::setEdgeInsets(const QMargins& insets) {
    m_layout->setContentsMargins(insets);
}

void StackView::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    // Alignment is given to the layout per widget as it is added, so a change needs a rebuild.
    relayout();
}

void StackView::setCustomSpacing(int spacing, QWidget* afterView) {
    if (!afterView || !m_arranged.contains(afterView))
        return;
    m_customSpacing.insert(afterView, spacing);
    relayout();
}

QList<QWidget*> StackView::arrangedSubviews() const {
    QList<QWidget*> views;
    for (const QPointer<QWidget>& w : m_arranged) {
        if (w)
            views.append(w.data());
    }
    return views;
}

void StackView::addArrangedSubview(QWidget* view) {
    insertArrangedSubview(view, int(m_arranged.size()));
}

void StackView::insertArrangedSubview(QWidget* view, int index) {
    if (!view)
        return;
    // Deleted views and an earlier entry for this view go first, so index counts the remaining
    // ones and an arranged view is moved: A, B, C with A inserted at 2 becomes B, C, A.
    m_arranged.removeAll(nullptr);
    m_arranged.removeAll(view);
    m_arranged.insert(qBound(0, index, int(m_arranged.size())), view);
    view->setParent(this);
    // Must follow setParent(), which hides the widget.
    view->setVisible(visibilityPriorityForView(view) > StackViewVisibilityPriorityNotVisible);
    relayout();
}

void StackView::removeArrangedSubview(QWidget* view) {
    if (!view || !m_arranged.removeAll(view))
        return;
    m_customSpacing.remove(view);
    m_visibilityPriority.remove(view);
    m_layout->removeWidget(view);
    // The view stays a child of this widget, so it is hidden or it would still be drawn at its old
    // place.
    view->hide();
    relayout();
}

float StackView::visibilityPriorityForView(const QWidget* view) const {
    return m_visibilityPriority.value(view, StackViewVisibilityPriorityMustHold);
}

void StackView::setVisibilityPriority(float priority, QWidget* view) {
    if (!view)
        return;
    // Kept for a view not arranged yet too; insertArrangedSubview() reads it later.
    m_visibilityPriority.insert(view, priority);
    if (m_arranged.contains(view))
        view->setVisible(priority > StackViewVisibilityPriorityNotVisible);
}

void StackView::relayout() {
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item; // the layout items only; the widgets stay
    m_arranged.removeAll(nullptr);
    const QList<QWidget*> views = arrangedSubviews();
    // Forgets gaps of views that have been deleted, whose addresses could be reused.
    m_customSpacing.removeIf([&](const auto& entry) { return !views.contains(const_cast<QWidget*>(entry.key())); });
    for (QWidget* view : views) {
        m_layout->addWidget(view, 0, m_alignment);
        // The layout's own spacing still applies between the two widgets, so only the rest is
        // added: a custom gap of 20 with spacing 8 adds 12.
        if (const auto it = m_customSpacing.constFind(view); it != m_customSpacing.constEnd())
            m_layout->addSpacing(*it - m_layout->spacing());
    }
}

} // namespace kit

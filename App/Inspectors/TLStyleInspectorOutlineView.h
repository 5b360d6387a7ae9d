#pragma once

#include "Frameworks/VeskStyle/Inspectors/VSStyleInspector.h"

#include <climits>

// The attribute inspector's list: never takes the keyboard focus, is not opaque, lets the inspector pane scroll
// instead of itself, draws its selection as a soft rounded bar, and grows to show every row.
class TLStyleInspectorOutlineView : public VSStyleInspectorOutlineView {
    Q_OBJECT
public:
    explicit TLStyleInspectorOutlineView(QWidget* parent = nullptr);

    // Its own background stays clear.
    void setBackgroundColor(const QColor& color) override;
    // Before the next display of any window: when the row count changed, the height becomes the fitting height.
    void adjustHeightConstraintForRowCount();
    int heightConstraint() const { return m_heightConstraint; }
    // The row count seen last (INT_MAX until the first adjustment).
    int lastRowCount() const { return m_lastRowCount; }
    // Counts the height changes (the deferred adjustment changes it at most once per row count).
    int heightChangeCount() const { return m_heightChanges; }
    // The pane's scroll area that a wheel over the list scrolls.
    QAbstractScrollArea* enclosingPaneScrollArea() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_lastRowCount = INT_MAX;
    int m_heightConstraint = 0;
    int m_heightChanges = 0;
};

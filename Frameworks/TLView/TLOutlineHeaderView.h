#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QPainter;

class TLOutlineView;
class TLTableColumn;

// The column titles above an outline view. Dragging a title's right edge resizes the column, dragging a title
// moves the column, a double click edits the title; each change is reported to the view's delegate.
class TLOutlineHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit TLOutlineHeaderView(TLOutlineView* outlineView);

    TLOutlineView* outlineView() const { return m_view; }
    double headerHeight() const;
    // Fits the header's height to its font.
    void sizeToFit();
    // The height of the titles at the view's scale 1, in layout points.
    double unscaledHeaderHeight() const;
    // Paints the titles into the painter in the view's layout coordinates (unscaled, unscrolled), from y 0; a
    // clear background paints none.
    void drawTitles(QPainter& painter, const QColor& background) const;
    void layoutCells() { update(); }
    // Takes the view's grid colour for the column separators.
    void updateGridColorWithView(TLOutlineView* view);
    // Begins editing a column's title; ends any edit before.
    void editTitleOfColumn(TLTableColumn* column);
    bool isEditing() const { return m_editor != nullptr; }
    // Ends a title edit, reporting the new title; answers true (a title always fits).
    bool commitEditing();
    void discardEditing();
    // The column under an x in header coordinates.
    TLTableColumn* columnAtX(int x) const;
    // Where a sorted column's order is drawn (empty when the column is not sorted or too narrow).
    QRect sortIndicatorRect(const TLTableColumn* column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column whose right edge is within a few pixels of x.
    TLTableColumn* resizableColumnAtX(int x) const;
    QRect titleRect(const TLTableColumn* column) const;
    int sortOrderOfColumn(const TLTableColumn* column) const;
    double scale() const;

    TLOutlineView* m_view;
    QPointer<QLineEdit> m_editor;
    TLTableColumn* m_editedColumn = nullptr;
    TLTableColumn* m_resizing = nullptr;
    TLTableColumn* m_moving = nullptr;
    int m_pressX = 0;
    double m_startWidth = 0;
    bool m_moved = false;
    QColor m_gridColor; // none: the standard separator colour
};

#pragma once

#include "Platform/Kit/SearchField.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;

// Draws the Batch Find search field in the sidebar's own style: the capsule outline of the sidebar's rounded
// buttons around the platform's interior, and the same capsule as the focus ring.
class BatchFindSearchFieldCell {
public:
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled) { m_bezeled = bezeled; }
    int backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(int style) { m_backgroundStyle = style; }

    // The capsule outline when bezeled; the interior is the field's own.
    void drawWithFrame(QPainter& painter, const QRectF& frame) const;
    // Filled, the shape of the focus ring.
    static QPainterPath focusRingMaskWithFrame(const QRectF& frame);

private:
    bool m_bezeled = true;
    int m_backgroundStyle = 0;
};

// The tab's search field, drawn through its cell. The platform frame is off: the cell's capsule replaces it.
class BatchFindSearchField : public kit::SearchField {
    Q_OBJECT
public:
    explicit BatchFindSearchField(QWidget* parent = nullptr);

    BatchFindSearchFieldCell& cell() { return m_cell; }
    const BatchFindSearchFieldCell& cell() const { return m_cell; }
    // The scope (TLSearchScope) of the mode chosen in the field's menu.
    int searchMode() const { return m_searchMode; }
    void setSearchMode(int mode) { m_searchMode = mode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BatchFindSearchFieldCell m_cell;
    int m_searchMode = 0;
};

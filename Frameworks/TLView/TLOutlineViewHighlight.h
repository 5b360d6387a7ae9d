#pragma once

#include <QColor>

#include <memory>

class QWidget;
class TLItemTreeNode;
class TLTableColumn;

// A coloured bar over a row (find results, collaborators' positions).
struct TLOutlineViewHighlight {
    TLItemTreeNode* node = nullptr;
    QColor color = QColor(255, 220, 0, 110);
    bool operator==(const TLOutlineViewHighlight&) const = default;
};

// What a collaborator's bar is drawn with.
class TLBarHighlightLayer {
public:
    // The view it draws in, when known (the outline view draws it otherwise).
    explicit TLBarHighlightLayer(QWidget* view = nullptr)
        : m_view(view) {}
    const QColor& barColor() const { return m_barColor; }
    void setBarColor(const QColor& color) { m_barColor = color; }
    QWidget* view() const { return m_view; }

private:
    QWidget* m_view;
    QColor m_barColor = QColor(0, 122, 255);
};

// A bar at one cell of a row (another participant's place). The node is none while the row does not show; the
// column none for the row's first cell. The view drops the node when the row leaves the outline.
struct TLOutlineViewAdditionalBarHighlight {
    TLItemTreeNode* node = nullptr;
    TLTableColumn* column = nullptr;
    std::shared_ptr<TLBarHighlightLayer> layer;
};

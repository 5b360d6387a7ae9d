#pragma once

#include "Platform/Kit/ScrollView.h"

#include <QColor>
#include <QPointer>

class VABoxSeparator;

// A scroll view that draws a hairline along its top or bottom edge only while content is scrolled out of sight
// beyond that edge.
class SidebarScrollView : public kit::ScrollView {
    Q_OBJECT
public:
    explicit SidebarScrollView(QWidget* parent = nullptr);
    ~SidebarScrollView() override;

    bool hasBottomEdge() const { return m_hasBottomEdge; }
    void setHasBottomEdge(bool has);
    VABoxSeparator* topEdge() const { return m_topEdge; }
    VABoxSeparator* bottomEdge() const { return m_bottomEdge; }
    QColor backgroundColor() const { return m_backgroundColor; }
    // The scrollers and the corner between them take the colour too.
    void setBackgroundColor(const QColor& color);
    // Both scrollers paint their background in the colour; the view's own background stays.
    void setScrollerBackgroundColor(const QColor& color);

    // Places the two lines along the edges (the view's origin is its top left).
    void tile();
    void updateEdgeAlphas();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_hasBottomEdge = true;
    VABoxSeparator* m_topEdge = nullptr;
    VABoxSeparator* m_bottomEdge = nullptr;
    QColor m_backgroundColor;
    QPointer<QWidget> m_watchedDocument;
};

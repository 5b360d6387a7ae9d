#pragma once

#include <QMargins>
#include <QScrollArea>

namespace kit {

// A scroll view around one document view, with content insets and scroller choices. Scrolling emits
// didScroll (from the user, or from scrollToPoint).
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    QWidget* documentView() const { return widget(); }
    void setDocumentView(QWidget* view); // takes ownership
    bool hasVerticalScroller() const;
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const;
    void setHasHorizontalScroller(bool has);
    bool autohidesScrollers() const { return m_autohides; }
    void setAutohidesScrollers(bool autohides);
    QMargins contentInsets() const { return m_insets; }
    void setContentInsets(const QMargins& insets);

    // The part of the document view that shows, in its coordinates.
    QRect documentVisibleRect() const;
    void scrollToPoint(const QPoint& point);
    // The frame a scroll view needs to show content of this size with the given scrollers.
    static QSize frameSizeForContentSize(const QSize& contentSize, bool hasHorizontalScroller, bool hasVerticalScroller,
                                         bool bordered);

signals:
    void didScroll();

private:
    void applyPolicies();
    QMargins m_insets;
    bool m_vertical = true;
    bool m_horizontal = false;
    bool m_autohides = true;
};

} // namespace kit

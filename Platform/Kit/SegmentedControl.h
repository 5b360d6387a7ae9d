#pragma once

#include "Platform/Kit/Control.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace kit {

class Menu;

// A row of segments, each with a label or image, tag, width, tool tip and an optional menu. Clicking a segment
// updates the selection as the tracking mode says and sends the control's action.
class SegmentedControl : public QWidget, public UserInterfaceItem {
    Q_OBJECT
public:
    enum class TrackingMode { SelectOne, SelectAny, Momentary };
    // Fit: automatically sized segments take their natural width; FillEqually: they share the control's width.
    enum class Distribution { Fit, FillEqually };

    explicit SegmentedControl(QWidget* parent = nullptr);
    ~SegmentedControl() override;

    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);
    TrackingMode trackingMode() const { return m_trackingMode; }
    void setTrackingMode(TrackingMode mode);
    Distribution segmentDistribution() const { return m_distribution; }
    void setSegmentDistribution(Distribution distribution);

    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    QImage imageForSegment(int segment) const;
    void setImage(const QImage& image, int segment);
    int tagForSegment(int segment) const;
    void setTagForSegment(int tag, int segment);
    int widthForSegment(int segment) const;
    void setWidth(int width, int segment); // 0: sized to fit
    // The width the segment has on screen, in the control's coordinates.
    int laidOutWidthForSegment(int segment) const;
    // The button that shows the segment, for controls that handle its mouse events themselves.
    QToolButton* buttonForSegment(int segment) const { return valid(segment) ? m_segments[segment].button : nullptr; }
    QString toolTipForSegment(int segment) const;
    void setToolTip(const QString& toolTip, int segment);
    Menu* menuForSegment(int segment) const;
    void setMenu(Menu* menu, int segment); // takes ownership
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);

    int selectedSegment() const; // the last selected, or -1
    void setSelectedSegment(int segment);
    bool isSelectedForSegment(int segment) const;
    void setSelected(bool selected, int segment);
    bool selectSegmentWithTag(int tag);
    int selectedTag() const; // the selected segment's tag, or -1

    QString action() const override { return m_control.action(); }
    void setAction(const QString& action) { m_control.setAction(action); }
    Responder* target() const { return m_control.target(); }
    void setTarget(Responder* target) { m_control.setTarget(target); }
    int tag() const override { return m_control.tag(); }
    void setTag(int tag) { m_control.setTag(tag); }

    // Clicks a segment as the user would.
    void clickSegment(int segment);

    Kind itemKind() const override { return Kind::Control; }
    QObject* itemObject() override { return this; }

private:
    struct Segment {
        QToolButton* button = nullptr;
        QString label;
        QImage image;
        int tag = 0;
        int width = 0;
        bool selected = false;
        QPointer<Menu> menu;
    };
    bool valid(int segment) const { return segment >= 0 && segment < m_segments.size(); }
    void refresh(int segment);

    ControlAction m_control;
    QList<Segment> m_segments;
    TrackingMode m_trackingMode = TrackingMode::SelectOne;
    int m_lastSelected = -1;
    Distribution m_distribution = Distribution::Fit;
};

} // namespace kit

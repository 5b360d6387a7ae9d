/*
 * Shows a row of tool buttons, one for each Segment record, and keeps the selection in those
 * records rather than in the buttons. Setters for label, image, width and selection change the
 * record and then call refresh, which pushes it to the button; tool tip and enabled state live in
 * the button alone. A click goes through clickSegment, which updates the selection by tracking
 * mode before sending the action, so the target reads the new state. Segment numbers out of range
 * are ignored by setters and give neutral values from getters.
 */
#include "Platform/Kit/SegmentedControl.h"

#include "Platform/Kit/Menu.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

namespace kit {

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

SegmentedControl::~SegmentedControl() {
    // The buttons are child widgets and go with the control, but the menus are deleted here. The
    // QPointer reads null for a menu already destroyed elsewhere, which makes the delete harmless.
    for (Segment& s : m_segments)
        delete s.menu.data();
}

// Segments are added and removed only at the end, so those that stay keep their number and
// settings. Negative counts become 0.
void SegmentedControl::setSegmentCount(int count) {
    count = std::max(0, count);
    while (m_segments.size() > count) {
        Segment s = m_segments.takeLast();
        delete s.button;
        delete s.menu.data();
    }
    while (m_segments.size() < count) {
        Segment s;
        s.button = new QToolButton(this);
        s.button->setAutoRaise(false);
        const int index = int(m_segments.size());
        // The index can be captured by value because a segment's position never changes while it
        // exists.
        connect(s.button, &QToolButton::clicked, this, [this, index] { clickSegment(index); });
        layout()->addWidget(s.button);
        m_segments.append(s);
        // refresh looks the segment up in m_segments and sets its layout stretch, so the button
        // must already be in both.
        refresh(index);
    }
    // Going from 5 segments to 3 with segment 4 last selected resets this to -1; with segment 1 it
    // stays.
    if (m_lastSelected >= count)
        m_lastSelected = -1;
}

void SegmentedControl::setTrackingMode(TrackingMode mode) {
    m_trackingMode = mode;
    if (mode == TrackingMode::Momentary) {
        // Momentary segments hold no selection between clicks. Each setSelected call also
        // refreshes its button, which makes it uncheckable.
        for (int i = 0; i < m_segments.size(); ++i)
            setSelected(false, i);
    }
}

void SegmentedControl::setSegmentDistribution(Distribution distribution) {
    m_distribution = distribution;
    for (int i = 0; i < m_segments.size(); ++i)
        refresh(i);
}

int SegmentedControl::laidOutWidthForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].button->width() : 0;
}

QString SegmentedControl::labelForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].label : QString();
}

void SegmentedControl::setLabel(const QString& label, int segment) {
    if (!valid(segment))
        return;
    m_segments[segment].label = label;
    refresh(segment);
}

QImage SegmentedControl::imageForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].image : QImage();
}

void SegmentedControl::setImage(const QImage& image, int segment) {
    if (!valid(segment))
        return;
    m_segments[segment].image = image;
    refresh(segment);
}

int SegmentedControl::tagForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].tag : 0;
}

void SegmentedControl::setTagForSegment(int tag, int segment) {
    if (valid(segment))
        m_segments[segment].tag = tag;
}

int SegmentedControl::widthForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].width : 0;
}

void SegmentedControl::setWidth(int width, int segment) {
    if (!valid(segment))
        return;
    // Negative widths become 0, which means automatic sizing.
    m_segments[segment].width = std::max(0, width);
    refresh(segment);
}

QString SegmentedControl::toolTipForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].button->toolTip() : QString();
}

void SegmentedControl::setToolTip(const QString& toolTip, int segment) {
    if (valid(segment))
        m_segments[segment].button->setToolTip(toolTip);
}

Menu* SegmentedControl::menuForSegment(int segment) const {
    return valid(segment) ? m_segments[segment].menu.data() : nullptr;
}

void SegmentedControl::setMenu(Menu* menu, int segment) {
    if (!valid(segment))
        return;
    Segment& s = m_segments[segment];
    // Setting the same menu again must not delete it, since it is about to be handed back to the
    // button.
    if (s.menu != menu)
        delete s.menu.data();
    s.menu = menu;
    s.button->setMenu(menu);
    // With a menu the button gets a separate arrow part, so clicking the main part still selects
    // the segment.
    s.button->setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

bool SegmentedControl::isEnabledForSegment(int segment) const {
    return valid(segment) && m_segments[segment].button->isEnabled();
}

void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (valid(segment))
        m_segments[segment].button->setEnabled(enabled);
}

int SegmentedControl::selectedSegment() const {
    // m_lastSelected is not reset by deselecting, so the flag is checked as well: after selecting
    // segment 2 and deselecting it, the index is still 2 but the answer is -1.
    return valid(m_lastSelected) && m_segments[m_lastSelected].selected ? m_lastSelected : -1;
}

void SegmentedControl::setSelectedSegment(int segment) {
    // In SelectAny the segment is added to the selection and the others stay as they are. In the
    // other modes it replaces the selection, and -1 clears it.
    if (m_trackingMode == TrackingMode::SelectAny) {
        setSelected(true, segment);
        return;
    }
    for (int i = 0; i < m_segments.size(); ++i)
        setSelected(i == segment, i);
}

bool SegmentedControl::isSelectedForSegment(int segment) const {
    return valid(segment) && m_segments[segment].selected;
}

void SegmentedControl::setSelected(bool selected, int segment) {
    if (!valid(segment))
        return;
    // Selecting in SelectOne first clears the others, so direct callers of setSelected also end up
    // with one selected segment. Deselecting touches just the given one and may leave none.
    if (selected && m_trackingMode == TrackingMode::SelectOne) {
        for (int i = 0; i < m_segments.size(); ++i) {
            if (i != segment && m_segments[i].selected) {
                m_segments[i].selected = false;
                refresh(i);
            }
        }
    }
    m_segments[segment].selected = selected;
    if (selected)
        m_lastSelected = segment;
    refresh(segment);
}

// The first match wins. Tags start at 0, so looking for 0 finds the first segment that was never
// given a tag.
bool SegmentedControl::selectSegmentWithTag(int tag) {
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].tag == tag) {
            setSelectedSegment(i);
            return true;
        }
    }
    return false;
}

int SegmentedControl::selectedTag() const {
    const int segment = selectedSegment();
    return segment >= 0 ? m_segments[segment].tag : -1;
}

void SegmentedControl::clickSegment(int segment) {
    // The enabled checks matter for calls from code, which bypass the button's own refusal of
    // clicks while disabled.
    if (!valid(segment) || !isEnabled() || !m_segments[segment].button->isEnabled())
        return;
    switch (m_trackingMode) {
    case TrackingMode::SelectOne:
        // Clicking a checkable button has already toggled it, so a click on the selected segment
        // unchecks it; the refresh done by setSelected checks it again.
        setSelectedSegment(segment);
        break;
    case TrackingMode::SelectAny:
        setSelected(!m_segments[segment].selected, segment);
        break;
    case TrackingMode::Momentary:
        m_lastSelected = segment; // reads as selected while the action runs
        m_segments[segment].selected = true;
        break;
    }
    // The action may delete the control or reduce its segments, so both are checked again before
    // the momentary flag is cleared.
    const QPointer<SegmentedControl> self(this);
    m_control.send(this);
    if (self && m_trackingMode == TrackingMode::Momentary && valid(segment))
        m_segments[segment].selected = false;
}

void SegmentedControl::refresh(int segment) {
    Segment& s = m_segments[segment];
    // Qt takes a single ampersand as a mnemonic mark, so "R&D" is passed as "R&&D" to show as
    // written.
    s.button->setText(QString(s.label).replace(QLatin1Char('&'), QLatin1String("&&")));
    s.button->setIcon(s.image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(s.image)));
    s.button->setToolButtonStyle(s.image.isNull()    ? Qt::ToolButtonTextOnly
                                 : s.label.isEmpty() ? Qt::ToolButtonIconOnly
                                                     : Qt::ToolButtonTextBesideIcon);
    // Checkable has to be set before checked, because Qt ignores setChecked on a button that is
    // not checkable.
    s.button->setCheckable(m_trackingMode != TrackingMode::Momentary);
    s.button->setChecked(s.selected);
    const bool fills = s.width == 0 && m_distribution == Distribution::FillEqually;
    if (s.width > 0)
        s.button->setFixedWidth(s.width);
    else {
        // Lifts the limits an earlier setFixedWidth left behind, so that a segment set back to
        // width 0 can resize again.
        s.button->setMinimumWidth(0);
        s.button->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Ignored hints with equal stretch give every filling segment the same share.
    s.button->setSizePolicy(fills ? QSizePolicy::Ignored : QSizePolicy::Preferred, s.button->sizePolicy().verticalPolicy());
    // The layout holds only the segment buttons in order, so the segment number is also the layout
    // index.
    static_cast<QHBoxLayout*>(layout())->setStretch(segment, fills ? 1 : 0);
}

} // namespace kit

#pragma once

#include "Platform/Kit/Box.h"

#include <QMargins>
#include <QRect>

// The box behind the sidebar's contents. It has no alignment insets: layouts place it by its frame, and it draws no
// border or title of its own, so the pane's background shows up to its edges.
class TLSidebarBackgroundBox : public kit::Box {
    Q_OBJECT
public:
    explicit TLSidebarBackgroundBox(QWidget* parent = nullptr);

    QMargins alignmentRectInsets() const { return {}; }
    QRect alignmentRectForFrame(const QRect& frame) const { return frame; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clearFrameMargins();
};

#pragma once

#include "App/Window/SidebarRoundedButtonCell.h"
#include "Platform/Kit/Button.h"

#include <QPointer>

namespace kit {
class Menu;
}

// A button drawn by a SidebarRoundedButtonCell. With a menu it is a pull-down: a click opens the menu below it.
class SidebarRoundedButton : public kit::Button {
    Q_OBJECT
public:
    explicit SidebarRoundedButton(unsigned long bezelStyle = SidebarRoundedButtonCell::SmallSquare,
                                  QWidget* parent = nullptr);

    unsigned long bezelStyle() const { return m_cell.bezelStyle(); }
    // Any style; the cell keeps the one it draws instead.
    void setBezelStyle(unsigned long style);
    SidebarRoundedButtonCell& cell() { return m_cell; }
    const SidebarRoundedButtonCell& cell() const { return m_cell; }
    kit::Menu* menu() const { return m_menu; }
    void setMenu(kit::Menu* menu); // does not take ownership

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The two small round styles have no alignment insets: their frame is their alignment rectangle. The other
    // styles have none on this desktop either.
    QMargins alignmentRectInsets() const { return {}; }
    QRect alignmentRectForFrame(const QRect& frame) const { return frame; }

    // The cell as it would draw now, its title, image and pressed state taken from the button.
    void syncCell();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyBezelStyle();

    SidebarRoundedButtonCell m_cell;
    QPointer<kit::Menu> m_menu;
};

#pragma once

#include "Platform/Kit/Window.h"

namespace kit {

// A utility window (an About box, a palette): no menu bar of its own, never the main window, left out of the Window
// menu, and centred on the screen the first time it shows.
class Panel : public Window {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    ~Panel() override;

    bool showsMainMenu() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
};

} // namespace kit

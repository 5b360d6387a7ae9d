#pragma once

#include <functional>

class QWidget;

// Runs view changes as one step: the window does not repaint until the block is done, so columns hidden or shown
// together appear at once. The outline view has no animations of its own; this is the one place they would go.
class TLAnimationController {
public:
    static TLAnimationController& shared();

    // Runs the block with the window's painting held (nested calls hold it once).
    void animate(QWidget* window, const std::function<void()>& block);
    bool isAnimating() const { return m_depth > 0; }

private:
    int m_depth = 0;
};

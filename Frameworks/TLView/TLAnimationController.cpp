/*
 * Holds a window's painting while a block of changes runs, and counts nested runs.
 */
#include "Frameworks/TLView/TLAnimationController.h"

#include <QPointer>
#include <QWidget>

TLAnimationController& TLAnimationController::shared() {
    static TLAnimationController controller;
    return controller;
}

void TLAnimationController::animate(QWidget* window, const std::function<void()>& block) {
    QPointer<QWidget> held = window && window->updatesEnabled() ? window : nullptr;
    if (held)
        held->setUpdatesEnabled(false);
    ++m_depth;
    // Ends the run even if the block throws; the guarded pointer covers a window deleted by the
    // block.
    struct End {
        TLAnimationController* controller;
        QPointer<QWidget>& held;
        ~End() {
            --controller->m_depth;
            if (held)
                held->setUpdatesEnabled(true);
        }
    } end{this, held};
    if (block)
        block();
}

/*
 * Keeps an ordered list of class names: adding ignores empty and already listed names, and
 * removing an unlisted one changes nothing.
 */
#include "Frameworks/VeskFoundation/VFController.h"

VFController& VFController::sharedController() {
    static VFController controller;
    return controller;
}

void VFController::addStatusObserver(const QString& className) {
    if (!className.isEmpty() && !m_statusObservers.contains(className))
        m_statusObservers.append(className);
}

void VFController::removeStatusObserver(const QString& className) {
    m_statusObservers.removeAll(className);
}

#pragma once

#include <QStringList>

// The program's shared controller. Classes that follow the program's status (idle, about to quit) register as
// status observers, by name, once each; the list keeps registration order. Main thread only.
class VFController {
public:
    static VFController& sharedController();

    void addStatusObserver(const QString& className);
    void removeStatusObserver(const QString& className);
    const QStringList& statusObservers() const { return m_statusObservers; }

private:
    QStringList m_statusObservers;
};

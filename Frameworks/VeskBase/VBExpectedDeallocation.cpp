/*
 * Keeps a list of weakly held objects and reports those that outlive a short delay. Both
 * registration overloads return early when checking is off, then pass through add, which starts
 * one timer per batch; the check takes the whole batch and lets the next registration start a new
 * one. A mutex guards the list and the scheduled flag together.
 */
#include "Frameworks/VeskBase/VBExpectedDeallocation.h"
#include "Frameworks/VeskBase/VBLogger.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Expectation {
    QPointer<QObject> object; // for QObjects
    std::weak_ptr<const void> shared;
    bool isQObject = false;
    QString description;

    // QPointer turns null when its QObject is destroyed, and a weak_ptr expires with its last
    // strong owner, so neither handle prolongs the life it watches.
    bool alive() const { return isQObject ? !object.isNull() : !shared.expired(); }
};

std::atomic<int>& enabledState() {
    // -1: not decided yet, read from the environment on first use.
    static std::atomic<int> state{-1};
    return state;
}

std::mutex& expectationsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Expectation>& expectations() {
    static std::vector<Expectation> list;
    return list;
}

bool& checkScheduled() {
    static bool scheduled = false;
    return scheduled;
}

void add(Expectation expectation) {
    bool schedule = false;
    {
        std::lock_guard lock(expectationsMutex());
        expectations().push_back(std::move(expectation));
        // Only the registration that finds the flag clear starts the timer; later ones join its
        // batch and may be checked less than five seconds after they were added.
        schedule = !checkScheduled();
        checkScheduled() = true;
    }
    // The objects are freed once the current event finishes; look a while later.
    if (schedule && QCoreApplication::instance())
        QTimer::singleShot(5000, QCoreApplication::instance(), [] { VBCheckExpectedDeallocations(); });
}

} // namespace

bool VBExpectedDeallocationCheckEnabled() {
    int state = enabledState().load();
    if (state < 0) {
        // An unset or non-numeric variable reads as 0, which leaves checking off.
        state = qEnvironmentVariableIntValue("TANDREL_EXPECT_DEALLOCATION") == 1 ? 1 : 0;
        enabledState().store(state);
    }
    return state == 1;
}

void VBSetExpectedDeallocationCheckEnabled(bool enabled) {
    enabledState().store(enabled ? 1 : 0);
}

void VBExpectDeallocation(QObject* object) {
    if (!object || !VBExpectedDeallocationCheckEnabled())
        return;
    QString description = QString::fromUtf8(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        description += QStringLiteral(" \"%1\"").arg(object->objectName());
    add({object, {}, true, description});
}

void VBExpectDeallocation(const std::weak_ptr<const void>& object, const QString& description) {
    if (object.expired() || !VBExpectedDeallocationCheckEnabled())
        return;
    add({nullptr, object, false, description});
}

QStringList VBCheckExpectedDeallocations() {
    std::vector<Expectation> pending;
    {
        std::lock_guard lock(expectationsMutex());
        // Swapping empties the list under the lock, so the liveness tests and logging run without
        // it, and each registration is reported at most once.
        pending.swap(expectations());
        checkScheduled() = false;
    }
    QStringList alive;
    for (const auto& expectation : pending)
        if (expectation.alive())
            alive.append(expectation.description);
    for (const auto& description : alive)
        qCWarning(lcVeskBase).noquote() << "Expected to be deallocated, but still alive:" << description;
    return alive;
}

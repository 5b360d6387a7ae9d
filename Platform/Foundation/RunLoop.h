#pragma once

#include "Platform/Foundation/Clock.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace kit {

// Modes of the main run loop. Default-mode work (performs, timers unless made for more modes, idle
// notifications) waits while a menu is tracked or a modal session runs; main-queue blocks and
// synchronous hops run in every mode.
enum class RunLoopMode : unsigned { Default = 0x1, Tracking = 0x2, Modal = 0x4 };
Q_DECLARE_FLAGS(RunLoopModes, RunLoopMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(RunLoopModes)
inline constexpr RunLoopModes CommonModes = RunLoopModes::fromInt(0x1 | 0x2 | 0x4); // every mode

enum class MainQueuePriority { Normal, VeryLow };

// The receiver of a delayed perform, held weakly: a perform whose target is gone is dropped.
// From a shared_ptr/weak_ptr (alive while an owner remains), a QObject (alive until destroyed), or
// unowned(p) for an object whose owner cancels its performs before destroying it.
class WeakTarget {
public:
    template <class T>
    WeakTarget(const std::shared_ptr<T>& object) // NOLINT(google-explicit-constructor)
        : m_identity(object.get())
        , m_weak(std::weak_ptr<const void>(object))
        , m_kind(Kind::Shared) {}
    template <class T>
    WeakTarget(const std::weak_ptr<T>& object) // NOLINT(google-explicit-constructor)
        : m_identity(object.lock().get())
        , m_weak(std::weak_ptr<const void>(object))
        , m_kind(Kind::Shared) {}
    WeakTarget(const QObject* object) // NOLINT(google-explicit-constructor)
        : m_identity(object)
        , m_qobject(const_cast<QObject*>(object))
        , m_kind(Kind::QObject) {}
    static WeakTarget unowned(const void* object) { return WeakTarget(object); }

    const void* identity() const { return m_identity; }
    bool isAlive() const;

private:
    explicit WeakTarget(const void* identity)
        : m_identity(identity)
        , m_kind(Kind::Unowned) {}
    enum class Kind { Shared, QObject, Unowned };
    const void* m_identity = nullptr;
    std::weak_ptr<const void> m_weak;
    QPointer<QObject> m_qobject;
    Kind m_kind;
};

class RunLoopPrivate;

// The main thread's run loop on Qt's event loop: delayed and zero-delay performs, timers (see Timer),
// the main queue, synchronous hops, modes, the end-of-event hook and idle points.
// Everything is main thread only except runOnMainAsync/runOnMainSync.
class RunLoop {
public:
    static RunLoop& main();

    // --- Modes ---
    RunLoopMode currentMode() const;

    // --- Performs (T3, T4) ---
    using PerformAction = std::function<void(const QVariant& argument)>;
    // Runs action(argument) after the delay, or on a later turn when the delay is 0 (never inside this
    // call), while the target is alive. Equal due times run in scheduling order.
    void performAfterDelay(const WeakTarget& target, const QString& key, const QVariant& argument, Interval delay,
                           PerformAction action, RunLoopModes modes = RunLoopMode::Default);
    // Cancels the target's pending performs of that key whose argument equals `argument`
    // (a null argument matches only requests made with a null argument).
    void cancelPerforms(const void* target, const QString& key, const QVariant& argument);
    void cancelPerforms(const void* target);

    // --- Scheduled work on the clock (timers, performs) ---
    // Runs fn once at dueMs (clock time) in one of the modes; returns an id for cancel().
    quint64 schedule(qint64 dueMs, RunLoopModes modes, std::function<void()> fn);
    void cancel(quint64 id);
    // Fires the earliest due entry runnable in the current mode, as an event of its own; the wake-up
    // timer calls it. Returns false when nothing was due.
    bool fireNextDueEntry();
    // ManualClock::advance: fires entries due up to targetMs in order, moving the manual clock to each
    // due time, then to targetMs.
    void advanceManualClockTo(qint64 targetMs);
    // Clock::setCurrent: re-arms the wake-up timer for the new clock.
    void clockDidChange();

    // --- Main queue (T5, T6); any thread ---
    static void runOnMainAsync(std::function<void()> block, MainQueuePriority priority = MainQueuePriority::Normal);
    // Inline on main; from another thread, enqueues and waits until done (served in every mode,
    // nested loops included, and while main is parked).
    static void runOnMainSync(const std::function<void()>& block);
    static bool isMainThread();
    // Main thread: runs the synchronous hops waiting now (for main-thread waits that must not deadlock).
    void runPendingSynchronousHops();

    // --- End of event (T1) ---
    // Phases of the end-of-event hook, in the order they run.
    enum class EndOfEventPhase { QueuedWork, AsapNotifications, CloseUndoGroups, DisplayPreparation, WindowUpdate };
    // A permanent hook of a phase; returns an id for removeEndOfEventObserver. The hook gets the dispatch
    // depth that is ending (0 when called outside any dispatch, as tests do).
    quint64 addEndOfEventObserver(EndOfEventPhase phase, std::function<void(int endingDepth)> observer);
    void removeEndOfEventObserver(quint64 id);
    // One-shot work run at the end of the current event (queueSelector). With a non-empty onceKey,
    // a second request with the same key before that end of event is dropped (queueSelectorOnce).
    void enqueueEndOfEventWork(std::function<void()> work, const QString& onceKey = {});
    // The hook itself: the application object calls it after each top-level dispatch (through
    // EventDispatchScope); tests call it directly.
    void endOfEvent();
    // Number of top-level dispatches running: one per event-loop level. Undo groups opened by an event
    // record it.
    int dispatchDepth() const;

    // --- Idle points (N4) ---
    // hasWork tells whether run has something to do now (so the loop is woken for it); observers check
    // the current mode themselves.
    quint64 addIdleObserver(std::function<bool()> hasWork, std::function<void()> run);
    void removeIdleObserver(quint64 id);
    // The main loop has no pending event and no due work: runs the idle observers. Reached through a
    // posted call when Qt's dispatcher is about to block and an observer has work; tests call it directly.
    void idlePoint();
    // Counts the times the loop has really waited; idle work queued during an idle delivery waits for it.
    quint64 waitCount() const;
    void noteLoopWaited();

    // --- Parking (T7) ---
    // Runs work on a new thread while main is parked: main handles nothing but synchronous hops until
    // the work calls unblock() or returns. Then this returns; the work may still be running.
    class Park {
    public:
        virtual ~Park() = default;
        virtual void unblock() = 0; // idempotent
    };
    void parkMainWhile(std::function<void(Park& park)> work);

    // Test support: drops every pending perform, timer entry, queued work and mode (between tests).
    void resetForTesting();

    ~RunLoop();

private:
    RunLoop();
    friend class RunLoopModeScope;
    friend class EventDispatchScope;
    friend class NestedLoopScope;
    friend class RunLoopPrivate;
    std::unique_ptr<RunLoopPrivate> d;
};

// A mode for a scope: menu tracking, drags and live resizing push Tracking, modal sessions Modal.
// Leaving the scope lets waiting default-mode work run on a later turn.
class RunLoopModeScope {
public:
    explicit RunLoopModeScope(RunLoopMode mode);
    ~RunLoopModeScope();
    RunLoopModeScope(const RunLoopModeScope&) = delete;
    RunLoopModeScope& operator=(const RunLoopModeScope&) = delete;
};

// Wraps the delivery of one event in the application object's notify(). Only the outermost scope of an
// event-loop level counts; when it ends, the end-of-event hook runs for that depth.
class EventDispatchScope {
public:
    EventDispatchScope();
    ~EventDispatchScope();
    EventDispatchScope(const EventDispatchScope&) = delete;
    EventDispatchScope& operator=(const EventDispatchScope&) = delete;

private:
    bool m_topLevel = false;
};

// Wraps a nested event loop (a modal run): events dispatched inside are top-level at a deeper level,
// so their ends do not close undo groups opened outside. Also sets the loop's mode for the scope.
class NestedLoopScope {
public:
    explicit NestedLoopScope(RunLoopMode mode = RunLoopMode::Modal);
    ~NestedLoopScope();
    NestedLoopScope(const NestedLoopScope&) = delete;
    NestedLoopScope& operator=(const NestedLoopScope&) = delete;

private:
    RunLoopModeScope m_mode;
};

// Shorthands on the main run loop.
inline void performAfterDelay(const WeakTarget& target, const QString& key, const QVariant& argument, Interval delay,
                              RunLoop::PerformAction action, RunLoopModes modes = RunLoopMode::Default) {
    RunLoop::main().performAfterDelay(target, key, argument, delay, std::move(action), modes);
}
inline void cancelPerforms(const void* target, const QString& key, const QVariant& argument) {
    RunLoop::main().cancelPerforms(target, key, argument);
}
inline void cancelPerforms(const void* target) {
    RunLoop::main().cancelPerforms(target);
}
inline void runOnMainAsync(std::function<void()> block, MainQueuePriority priority = MainQueuePriority::Normal) {
    RunLoop::runOnMainAsync(std::move(block), priority);
}
inline void runOnMainSync(const std::function<void()>& block) {
    RunLoop::runOnMainSync(block);
}
inline bool isMainThread() {
    return RunLoop::isMainThread();
}
inline void endOfEvent() {
    RunLoop::main().endOfEvent();
}

} // namespace kit

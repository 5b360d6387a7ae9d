/*
 * Runs timed work, cross-thread blocks, end-of-event hooks and idle callbacks on the main thread,
 * on top of Qt's event loop. Timed entries sit in a map sorted by due time, and one single-shot
 * timer is aimed by rearm() at the earliest entry the current mode allows. Other threads hand over
 * blocks through queues guarded by queueMutex and a call posted to the context object. The
 * outermost EventDispatchScope of a loop level ends by calling endOfEvent(), which empties the
 * one-shot work and then runs the phase observers. The remaining state has no lock and belongs to
 * the main thread.
 */
#include "Platform/Foundation/RunLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace kit {

bool WeakTarget::isAlive() const {
    switch (m_kind) {
    case Kind::Shared:
        return !m_weak.expired();
    case Kind::QObject:
        return !m_qobject.isNull();
    case Kind::Unowned:
        // Nothing is tracked for an unowned pointer, so its owner must cancel the performs before
        // destroying the object.
        return true;
    }
    return false;
}

namespace {

QThread* mainThread() {
    auto* app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

// One blocking call from another thread. The caller and the main thread share it through a
// shared_ptr, and `finished` is guarded by the hop's own mutex, not by queueMutex.
struct SyncHop {
    std::function<void()> block;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

} // namespace

// The posted calls and the wake-up timer live on this object, in the main thread.
class RunLoopPrivate {
public:
    struct Entry {
        RunLoopModes modes;
        std::function<void()> fn;
    };
    using Key = std::pair<qint64, quint64>; // due time, sequence

    struct Perform {
        WeakTarget target;
        QString key;
        QVariant argument;
    };

    struct PhaseObserver {
        quint64 id;
        RunLoop::EndOfEventPhase phase;
        std::function<void(int)> fn;
    };
    struct IdleObserver {
        quint64 id;
        std::function<bool()> hasWork;
        std::function<void()> run;
    };

    QObject context;
    QTimer* wakeTimer = nullptr;

    quint64 nextId = 1;
    std::map<Key, Entry> entries;
    // Supplies the due time that cancel() needs to rebuild an entry's map key from its id alone.
    // It must change together with `entries`.
    std::unordered_map<quint64, qint64> dueById;
    // Holds what cancelPerforms() compares. Plain schedule() entries have no record here.
    std::unordered_map<quint64, Perform> performs; // by entry id

    std::vector<RunLoopMode> modeStack;
    int loopLevel = 0;
    std::vector<bool> dispatching; // per loop level: a top-level dispatch is running
    int dispatchDepth = 0;

    std::vector<PhaseObserver> phaseObservers;
    std::vector<std::function<void()>> endOfEventWork;
    QSet<QString> endOfEventOnceKeys;

    std::vector<IdleObserver> idleObservers;
    quint64 waitCount = 0;
    bool idleCallPosted = false;
    // Set when the dispatcher is about to block with no idle work pending. The next awake signal
    // turns it into one counted wait, so wake-ups without such a block are not counted.
    bool blockingUnwoken = false;
    bool dispatcherConnected = false;

    // Main queue, any thread.
    std::mutex queueMutex;
    std::deque<std::function<void()>> normalQueue;
    std::deque<std::function<void()>> lowQueue;
    std::deque<std::shared_ptr<SyncHop>> syncHops;
    // Waited on with queueMutex and signalled both by a new synchronous hop and by unblock(), so a
    // parked main thread needs one wait for the two.
    std::condition_variable parkWake;
    int parkDepth = 0;

    RunLoopMode currentMode() const { return modeStack.empty() ? RunLoopMode::Default : modeStack.back(); }

    // The map is sorted by due time, then id, so the first entry whose modes match is the
    // earliest. With a Default entry due at 100 and a CommonModes entry due at 200, Tracking mode
    // skips the first and gets the second.
    std::map<Key, Entry>::iterator earliestRunnable() {
        const RunLoopMode mode = currentMode();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->second.modes.testFlag(mode))
                return it;
        }
        return entries.end();
    }

    // Off the main thread this does nothing, because the timer is a child of `context` and has to
    // be created in that object's thread.
    void ensureMainObjects() {
        if (wakeTimer || !RunLoop::isMainThread())
            return;
        wakeTimer = new QTimer(&context);
        wakeTimer->setSingleShot(true);
        wakeTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(wakeTimer, &QTimer::timeout, &context, [] {
            // One entry is fired per timeout. If more are due, rearm() starts the timer with 0 and
            // they follow on later turns, each as its own event.
            RunLoop::main().fireNextDueEntry();
            RunLoop::main().d->rearm();
        });
        connectDispatcher();
    }

    void connectDispatcher() {
        if (dispatcherConnected)
            return;
        auto* dispatcher = QAbstractEventDispatcher::instance(mainThread());
        if (!dispatcher)
            return;
        dispatcherConnected = true;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context, [this] { aboutToBlock(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &context, [this] {
            if (blockingUnwoken) {
                blockingUnwoken = false;
                ++waitCount;
            }
        });
    }

    bool idleWorkPending() const {
        for (const auto& observer : idleObservers) {
            if (observer.hasWork())
                return true;
        }
        return false;
    }

    void aboutToBlock() {
        if (idleCallPosted)
            return;
        if (idleWorkPending()) {
            // Keeps a single idle call outstanding, however often the dispatcher comes close to
            // blocking before it is delivered.
            idleCallPosted = true;
            QMetaObject::invokeMethod(
                &context,
                [this] {
                    // Cleared before the observers run, so an event loop nested inside one of them
                    // can post another idle call.
                    idleCallPosted = false;
                    RunLoop::main().idlePoint();
                },
                Qt::QueuedConnection);
        } else {
            blockingUnwoken = true;
        }
    }

    void rearm() {
        ensureMainObjects();
        if (!wakeTimer)
            return;
        auto it = earliestRunnable();
        if (it == entries.end()) {
            wakeTimer->stop();
            return;
        }
        const Clock& clock = Clock::current();
        // Already due gives zero or less: due 900 at time 1000 is -100, and the timer starts with
        // 0.
        const qint64 wait = it->first.first - clock.nowMs();
        if (wait <= 0)
            wakeTimer->start(0);
        else if (clock.isManual())
            wakeTimer->stop();
        else
            wakeTimer->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
    }

    // Runs one entry as an event of its own.
    void fire(std::map<Key, Entry>::iterator it) {
        const quint64 id = it->first.second;
        // The function is moved out and the entry erased before the call, so the function may
        // schedule or cancel freely. Cancelling its own id then finds nothing.
        std::function<void()> fn = std::move(it->second.fn);
        entries.erase(it);
        dueById.erase(id);
        EventDispatchScope scope;
        fn();
    }

    // Takes one block per posted call, normal ones first, whichever block the call was posted for.
    // If a VeryLow block and then a Normal one are queued, the first call runs the Normal block
    // and the second the VeryLow one. An empty queue is harmless.
    void drainAsyncOne() {
        std::function<void()> block;
        {
            std::lock_guard lock(queueMutex);
            if (!normalQueue.empty()) {
                block = std::move(normalQueue.front());
                normalQueue.pop_front();
            } else if (!lowQueue.empty()) {
                block = std::move(lowQueue.front());
                lowQueue.pop_front();
            }
        }
        // Runs after the lock is released, because a block may call runOnMainAsync(), which takes
        // the same non-recursive mutex.
        if (block) {
            EventDispatchScope scope;
            block();
        }
    }

    // Serves hops in arrival order until the queue is empty, including those added meanwhile. A
    // posted call may find its hop already served by a parked main thread or
    // runPendingSynchronousHops(), and then just returns.
    void runSyncHops() {
        for (;;) {
            std::shared_ptr<SyncHop> hop;
            {
                std::lock_guard lock(queueMutex);
                if (syncHops.empty())
                    return;
                hop = syncHops.front();
                syncHops.pop_front();
            }
            hop->block();
            {
                std::lock_guard lock(hop->mutex);
                hop->finished = true;
            }
            // The waiting thread may already have seen `finished` and dropped its reference; the
            // local shared_ptr keeps the condition variable alive for this call.
            hop->done.notify_all();
        }
    }
};

RunLoop::RunLoop()
    : d(std::make_unique<RunLoopPrivate>()) {
    // The first use may come from another thread. Posted calls run in the thread `context` lives
    // in, so it is moved to the main one.
    if (QThread* thread = mainThread(); thread && thread != QThread::currentThread())
        d->context.moveToThread(thread);
}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop; // outlives every static that may schedule while exiting
    return *loop;
}

bool RunLoop::isMainThread() {
    QThread* thread = mainThread();
    // Before the application object exists, every thread counts as main, so runOnMainSync() runs
    // its block inline.
    return !thread || thread == QThread::currentThread();
}

RunLoopMode RunLoop::currentMode() const {
    return d->currentMode();
}

// --- Scheduling ---

quint64 RunLoop::schedule(qint64 dueMs, RunLoopModes modes, std::function<void()> fn) {
    Q_ASSERT(isMainThread());
    // Timed entries and observers draw ids from the same counter. It also breaks ties: (500, 3)
    // sorts before (500, 7), which keeps equal due times in scheduling order.
    const quint64 id = d->nextId++;
    d->entries.emplace(RunLoopPrivate::Key{dueMs, id}, RunLoopPrivate::Entry{modes, std::move(fn)});
    d->dueById.emplace(id, dueMs);
    d->rearm();
    return id;
}

void RunLoop::cancel(quint64 id) {
    auto found = d->dueById.find(id);
    // An id that has fired, was cancelled or was never issued is ignored.
    if (found == d->dueById.end())
        return;
    d->entries.erase(RunLoopPrivate::Key{found->second, id});
    d->dueById.erase(found);
    d->performs.erase(id);
    d->rearm();
}

bool RunLoop::fireNextDueEntry() {
    auto it = d->earliestRunnable();
    if (it == d->entries.end() || it->first.first > Clock::current().nowMs())
        return false;
    d->fire(it);
    return true;
}

void RunLoop::advanceManualClockTo(qint64 targetMs) {
    auto* manual = dynamic_cast<ManualClock*>(&Clock::current());
    if (!manual)
        return;
    for (;;) {
        // Looked up afresh on each pass, since the function just fired may have added, cancelled
        // or changed the mode of what comes next.
        auto it = d->earliestRunnable();
        if (it == d->entries.end() || it->first.first > targetMs)
            break;
        // An overdue entry must not turn the clock back. From 100 to a target of 200, entries due
        // at 80 and 150 run with the clock at 100 and 150, and it then ends at 200.
        manual->setNowMs(qMax(manual->nowMs(), it->first.first));
        d->fire(it);
    }
    manual->setNowMs(targetMs);
    d->rearm();
}

void RunLoop::clockDidChange() {
    d->rearm();
}

// --- Performs ---

void RunLoop::performAfterDelay(const WeakTarget& target, const QString& key, const QVariant& argument, Interval delay,
                                PerformAction action, RunLoopModes modes) {
    // Converts seconds to whole milliseconds: 0.25 gives 250, 0.0004 rounds to 0, and a negative
    // delay becomes 0.
    const qint64 delayMs = qMax<qint64>(0, std::llround(delay.count() * 1000.0));
    // The closure needs its own id before schedule() returns it. Nothing may take an id from the
    // counter between this line and that call.
    const quint64 id = d->nextId; // schedule() hands out this id
    schedule(Clock::current().nowMs() + delayMs, modes, [this, id, action = std::move(action)] {
        auto found = d->performs.find(id);
        if (found == d->performs.end())
            return;
        // Copied and erased before the action runs, so a cancelPerforms() or a new perform made
        // inside the action does not touch the one in progress.
        const RunLoopPrivate::Perform perform = found->second;
        d->performs.erase(found);
        if (perform.target.isAlive())
            action(perform.argument);
    });
    // Adding the record after schedule() is in time, because schedule() only arms the timer and
    // never runs the closure itself.
    d->performs.emplace(id, RunLoopPrivate::Perform{target, key, argument});
}

void RunLoop::cancelPerforms(const void* target, const QString& key, const QVariant& argument) {
    // Ids are collected first because cancel() erases from `performs`, which would invalidate the
    // iterator of the loop. The target is compared by address and not dereferenced.
    std::vector<quint64> matching;
    for (const auto& [id, perform] : d->performs) {
        if (perform.target.identity() == target && perform.key == key && perform.argument == argument)
            matching.push_back(id);
    }
    for (quint64 id : matching)
        cancel(id);
}

void RunLoop::cancelPerforms(const void* target) {
    std::vector<quint64> matching;
    for (const auto& [id, perform] : d->performs) {
        if (perform.target.identity() == target)
            matching.push_back(id);
    }
    for (quint64 id : matching)
        cancel(id);
}

// --- Main queue ---

void RunLoop::runOnMainAsync(std::function<void()> block, MainQueuePriority priority) {
    RunLoop& loop = main();
    {
        std::lock_guard lock(loop.d->queueMutex);
        (priority == MainQueuePriority::VeryLow ? loop.d->lowQueue : loop.d->normalQueue).push_back(std::move(block));
    }
    // Posted after the push, so the call cannot run before its block is in the queue.
    QMetaObject::invokeMethod(
        &loop.d->context, [] { main().d->drainAsyncOne(); }, Qt::QueuedConnection);
}

void RunLoop::runOnMainSync(const std::function<void()>& block) {
    if (isMainThread()) {
        block();
        return;
    }
    RunLoop& loop = main();
    auto hop = std::make_shared<SyncHop>();
    hop->block = block;
    {
        std::lock_guard lock(loop.d->queueMutex);
        loop.d->syncHops.push_back(hop);
    }
    // A parked main thread handles no posted events and needs this signal; otherwise the posted
    // call below serves the hop. Whichever comes first runs it, once.
    loop.d->parkWake.notify_all();
    QMetaObject::invokeMethod(
        &loop.d->context, [] { main().d->runSyncHops(); }, Qt::QueuedConnection);
    std::unique_lock lock(hop->mutex);
    // The predicate covers a hop that finished before this wait began.
    hop->done.wait(lock, [&] { return hop->finished; });
}

void RunLoop::runPendingSynchronousHops() {
    Q_ASSERT(isMainThread());
    d->runSyncHops();
}

// --- End of event ---

quint64 RunLoop::addEndOfEventObserver(EndOfEventPhase phase, std::function<void(int)> observer) {
    const quint64 id = d->nextId++;
    d->phaseObservers.push_back({id, phase, std::move(observer)});
    return id;
}

// Removal does not alter the copy a running phase works from, so an observer removed during its
// own phase may still be called in it.
void RunLoop::removeEndOfEventObserver(quint64 id) {
    std::erase_if(d->phaseObservers, [id](const auto& observer) { return observer.id == id; });
}

void RunLoop::enqueueEndOfEventWork(std::function<void()> work, const QString& onceKey) {
    Q_ASSERT(isMainThread());
    if (!onceKey.isEmpty()) {
        if (d->endOfEventOnceKeys.contains(onceKey))
            return;
        d->endOfEventOnceKeys.insert(onceKey);
    }
    d->endOfEventWork.push_back(std::move(work));
}

void RunLoop::endOfEvent() {
    // Still includes the dispatch that is ending, as ~EventDispatchScope() lowers the count after
    // this returns.
    const int depth = d->dispatchDepth;
    auto runPhase = [&](EndOfEventPhase phase) {
        // Observers added meanwhile wait for the next end of event.
        const auto observers = d->phaseObservers;
        for (const auto& observer : observers) {
            if (observer.phase == phase)
                observer.fn(depth);
        }
    };
    // Queued work may queue more; all of it runs before the groups close.
    while (!d->endOfEventWork.empty()) {
        auto work = std::move(d->endOfEventWork);
        d->endOfEventWork.clear();
        // Keys are released before the batch runs, so work may queue itself again under the same
        // key. It then runs in the next pass of this loop.
        d->endOfEventOnceKeys.clear();
        for (auto& fn : work)
            fn();
    }
    runPhase(EndOfEventPhase::QueuedWork);
    runPhase(EndOfEventPhase::AsapNotifications);
    runPhase(EndOfEventPhase::CloseUndoGroups);
    runPhase(EndOfEventPhase::DisplayPreparation);
    runPhase(EndOfEventPhase::WindowUpdate);
}

int RunLoop::dispatchDepth() const {
    return d->dispatchDepth;
}

// --- Idle ---

quint64 RunLoop::addIdleObserver(std::function<bool()> hasWork, std::function<void()> run) {
    d->ensureMainObjects();
    const quint64 id = d->nextId++;
    d->idleObservers.push_back({id, std::move(hasWork), std::move(run)});
    return id;
}

void RunLoop::removeIdleObserver(quint64 id) {
    std::erase_if(d->idleObservers, [id](const auto& observer) { return observer.id == id; });
}

void RunLoop::idlePoint() {
    // Works on a copy, since an observer may add or remove observers while it runs.
    const auto observers = d->idleObservers;
    for (const auto& observer : observers) {
        // When no dispatch is already running at this level, each observer gets its own end of
        // event.
        EventDispatchScope scope;
        observer.run();
    }
}

quint64 RunLoop::waitCount() const {
    return d->waitCount;
}

void RunLoop::noteLoopWaited() {
    ++d->waitCount;
}

// --- Parking ---

namespace {

// Borrows the run loop's queueMutex and parkWake, so `released` is guarded by the same mutex as
// the hop queue. The pointers stay valid because the run loop is never destroyed.
struct ParkState : RunLoop::Park {
    std::mutex* mutex = nullptr;
    std::condition_variable* wake = nullptr;
    bool released = false;

    void unblock() override {
        {
            std::lock_guard lock(*mutex);
            released = true;
        }
        wake->notify_all();
    }
};

} // namespace

void RunLoop::parkMainWhile(std::function<void(Park& park)> work) {
    Q_ASSERT(isMainThread());
    auto state = std::make_shared<ParkState>();
    state->mutex = &d->queueMutex;
    state->wake = &d->parkWake;
    ++d->parkDepth;
    std::thread worker([state, work = std::move(work)] {
        work(*state);
        state->unblock();
    });
    worker.detach(); // the state is shared; the thread ends on its own after unblocking
    std::unique_lock lock(d->queueMutex);
    for (;;) {
        // Checking the state before sleeping catches a worker that unblocked before this thread
        // took the lock.
        d->parkWake.wait(lock, [&] { return state->released || !d->syncHops.empty(); });
        if (!d->syncHops.empty()) {
            // runSyncHops() locks queueMutex itself, and the blocks it runs may need it too, so it
            // must be free here.
            lock.unlock();
            d->runSyncHops();
            lock.lock();
            continue;
        }
        // Tested after the hops, so those queued by the time of release are served before
        // returning.
        if (state->released)
            break;
    }
    --d->parkDepth;
}

// --- Test support ---

void RunLoop::resetForTesting() {
    d->entries.clear();
    d->dueById.clear();
    d->performs.clear();
    d->modeStack.clear();
    d->endOfEventWork.clear();
    d->endOfEventOnceKeys.clear();
    {
        std::lock_guard lock(d->queueMutex);
        d->normalQueue.clear();
        d->lowQueue.clear();
    }
    d->rearm();
}

// --- Scopes ---

RunLoopModeScope::RunLoopModeScope(RunLoopMode mode) {
    Q_ASSERT(RunLoop::isMainThread());
    RunLoop::main().d->modeStack.push_back(mode);
    // The earliest runnable entry depends on the mode, so the timer must be aimed again on
    // entering and on leaving a scope.
    RunLoop::main().d->rearm();
}

RunLoopModeScope::~RunLoopModeScope() {
    auto& d = RunLoop::main().d;
    // resetForTesting() may have emptied the stack while this scope was open.
    if (!d->modeStack.empty())
        d->modeStack.pop_back();
    d->rearm();
}

EventDispatchScope::EventDispatchScope() {
    auto& d = RunLoop::main().d;
    const auto level = std::size_t(d->loopLevel);
    if (d->dispatching.size() <= level)
        d->dispatching.resize(level + 1, false);
    // At level 0 the first scope raises the depth to 1, and a scope inside it changes nothing.
    // Within a NestedLoopScope the level is 1, so the next scope is top-level again and the depth
    // becomes 2.
    if (!d->dispatching[level]) {
        d->dispatching[level] = true;
        ++d->dispatchDepth;
        m_topLevel = true;
    }
}

EventDispatchScope::~EventDispatchScope() {
    if (!m_topLevel)
        return;
    auto& d = RunLoop::main().d;
    // Runs while the level is still marked as dispatching, so scopes opened by the hooks are not
    // top-level and do not start another end of event.
    RunLoop::main().endOfEvent();
    // Uses the current level, so a NestedLoopScope opened within this dispatch must have ended by
    // now.
    d->dispatching[std::size_t(d->loopLevel)] = false;
    --d->dispatchDepth;
}

NestedLoopScope::NestedLoopScope(RunLoopMode mode)
    : m_mode(mode) {
    ++RunLoop::main().d->loopLevel;
}

// The level drops first; then the m_mode member is destroyed, which restores the outer mode and
// re-arms the timer.
NestedLoopScope::~NestedLoopScope() {
    --RunLoop::main().d->loopLevel;
}

} // namespace kit

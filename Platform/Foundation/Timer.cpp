#include "Platform/Foundation/Timer.h"

#include <cmath>

namespace kit {

namespace {

qint64 toMs(Interval interval) {
    return qMax<qint64>(0, std::llround(interval.count() * 1000.0));
}

} // namespace

Timer::Timer(Interval interval, bool repeats, Callback callback, RunLoopModes modes)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_callback(std::move(callback))
    , m_modes(modes) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(Interval interval, bool repeats, Callback callback, RunLoopModes modes) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(callback), modes));
    timer->arm(Clock::current().nowMs() + toMs(interval));
    return timer;
}

void Timer::arm(qint64 dueMs) {
    m_dueMs = dueMs;
    // The entry keeps the timer alive while it is scheduled.
    m_entry = RunLoop::main().schedule(dueMs, m_modes, [self = shared_from_this()] { self->tick(); });
}

void Timer::tick() {
    m_entry = 0;
    if (!m_valid)
        return;
    auto keepAlive = shared_from_this();
    if (m_repeats) {
        // A repeating timer of no interval would never let the loop go on.
        const qint64 period = qMax<qint64>(1, toMs(m_interval));
        const qint64 now = Clock::current().nowMs();
        qint64 next = m_dueMs + period;
        if (next <= now)
            next += ((now - next) / period + 1) * period;
        arm(next);
    } else {
        m_valid = false;
    }
    if (m_callback)
        m_callback(*this);
    if (!m_valid)
        m_callback = nullptr; // drops what the callback captured
}

void Timer::fire() {
    if (!m_valid)
        return;
    auto keepAlive = shared_from_this();
    if (!m_repeats) {
        invalidate();
        auto callback = std::move(m_callback);
        if (callback)
            callback(*this);
        return;
    }
    if (m_callback)
        m_callback(*this);
}

void Timer::invalidate() {
    if (!m_valid)
        return;
    m_valid = false;
    if (m_entry) {
        const quint64 entry = m_entry;
        m_entry = 0;
        RunLoop::main().cancel(entry); // may release the last reference held by the run loop
    }
}

} // namespace kit

#pragma once

#include <QtGlobal>

#include <chrono>
#include <memory>

namespace kit {

// Time intervals of the run loop: seconds, fractional allowed (`Interval(0.2)` or `200ms`).
using Interval = std::chrono::duration<double>;

// The run loop's source of time. The real clock is monotonic wall time; tests install a ManualClock
// so that delayed work fires only when the test advances time, and never sleeps.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds on a monotonic scale; only differences mean something.
    virtual qint64 nowMs() const = 0;
    // A manual clock never wakes the event loop for future work; its advance() fires it instead.
    virtual bool isManual() const { return false; }

    // The clock in use on the main run loop (real unless a test installed another).
    static Clock& current();
    // Installs a clock; nullptr restores the real one. Main thread only; pending work keeps its due times.
    static void setCurrent(std::shared_ptr<Clock> clock);
};

// A clock that moves only when told. advance() fires every due timer and perform in order of due time
// (then scheduling order), each with the clock set to its due time, so work scheduled by a firing
// callback within the advanced span fires too.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 startMs = 0)
        : m_now(startMs) {}

    qint64 nowMs() const override { return m_now; }
    bool isManual() const override { return true; }

    // Takes 200ms, 2s or Interval(0.2); rounded to whole milliseconds.
    void advance(Interval interval);

    // Used by the run loop while advancing; tests use advance().
    void setNowMs(qint64 now) { m_now = now; }

private:
    qint64 m_now;
};

// Installs a fresh ManualClock for a scope (a test fixture member), restoring the real clock after.
class ManualClockScope {
public:
    ManualClockScope();
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *m_clock; }
    void advance(Interval interval) { m_clock->advance(interval); }

private:
    std::shared_ptr<ManualClock> m_clock;
};

} // namespace kit

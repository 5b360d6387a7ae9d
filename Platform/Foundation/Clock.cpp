/*
 * Keeps one process-wide clock behind Clock::current() and moves a manual clock through the main
 * run loop. Installing a clock also notifies the run loop. advance() lets the loop step to the
 * target time before the clock itself settles there.
 */
#include "Platform/Foundation/Clock.h"

#include "Platform/Foundation/RunLoop.h"

#include <QElapsedTimer>

namespace kit {

namespace {

class RealClock : public Clock {
public:
    RealClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

std::shared_ptr<Clock>& installedClock() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

} // namespace

Clock& Clock::current() {
    static RealClock realClock;
    const auto& installed = installedClock();
    return installed ? *installed : static_cast<Clock&>(realClock);
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    installedClock() = std::move(clock);
    RunLoop::main().clockDidChange();
}

void ManualClock::advance(Interval interval) {
    // A negative interval counts as zero, so time never runs back; Interval(0.0016) becomes 2 ms.
    const qint64 target = m_now + qMax<qint64>(0, std::chrono::round<std::chrono::milliseconds>(interval).count());
    if (&Clock::current() == this)
        RunLoop::main().advanceManualClockTo(target);
    m_now = target;
}

ManualClockScope::ManualClockScope()
    : m_clock(std::make_shared<ManualClock>()) {
    Clock::setCurrent(m_clock);
}

ManualClockScope::~ManualClockScope() {
    // The run loop is reset while the manual clock is still installed.
    RunLoop::main().resetForTesting();
    Clock::setCurrent(nullptr);
}

} // namespace kit

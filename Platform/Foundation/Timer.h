#pragma once

#include "Platform/Foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace kit {

// A timer on the main run loop. The run loop keeps a valid timer alive (as the platform does), so a
// caller may drop its reference to a one-shot timer; invalidate() stops it for good. A repeating timer
// fires at start + n * interval, skipping ticks missed while it could not run.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer& timer)>;

    static std::shared_ptr<Timer> scheduled(Interval interval, bool repeats, Callback callback,
                                            RunLoopModes modes = RunLoopMode::Default);

    ~Timer();

    void invalidate();
    bool isValid() const { return m_valid; }
    bool repeats() const { return m_repeats; }
    Interval interval() const { return m_interval; }
    // Clock time (ms) of the next firing; meaningless once invalid.
    qint64 fireDateMs() const { return m_dueMs; }
    // Fires now; a one-shot timer becomes invalid, a repeating one keeps its schedule.
    void fire();

private:
    Timer(Interval interval, bool repeats, Callback callback, RunLoopModes modes);
    void arm(qint64 dueMs);
    void tick();

    Interval m_interval;
    bool m_repeats;
    Callback m_callback;
    RunLoopModes m_modes;
    bool m_valid = true;
    qint64 m_dueMs = 0;
    quint64 m_entry = 0;
};

} // namespace kit

#pragma once

#include "Platform/Foundation/RunLoop.h"

#include <QString>

#include <functional>

// Runs block after the delay on the main run loop (default mode); with 0, on a later turn after the current
// event, in scheduling order.
void VFAfterDelayPerformBlock(kit::Interval delay, std::function<void()> block);

// Runs block on the main thread and returns when it has run: inline on main, otherwise through a
// synchronous hop that main serves in every mode, in nested loops and while parked.
void VFMainThreadPerformBlockSynchronously(const std::function<void()>& block);

// Runs the target's action at the end of the current event, while the target is alive. queueSelector
// queues it every time; queueSelectorOnce queues a target's selector at most once per end of event.
void queueSelector(const kit::WeakTarget& target, const QString& selector, std::function<void()> action);
void queueSelectorOnce(const kit::WeakTarget& target, const QString& selector, std::function<void()> action);

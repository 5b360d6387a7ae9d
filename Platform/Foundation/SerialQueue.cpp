/*
 * Runs queued functions one after another on a worker thread that lives as long as the queue.
 * Callers push onto a deque, the worker pops from its front, and one mutex guards the deque and
 * both flags. A single condition variable serves the worker and the waiting callers alike, so it
 * is signalled with notify_all. Destruction drains the queue first, then stops and joins the
 * worker.
 */
#include "Platform/Foundation/SerialQueue.h"

#include "Platform/Foundation/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kit {

class SerialQueuePrivate {
public:
    QString name;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> operations;
    bool running = false; // an operation is executing
    bool stopping = false;
    std::thread worker;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // Stopping only wakes the worker: it returns once the deque is empty too, so
            // operations still queued are run first.
            changed.wait(lock, [&] { return stopping || !operations.empty(); });
            if (operations.empty())
                return; // stopping, nothing left
            auto operation = std::move(operations.front());
            operations.pop_front();
            // Set before the lock is released; otherwise a waiter could find the deque empty and
            // take the queue for idle while the popped operation has yet to run. The operation
            // itself runs unlocked, so it can add further operations.
            running = true;
            lock.unlock();
            operation();
            lock.lock();
            running = false;
            changed.notify_all();
        }
    }
};

SerialQueue::SerialQueue(const QString& name)
    : d(std::make_unique<SerialQueuePrivate>()) {
    d->name = name;
    d->worker = std::thread([this] { d->run(); });
}

SerialQueue::~SerialQueue() {
    waitUntilAllOperationsAreFinished();
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->changed.notify_all();
    d->worker.join();
}

void SerialQueue::addOperation(std::function<void()> operation) {
    {
        std::lock_guard lock(d->mutex);
        d->operations.push_back(std::move(operation));
    }
    d->changed.notify_all();
}

void SerialQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(d->mutex);
    const bool onMain = RunLoop::isMainThread();
    auto idle = [&] { return d->operations.empty() && !d->running; };
    while (!idle()) {
        if (!onMain) {
            d->changed.wait(lock, idle);
            break;
        }
        // Main keeps serving synchronous hops so an operation hopping to main cannot deadlock.
        d->changed.wait_for(lock, std::chrono::milliseconds(2), idle);
        // A hop may itself use this queue, so it must not run with the mutex held.
        lock.unlock();
        RunLoop::main().runPendingSynchronousHops();
        lock.lock();
    }
}

int SerialQueue::operationCount() const {
    std::lock_guard lock(d->mutex);
    return int(d->operations.size()) + (d->running ? 1 : 0);
}

QString SerialQueue::name() const {
    return d->name;
}

} // namespace kit

#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kit {

class SerialQueuePrivate;

// Operations run one at a time, in order, on a background thread of their own. An operation may wait
// for main-thread work (runOnMainSync); a wait on main for the queue keeps serving those hops, so it
// cannot deadlock (asynchronous main-queue blocks still wait for main's next turns).
// Destroying the queue waits for the operations already added.
class SerialQueue {
public:
    explicit SerialQueue(const QString& name = {});
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void addOperation(std::function<void()> operation);
    void waitUntilAllOperationsAreFinished();
    int operationCount() const;
    QString name() const;

private:
    std::unique_ptr<SerialQueuePrivate> d;
};

} // namespace kit

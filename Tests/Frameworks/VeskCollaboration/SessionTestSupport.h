#pragma once

#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace test {

// Turns the event loop (sockets, the main queue) until the condition holds or ten seconds pass.
inline bool waitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Counts a collaboration's aborts and keeps the last reason.
struct AbortWatch {
    explicit AbortWatch(const Collaboration& collaboration)
        : token(kit::NotificationCenter::defaultCenter().addObserver(
              Collaboration::connectionDidAbort, &collaboration, [this](const kit::Notification& notification) {
                  ++count;
                  reason = notification.userInfo().value(Collaboration::abortReasonKey).toString();
              })) {}
    int count = 0;
    QString reason;
    kit::ObserverToken token;
};

} // namespace test

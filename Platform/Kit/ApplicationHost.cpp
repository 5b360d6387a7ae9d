/*
 * Wraps event delivery for the whole program. notify() hands Qt's normal delivery to dispatch() as
 * a callback, and dispatch() opens the scopes, runs the callback and turns an escaped exception
 * into a count, a log line and a false result.
 */
#include "Platform/Kit/ApplicationHost.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"

#include <QInputEvent>
#include <QLoggingCategory>

#include <atomic>
#include <exception>
#include <optional>

namespace kit {

Q_LOGGING_CATEGORY(lcEvents, "tandrel.kit.events")

namespace {
std::atomic<int> caughtExceptions{0};
}

ApplicationHost::ApplicationHost(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool ApplicationHost::notify(QObject* receiver, QEvent* event) {
    return dispatch(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

bool ApplicationHost::dispatch(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
    EventDispatchScope scope;
    // Declared after the dispatch scope, so it is destroyed first: the event's modifiers are no
    // longer current when EventDispatchScope closes.
    std::optional<CurrentEventScope> input;
    if (event && event->isInputEvent()) {
        input.emplace(static_cast<QInputEvent*>(event)->modifiers());
        // Asking exists() first keeps a key press from creating the Application, which shared()
        // would do on first use.
        if (event->type() == QEvent::KeyPress && Application::exists())
            Application::shared().noteKeyPressDispatched();
    }
    try {
        return deliver();
    } catch (const std::exception& e) {
        ++caughtExceptions;
        qCCritical(lcEvents).noquote() << "exception escaped a handler of event" << int(event->type()) << "for"
                                       << (receiver ? receiver->metaObject()->className() : "nothing") << ":"
                                       << e.what();
    } catch (...) {
        ++caughtExceptions;
        qCCritical(lcEvents).noquote() << "unknown exception escaped a handler of event" << int(event->type());
    }
    // Reached only after an exception; Qt is told the event was not handled.
    return false;
}

int ApplicationHost::caughtExceptionCount() {
    return caughtExceptions.load();
}

} // namespace kit

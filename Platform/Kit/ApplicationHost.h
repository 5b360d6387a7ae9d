#pragma once

#include <QApplication>

#include <functional>

namespace kit {

// The program's QApplication: each top-level dispatch runs inside an EventDispatchScope, so the end-of-event hook
// (undo groups, asap notifications, window updates) runs when it returns, and an exception escaping a handler is
// caught and logged so that the loop goes on.
class ApplicationHost : public QApplication {
    Q_OBJECT
public:
    ApplicationHost(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The wrapper itself; notify() uses it, and so can a test that has a plain QApplication.
    static bool dispatch(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);
    static int caughtExceptionCount();
};

} // namespace kit

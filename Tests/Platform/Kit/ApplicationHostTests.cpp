/*
 * Checks what the application object does around the delivery of each queued event: it closes the
 * undo group the event opened and catches exceptions that leave a handler. The tests post
 * functions to a small receiver object and then flush its queue, so two events run back to back
 * within one call.
 */
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/ApplicationHost.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kit {
namespace {

// Runs a function when its event arrives.
class Receiver : public QObject {
public:
    // Carries the function inside the event. Qt's queue owns a posted event and deletes it after
    // delivery, which is why it is made with new and not deleted here.
    struct Call : QEvent {
        explicit Call(std::function<void()> f)
            : QEvent(QEvent::User)
            , fn(std::move(f)) {}
        std::function<void()> fn;
    };
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            static_cast<Call*>(e)->fn();
            return true;
        }
        return QObject::event(e);
    }
    void post(std::function<void()> fn) { QCoreApplication::postEvent(this, new Call(std::move(fn))); }
};

TEST(ApplicationHost, ARegistrationInAQueuedEventIsAClosedStepBeforeTheNextEventRuns) {
    // The behaviour under test lives in this subclass, so a plain QCoreApplication would make the
    // test meaningless.
    ASSERT_NE(qobject_cast<ApplicationHost*>(QCoreApplication::instance()), nullptr);
    UndoManager undo;
    Receiver receiver;
    int levelInFirst = -1;
    int levelInSecond = -1;
    bool couldUndoInSecond = false;
    receiver.post([&] {
        // Registering opens a group by itself, giving level 1 here. The second event must find
        // level 0 with the step already undoable.
        undo.registerUndo(&receiver, [] {});
        levelInFirst = undo.groupingLevel();
    });
    receiver.post([&] {
        levelInSecond = undo.groupingLevel();
        couldUndoInSecond = undo.canUndo();
    });
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(levelInFirst, 1) << "the event opened a group";
    EXPECT_EQ(levelInSecond, 0) << "the end of the first event closed it";
    EXPECT_TRUE(couldUndoInSecond);
}

TEST(ApplicationHost, AnExceptionEscapingAHandlerIsCaughtAndTheNextEventStillRuns) {
    Receiver receiver;
    bool secondRan = false;
    // The count is shared by the whole process, so the test compares against its value beforehand
    // instead of zero.
    const int before = ApplicationHost::caughtExceptionCount();
    receiver.post([] { throw std::runtime_error("handler failed"); });
    receiver.post([&] { secondRan = true; });
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(ApplicationHost::caughtExceptionCount(), before + 1);
    EXPECT_TRUE(secondRan);
}

} // namespace
} // namespace kit

/*
 * Drives the shared application object through launching, terminating, presenting errors and
 * changing appearance. A recording delegate is installed before each test; it logs the callbacks
 * in order, and its public fields decide what it answers, so a test sets a field, calls the
 * application and compares the log. Because the application is shared, tests that launch more than
 * once reset it and install the delegate again each time.
 */
#include "KitFixture.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ErrorPresenter.h"
#include "Platform/Kit/Window.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kit {
namespace {

using test::KitTest;

// Logs most callbacks as short strings, so that one list comparison checks which calls came, their
// arguments and their order. The questions about untitled files and errors are answered without an
// entry in the log.
struct RecordingDelegate : ApplicationDelegate {
    QStringList calls;
    bool untitled = true;
    std::function<void(Application&)> onOpenFiles;
    TerminateReply reply = TerminateReply::TerminateNow;
    void applicationWillFinishLaunching(Application&) override { calls.append(QStringLiteral("willFinish")); }
    void applicationDidFinishLaunching(Application&) override { calls.append(QStringLiteral("didFinish")); }
    void openFiles(Application& app, const QStringList& paths) override {
        calls.append(QStringLiteral("openFiles ") + paths.join(QLatin1Char(',')));
        // The hook is optional. An empty std::function would throw when called.
        if (onOpenFiles)
            onOpenFiles(app);
    }
    void openURLs(Application&, const QList<QUrl>& urls) override {
        // value(0) gives an empty QUrl for an empty list, where at(0) would assert. Only the first
        // address is logged.
        calls.append(QStringLiteral("openURLs ") + urls.value(0).toString());
    }
    bool applicationShouldOpenUntitledFile(Application&) override { return untitled; }
    bool applicationOpenUntitledFile(Application&) override {
        calls.append(QStringLiteral("untitled"));
        return true;
    }
    TerminateReply applicationShouldTerminate(Application&) override {
        calls.append(QStringLiteral("shouldTerminate"));
        return reply;
    }
    void applicationWillTerminate(Application&) override { calls.append(QStringLiteral("willTerminate")); }
    Error willPresentError(Application&, const Error& error) override {
        // The error arrives const, so a copy is changed and returned. The added suggestion later
        // proves that the presenter received the delegate's version.
        Error replaced = error;
        replaced.setLocalizedRecoverySuggestion(QStringLiteral("added by the delegate"));
        return replaced;
    }
};

class ApplicationTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Application::shared().setDelegate(&delegate);
    }
    RecordingDelegate delegate;
};

// With no requests the delegate is asked for an untitled document, which it may decline. With
// requests, local files and other addresses are split between openFiles and openURLs, and no
// untitled document is made even though the delegate would allow one. Both happen between
// willFinish and didFinish.
TEST_F(ApplicationTest, LaunchingOpensRequestsOrAnUntitledDocument) {
    struct Case {
        QList<QUrl> requests;
        bool untitled;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, true, {QStringLiteral("willFinish"), QStringLiteral("untitled"), QStringLiteral("didFinish")}},
        {{}, false, {QStringLiteral("willFinish"), QStringLiteral("didFinish")}},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.tndl")), QUrl(QStringLiteral("tandrel://open?x=1"))},
         true,
         {QStringLiteral("willFinish"), QStringLiteral("openFiles /tmp/a.tndl"),
          QStringLiteral("openURLs tandrel://open?x=1"), QStringLiteral("didFinish")}},
    };
    for (const Case& c : cases) {
        // The application is marked as launched by the previous round, and a launch happens only
        // once, so each case starts from a reset. The reset is followed by installing the delegate
        // again.
        Application::shared().resetForTesting();
        Application::shared().setDelegate(&delegate);
        delegate.calls.clear();
        delegate.untitled = c.untitled;
        bool restored = false;
        const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
            ApplicationDidFinishRestoringWindowsNotification, nullptr, [&](const Notification&) { restored = true; });
        Application::shared().finishLaunching(c.requests);
        // A repeated launch would add its entries to the log a second time and break the
        // comparison below.
        Application::shared().finishLaunching(c.requests); // once only
        EXPECT_EQ(delegate.calls, c.expected);
        EXPECT_TRUE(restored);
        EXPECT_TRUE(Application::shared().isRunning());
    }
}

TEST_F(ApplicationTest, ALaunchWhoseOpensShowNothingEnds) {
    // A launch to open a file that fails (or shows no window) would leave a program nobody can see or quit.
    struct Case {
        bool showWindow;
        bool terminated;
    };
    // If the open shows no window, run must return by itself with code 0. If a window is shown,
    // the program must still be running when the guard ends it with code 7.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Application::shared().resetForTesting();
        Application::shared().setDelegate(&delegate);
        delegate.calls.clear();
        // Held outside the callback so that the window is still open after openFiles returns and
        // while the loop runs.
        std::unique_ptr<Window> window;
        delegate.onOpenFiles = [&](Application& app) {
            if (c.showWindow) {
                window = std::make_unique<Window>();
                window->show();
            }
            app.replyToOpenOrPrint(c.showWindow);
            // As the alert telling of the failure does, before the program's own loop has started.
            QEventLoop alert;
            // Spins a nested loop for 50 ms while the launch is still in progress, so events are
            // handled before run has entered its own loop.
            QTimer::singleShot(50, &alert, &QEventLoop::quit);
            alert.exec();
        };
        // Ends the loop when the program does not.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        // When termination is expected, 5000 ms is only a safety net. Otherwise the guard is the
        // normal way out, and 300 ms is kept short because that case waits the full time.
        guard.start(c.terminated ? 5000 : 300);
        const int code = Application::shared().run({QUrl::fromLocalFile(QStringLiteral("/tmp/unreadable.tndl"))});
        EXPECT_EQ(code, c.terminated ? 0 : 7) << c.showWindow;
        EXPECT_EQ(Application::shared().hasTerminated(), c.terminated) << c.showWindow;
    }
    // The callback holds references to the loop's window and case, which no longer exist, so it
    // must not stay installed.
    delegate.onOpenFiles = nullptr;
}

// Covers the three replies in turn: cancel leaves the program running, later parks the request
// until an answer comes, and that answer decides.
TEST_F(ApplicationTest, TerminationCanBeCancelledOrAnsweredLater) {
    Application& app = Application::shared();
    delegate.reply = TerminateReply::TerminateCancel;
    app.terminate();
    EXPECT_FALSE(app.hasTerminated());

    delegate.reply = TerminateReply::TerminateLater;
    app.terminate();
    EXPECT_TRUE(app.isWaitingForTerminateReply());
    app.terminate(); // a second request while waiting asks nobody
    app.replyToApplicationShouldTerminate(false);
    EXPECT_FALSE(app.hasTerminated());
    EXPECT_FALSE(app.isWaitingForTerminateReply());

    // The delegate still replies with later, so this request waits as well, and this time the
    // answer lets it through.
    app.terminate();
    app.replyToApplicationShouldTerminate(true);
    EXPECT_TRUE(app.hasTerminated());
    app.replyToApplicationShouldTerminate(true); // unasked: ignored
    // Four calls to terminate lead to three questions, since the one made while waiting asked
    // nobody. One willTerminate shows that the cancelled requests and the extra reply did not
    // reach that step.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("shouldTerminate"), QStringLiteral("shouldTerminate"),
                                           QStringLiteral("shouldTerminate"), QStringLiteral("willTerminate")}));
}

TEST_F(ApplicationTest, ErrorsGoThroughTheDelegateToThePresenter) {
    // Stands in for the user interface: it keeps each error and answers at once, true for modal
    // errors and false for sheets, so the test can tell which way an error went.
    struct Presenter : ErrorPresenter {
        QList<Error> modal;
        QList<Error> sheets;
        bool presentErrorModally(const Error& error) override {
            modal.append(error);
            return true;
        }
        void presentErrorAsSheet(const Error& error, Window&, std::function<void(bool)> completion) override {
            sheets.append(error);
            completion(false);
        }
    } presenter;
    Application& app = Application::shared();
    const Error error = Error::make(QStringLiteral("TestDomain"), 7, QStringLiteral("It failed."));
    EXPECT_FALSE(app.presentError(error)) << "without a presenter nothing is shown";

    app.setErrorPresenter(&presenter);
    // The result is the presenter's own answer, handed back through the application.
    EXPECT_TRUE(app.presentError(error));
    ASSERT_EQ(presenter.modal.size(), 1);
    EXPECT_EQ(presenter.modal[0].localizedRecoverySuggestion(), QStringLiteral("added by the delegate"));

    Window window;
    int completions = 0;
    // Giving a window selects the sheet. The presenter completes with false, and that value must
    // reach this callback exactly once.
    app.presentError(error, &window, [&](bool recovered) {
        ++completions;
        EXPECT_FALSE(recovered);
    });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(presenter.sheets.size(), 1);

    // A responder passes errors up its chain to the application.
    EXPECT_TRUE(window.presentError(error));
    // One error came directly and one by way of the window. The sheet is not among them because it
    // went to the other list.
    EXPECT_EQ(presenter.modal.size(), 2);
}

TEST_F(ApplicationTest, AppearanceIsObservableAndBeepsAreCounted) {
    Application& app = Application::shared();
    int changes = 0;
    // The observer is registered without options and only counts, so the expected 2 is one notice
    // for the switch to dark and one for the switch to light.
    const ObserverToken token =
        observe(&app, QStringLiteral("effectiveAppearance"), {}, [&](const KeyValueChange&) { ++changes; });
    app.setAppearance(Appearance::Dark);
    EXPECT_EQ(app.effectiveAppearance(), Appearance::Dark);
    EXPECT_EQ(app.valueForKey(QStringLiteral("effectiveAppearance")).toInt(), int(Appearance::Dark));
    app.setAppearance(Appearance::Light);
    EXPECT_EQ(app.effectiveAppearance(), Appearance::Light);
    EXPECT_EQ(changes, 2);

    app.beep();
    app.beep();
    EXPECT_EQ(app.beepCount(), 2);
    EXPECT_FALSE(app.processName().isEmpty());
}

} // namespace
} // namespace kit

/*
 * Tests the hand-over between launches over a local socket: one SingleInstance listens, another
 * sends its arguments, and the listener sorts them into files, URLs and actions for a request
 * handler. The listening side works from the test thread's event loop, so blocking client calls
 * run on a second thread while spinUntil keeps that loop turning. The socket's path depends on the
 * instance's name and on the display variables of the environment, which EnvironmentScope swaps
 * for a while. Further tests cover permissions, left-over sockets, malformed input, idle
 * connections and the forwarding of requests to the application's delegate.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ApplicationDelegate.h"
#include "Platform/Kit/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {

// Turns the event loop in slices of up to 10 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so a result from the last slice still counts; it is
// therefore evaluated at least twice and must have no side effects.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// A later launch hands over its arguments from its own thread, as a second process would.
bool sendFromAnotherThread(const QString& name, const QStringList& arguments) {
    // The test thread polls this flag while the client writes it, so it has to be atomic. The
    // plain bool below is read only after join, which orders the two threads.
    std::atomic<bool> finished{false};
    bool delivered = false;
    // The lambda holds references to this function's locals, so the thread must be joined before
    // returning.
    std::thread client([&] {
        kit::SingleInstance later(name);
        delivered = later.sendToRunningInstance(arguments, 3000);
        finished = true;
    });
    // Joining straight away would block the event loop the server needs in order to answer, and
    // the client would run into its 3000 ms limit.
    spinUntil([&] { return finished.load(); });
    client.join();
    return delivered;
}

// Sets environment variables (an empty value unsets) for the scope, as another session's launch would see them.
class EnvironmentScope {
public:
    // Each old value is recorded before the variable is changed. List a name only once: a second
    // entry would save the value just set and restore that one last. The names are kept as bare
    // pointers, so they must outlive the scope, as string literals do.
    explicit EnvironmentScope(const QList<std::pair<const char*, QByteArray>>& values) {
        for (const auto& [name, value] : values) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            // A default-constructed QByteArray is empty too, so {} in a caller's list also unsets
            // the variable.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // Restores in the order of saving. The environment belongs to the whole process, so without
    // this later tests would compute their socket names from the wrong display.
    ~EnvironmentScope() {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        // qgetenv gives an empty array both for an unset variable and for one set to nothing; this
        // flag tells them apart when restoring.
        bool wasSet;
    };
    QList<Saved> m_saved;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    // Prepares a file that really exists, since arguments naming missing files are dropped, and a
    // server that accepts one scheme. It does not listen yet, so a test can first change the
    // environment or the clock. A failed ASSERT here makes the framework skip the test body.
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        QFile file(folder->filePath(QStringLiteral("outline.txd")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        server.setAcceptedSchemes({QStringLiteral("tandrel")});
        // Requests arrive in batches; the handler gathers them so that tests can wait for the list
        // to fill.
        server.setRequestHandler([this](const kit::SingleInstance::Requests& requests) { received.append(requests); });
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
    kit::SingleInstance server{QStringLiteral("single-instance-test")};
    QList<kit::SingleInstance::Requests> received;
};

TEST_F(SingleInstanceTest, ASecondLaunchsRequestsReachTheFirst) {
    kit::Error error;
    ASSERT_TRUE(server.listen(&error)) << error.localizedDescription().toStdString();
    const QString file = folder->filePath(QStringLiteral("outline.txd"));
    ASSERT_TRUE(
        sendFromAnotherThread(QStringLiteral("single-instance-test"), {file, QStringLiteral("tandrel://open?row=1")}));
    // A successful send does not prove that the handler has already run, so the loop is turned
    // again until the batch shows up.
    ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first().files, QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(received.first().urls, QList<QUrl>{QUrl(QStringLiteral("tandrel://open?row=1"))});
}

TEST_F(SingleInstanceTest, OnlyExistingItemsAndAcceptedSchemesPass) {
    const QString file = folder->filePath(QStringLiteral("outline.txd"));
    const QStringList arguments = {
        file,                                            // a file: kept
        folder->path(),                                  // a folder: kept
        QUrl::fromLocalFile(file).toString(),            // a file URL: kept, once
        folder->filePath(QStringLiteral("missing.txd")), // does not exist
        QStringLiteral("relative/outline.txd"),          // not absolute
        QStringLiteral("https://example.com/x"),         // another scheme
        QStringLiteral("file://otherhost/etc/hostname"), // a file elsewhere
        QStringLiteral("tandrel://x"),                   // ours: kept
        QStringLiteral("javascript:alert(1)"),           // another scheme
        QStringLiteral("/dev/null"),                     // neither file nor folder
    };
    // Called directly, with no socket involved. Of the ten arguments, two files and one URL
    // remain: the third argument names the same file as the first and is merged with it.
    const auto requests = server.checkRequests(arguments);
    // Results keep the order of the arguments, the file before the folder. The folder is expected
    // in its cleaned form, hence QDir::cleanPath.
    EXPECT_EQ(requests.files,
              (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(QDir::cleanPath(folder->path()))}));
    EXPECT_EQ(requests.urls, QList<QUrl>{QUrl(QStringLiteral("tandrel://x"))});
}

TEST_F(SingleInstanceTest, OnlyAcceptedActionsPassAndTheirMessagesAreNotPaths) {
    // The colon is part of an action's name and has to match as well.
    server.setAcceptedActions({QStringLiteral("newDocument:"), QStringLiteral("openDocument:")});
    // Three complete pairs and a last flag with nothing after it. "terminate:" is not among the
    // accepted actions, and the lone flag yields none, so two actions are left, in the order
    // given.
    const QStringList arguments = kit::SingleInstance::absoluteArguments(
        {QStringLiteral("--action"), QStringLiteral("openDocument:"), QStringLiteral("--action"),
         QStringLiteral("terminate:"), QStringLiteral("--action"), QStringLiteral("newDocument:"),
         QStringLiteral("--action")},
        folder->path());
    // QStringList::value returns an empty string for an index out of range, so a list that is too
    // short fails this check without a crash.
    EXPECT_EQ(arguments.value(1), QStringLiteral("openDocument:")); // not made a path
    const auto requests = server.checkRequests(arguments);
    EXPECT_EQ(requests.actions, (QStringList{QStringLiteral("openDocument:"), QStringLiteral("newDocument:")}));
    EXPECT_TRUE(requests.files.isEmpty());
}

TEST_F(SingleInstanceTest, TheSocketIsPrivateToTheUser) {
    ASSERT_TRUE(server.listen());
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat folderStatus {};
    struct stat socketStatus {};
    ASSERT_EQ(::stat(QFile::encodeName(kit::SingleInstance::runtimeFolder()).constData(), &folderStatus), 0);
    ASSERT_EQ(::stat(QFile::encodeName(server.socketPath()).constData(), &socketStatus), 0);
    // The folder must have exactly rwx for its owner. For the socket only the group and other bits
    // are compared, which leaves the owner's bits open.
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
    EXPECT_EQ(socketStatus.st_mode & 0077, 0u);
}

TEST_F(SingleInstanceTest, ASecondServerIsRefusedWhileTheFirstServes) {
    ASSERT_TRUE(server.listen());
    // The same name in the same environment leads to the same socket path, so the two compete for
    // it.
    kit::SingleInstance second(QStringLiteral("single-instance-test"));
    kit::Error error;
    EXPECT_FALSE(second.listen(&error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(SingleInstanceTest, AStaleSocketIsReplaced) {
    {
        // Leaving this block destroys the instance, and the check below confirms that an orderly
        // end removes its socket file.
        kit::SingleInstance crashed(QStringLiteral("single-instance-stale"));
        ASSERT_TRUE(crashed.listen());
    }
    // A crash leaves the socket file behind with nobody listening.
    const QString path = kit::SingleInstance(QStringLiteral("single-instance-stale")).socketPath();
    ASSERT_FALSE(QFileInfo::exists(path));
    // An empty ordinary file is put at the path by hand to play the left-over. The temporary QFile
    // closes it at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    kit::SingleInstance next(QStringLiteral("single-instance-stale"));
    kit::Error error;
    EXPECT_TRUE(next.listen(&error)) << error.localizedDescription().toStdString();
}

TEST_F(SingleInstanceTest, WithNobodyServingTheLaunchGoesOnItself) {
    // No instance has listened under this name, so the send has to report false for the launch to
    // carry on alone.
    kit::SingleInstance lonely(QStringLiteral("single-instance-nobody"));
    EXPECT_FALSE(lonely.sendToRunningInstance({QStringLiteral("/tmp")}, 200));
}

TEST_F(SingleInstanceTest, AMalformedRequestIsDroppedAndTheServerGoesOn) {
    ASSERT_TRUE(server.listen());
    std::atomic<bool> finished{false};
    // A bare QLocalSocket is used because SingleInstance itself would send a well-formed request.
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(server.socketPath());
        if (socket.waitForConnected(2000)) {
            socket.write(QByteArray("garbage that is not a request"));
            socket.waitForBytesWritten(2000);
            // Stays connected so that the server is the side that ends the exchange.
            socket.waitForDisconnected(2000);
        }
        finished = true;
    });
    spinUntil([&] { return finished.load(); });
    client.join();
    // Nothing may have reached the handler; the valid request that follows shows that the same
    // server still accepts connections.
    EXPECT_TRUE(received.isEmpty());
    ASSERT_TRUE(sendFromAnotherThread(QStringLiteral("single-instance-test"),
                                      {folder->filePath(QStringLiteral("outline.txd"))}));
    EXPECT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
}

TEST(SingleInstanceSessionTest, TheSocketIsNamedAfterTheSessionsDisplay) {
    // A Wayland display wins over an X11 one when both are set. For X11 the screen suffix is cut
    // and the colon replaced: "host:10.0" loses ".0" and becomes "x11-host_10". With neither
    // variable set the name is "console".
    const struct {
        QByteArray wayland;
        QByteArray x11;
        QString session;
    } cases[] = {
        {"", ":0", "x11-_0"},
        {"", ":0.1", "x11-_0"}, // another screen of the same server
        {"", "host:10.0", "x11-host_10"},
        {"wayland-1", ":0", "wayland-wayland-1"},
        {"", "", "console"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so the environment is back to its former state before the next
        // one starts.
        EnvironmentScope environment({{"WAYLAND_DISPLAY", c.wayland}, {"DISPLAY", c.x11}});
        EXPECT_EQ(kit::SingleInstance::sessionName(), c.session) << c.x11.constData();
        EXPECT_TRUE(
            kit::SingleInstance(QStringLiteral("app")).socketPath().endsWith(QStringLiteral("/app.") + c.session));
    }
    // The value has 15 + 200 = 215 characters, yet the session name must come out at 32. Unix
    // socket paths have a small fixed limit, so a long display name may not pass into the path in
    // full.
    EnvironmentScope longName({{"WAYLAND_DISPLAY", QByteArray("/run/user/1000/") + QByteArray(200, 'w')}});
    EXPECT_EQ(kit::SingleInstance::sessionName().size(), 32);
}

// Two sessions of one user share the runtime folder: a launch on the second display gets no answer from the first
// display's instance, and so opens its own.
TEST_F(SingleInstanceTest, ALaunchOnAnotherDisplayNeverReachesThisInstance) {
    const QString file = folder->filePath(QStringLiteral("outline.txd"));
    {
        // Both variables are set, since a Wayland display from the surrounding session would
        // otherwise take precedence and hide the X11 difference.
        EnvironmentScope first({{"WAYLAND_DISPLAY", {}}, {"DISPLAY", ":1"}});
        kit::SingleInstance firstSession(QStringLiteral("single-instance-sessions"));
        firstSession.setRequestHandler([this](const kit::SingleInstance::Requests& r) { received.append(r); });
        ASSERT_TRUE(firstSession.listen());
        {
            EnvironmentScope second({{"WAYLAND_DISPLAY", {}}, {"DISPLAY", ":2"}});
            // Sent before secondSession listens; afterwards somebody on display ":2" would answer
            // and the send would succeed.
            EXPECT_FALSE(sendFromAnotherThread(QStringLiteral("single-instance-sessions"), {file}));
            kit::SingleInstance secondSession(QStringLiteral("single-instance-sessions"));
            EXPECT_TRUE(secondSession.listen());
            // DISPLAY is ":2" at this moment, so firstSession has to report the path it was given
            // under ":1", not one worked out afresh.
            EXPECT_NE(secondSession.socketPath(), firstSession.socketPath());
        }
        EXPECT_TRUE(received.isEmpty());
        // The inner scope has ended and DISPLAY is ":1" again, so the very same call now finds the
        // first instance.
        EXPECT_TRUE(sendFromAnotherThread(QStringLiteral("single-instance-sessions"), {file}));
        EXPECT_TRUE(spinUntil([&] { return received.size() == 1; }));
    }
}

// Without XDG_RUNTIME_DIR the socket goes to a folder of this user's only, never a shared one.
TEST(SingleInstanceSessionTest, WithoutARuntimeFolderThePerUserFallbackIsPrivate) {
    auto temporary = kit::TemporaryDirectory::make();
    ASSERT_TRUE(temporary);
    // Pointing TMPDIR at a fresh folder keeps the fallback out of the real temporary folder and
    // lets the test check where it lands. Declared after temporary, this scope is undone before
    // that folder goes away.
    EnvironmentScope environment({{"XDG_RUNTIME_DIR", {}}, {"TMPDIR", temporary->path().toUtf8()}});
    const QString runtime = kit::SingleInstance::runtimeFolder();
    ASSERT_FALSE(runtime.isEmpty());
    EXPECT_TRUE(runtime.startsWith(temporary->path())) << runtime.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &status), 0);
    // The exact mode and the owner are checked together: 0700 keeps others out only if the folder
    // belongs to this user.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

// Connections that never send a request are closed after the timeout; past the cap new ones are refused at once.
TEST_F(SingleInstanceTest, IdleConnectionsAreCappedAndClosed) {
    // Created before the server listens, so that connection timeouts follow the manual clock.
    // spinUntil measures with QElapsedTimer and so still runs on real time.
    kit::ManualClockScope time;
    ASSERT_TRUE(server.listen());
    // QLocalSocket can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < kit::SingleInstance::MaximumConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(server.socketPath());
    }
    // Counts the client sockets that are back in the unconnected state, whether refused at the cap
    // or closed by the timeout.
    auto closed = [&] {
        return int(std::count_if(idle.begin(), idle.end(),
                                 [](const auto& socket) { return socket->state() == QLocalSocket::UnconnectedState; }));
    };
    // Clients and server share this thread, so both sides advance only while the loop turns. Four
    // connections beyond the cap must be closed while the permitted ones stay open.
    EXPECT_TRUE(spinUntil([&] {
        return server.connectionCount() == kit::SingleInstance::MaximumConnections && closed() == 4;
    })) << server.connectionCount()
        << " open, " << closed() << " closed";
    // After 4 seconds none may have been closed; after 2 more, 6 in all, every one must be. The
    // timeout therefore has to lie between these two points.
    time.advance(std::chrono::seconds(4));
    EXPECT_EQ(server.connectionCount(), kit::SingleInstance::MaximumConnections);
    time.advance(std::chrono::seconds(2));
    EXPECT_TRUE(spinUntil([&] { return server.connectionCount() == 0 && closed() == int(idle.size()); }))
        << server.connectionCount() << " open, " << closed() << " closed";
    // The instance still serves.
    ASSERT_TRUE(sendFromAnotherThread(QStringLiteral("single-instance-test"),
                                      {folder->filePath(QStringLiteral("outline.txd"))}));
    EXPECT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
}

} // namespace

namespace {

// Opens as a modal alert would: in a loop of its own.
class NestedLoopDelegate : public kit::ApplicationDelegate {
public:
    // The nested loop handles other events for about 100 ms before the URLs are recorded, so
    // opened stays empty while the "alert" is up.
    void openURLs(kit::Application&, const QList<QUrl>& urls) override {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        opened += urls;
    }
    QList<QUrl> opened;
};

TEST_F(SingleInstanceTest, ForwardedRequestsOpenAfterTheSocketsHandlerHasReturned) {
    NestedLoopDelegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    // Sends accepted requests on to the shared application's delegate, set just above.
    server.forwardRequestsToApplication();
    bool openedInsideTheHandler = false;
    // Notes whether the delegate had already finished opening when this slot runs. Had the opening
    // been done synchronously before it, nested loop included, opened would not be empty here.
    QObject::connect(&server, &kit::SingleInstance::requestsReceived,
                     [&] { openedInsideTheHandler = !delegate.opened.isEmpty(); });
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(sendFromAnotherThread(QStringLiteral("single-instance-test"), {QStringLiteral("tandrel:/open?row=1")}));
    EXPECT_TRUE(spinUntil([&] { return !delegate.opened.isEmpty(); }));
    EXPECT_FALSE(openedInsideTheHandler);
    EXPECT_EQ(delegate.opened, QList<QUrl>{QUrl(QStringLiteral("tandrel:/open?row=1"))});
    // The application outlives this test while the delegate is a local, so the pointer must be
    // cleared before the delegate is destroyed.
    kit::Application::shared().setDelegate(nullptr);
}

} // namespace

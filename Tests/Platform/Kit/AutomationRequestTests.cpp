// Automation requests over the one-instance socket: a request answered later from the main thread, bad frames,
// silent connections, peers that leave before their reply.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// Turns the event loop in slices of up to 10 ms until the condition holds or the time is up. The
// condition is evaluated once more at the end, so a change made in the last slice still counts. It
// also runs on each turn, so a condition may do work of its own, as exchange does.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Builds a header of two 32-bit numbers, the magic and the length, followed by the body. That
// makes 8 bytes before the JSON. QDataStream writes both numbers high byte first. A declaredLength
// of zero or more replaces the real size, which lets a test announce more than it sends.
QByteArray frame(quint32 magic, const QByteArray& body, qint64 declaredLength = -1) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << magic << quint32(declaredLength < 0 ? body.size() : declaredLength);
    return bytes + body;
}
constexpr quint32 automationMagic = 0x544e4432;

// Runs a real server on a local socket. The default handler stores each request with its peer and
// reply function and answers nothing, so a test decides when, or whether, a reply is sent.
class AutomationRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.setAutomationHandler(
            [this](const QJsonObject& request, const kit::SingleInstance::Peer& peer, const auto& reply) {
                requests.append(request);
                peers.append(peer);
                replies.append(reply);
            });
        ASSERT_TRUE(server.listen());
    }

    // Sends from another thread, as another program would, turning the main loop meanwhile.
    QJsonObject send(const QJsonObject& request, int timeoutMs = 3000, kit::Error* error = nullptr) {
        // Set by the client thread and polled by the main thread, so it has to be atomic. The
        // reply itself is a plain object and is read only after join.
        std::atomic<bool> finished{false};
        QJsonObject reply;
        std::thread client([&] {
            kit::SingleInstance other(name);
            reply = other.sendRequest(request, timeoutMs, error);
            finished = true;
        });
        // Waits 2 s beyond the client's own limit, so the client's timeout is what ends a request
        // without an answer. The main loop must turn here, because the server does its work on
        // this thread.
        spinUntil([&] { return finished.load(); }, timeoutMs + 2000);
        // The thread writes to locals of this function by reference, so it must be finished before
        // they go away.
        client.join();
        return reply;
    }

    // Writes raw bytes and answers what came back before the server closed (or the wait ended).
    QByteArray exchange(const QByteArray& bytes, bool* closed) {
        QLocalSocket socket;
        socket.connectToServer(server.socketPath());
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.flush();
        QByteArray received;
        // Server and client share this thread, so the wait has to run the event loop. Bytes are
        // collected on each turn until the server hangs up or 2 s have passed.
        spinUntil([&] {
            received += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState;
        }, 2000);
        received += socket.readAll();
        *closed = socket.state() == QLocalSocket::UnconnectedState;
        return received;
    }

    const QString name = QStringLiteral("automation-request-test");
    kit::SingleInstance server{name};
    QList<QJsonObject> requests;
    QList<kit::SingleInstance::Peer> peers;
    QList<kit::SingleInstance::AutomationReply> replies;
};

TEST_F(AutomationRequestTest, ARequestIsAnsweredFromTheMainThreadLater) {
    server.setAutomationHandler([this](const QJsonObject& request, const kit::SingleInstance::Peer& peer,
                                       const kit::SingleInstance::AutomationReply& reply) {
        peers.append(peer);
        // Request and reply are captured by value, since the handler's references need not outlive
        // the call. The second reply checks that only the first one is delivered.
        kit::runOnMainAsync([reply, request] {
            reply({{QStringLiteral("result"), request.value(QStringLiteral("kind"))}});
            reply({{QStringLiteral("result"), QStringLiteral("a second reply is dropped")}});
        });
    });
    kit::Error error;
    const QJsonObject reply = send({{QStringLiteral("kind"), QStringLiteral("describe")}}, 3000, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_EQ(reply, (QJsonObject{{QStringLiteral("result"), QStringLiteral("describe")}}));
    ASSERT_EQ(peers.size(), 1);
    // The client is a thread of this test, so the peer the server identifies is this very process,
    // both by its number and by its program file.
    EXPECT_EQ(peers.first().processId, qint64(::getpid()));
    EXPECT_EQ(peers.first().executable, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    EXPECT_TRUE(spinUntil([&] { return server.connectionCount() == 0; }));
}

TEST_F(AutomationRequestTest, BadFramesAreAnsweredWhereReadableAndClosedOtherwise) {
    // Nests one object inside levels - 1 arrays, so nested(3) gives [[{}]], which is 3 levels
    // deep.
    auto nested = [](int levels) { return QByteArray(levels - 1, '[') + "{}" + QByteArray(levels - 1, ']'); };
    // A frame with a bad header is closed without a word, while a body that was read but is not
    // acceptable gets an error reply. The oversized case announces one byte over the limit but
    // sends only two, so it must be refused on the header alone. The deepest case wraps 64 levels
    // in one more array, making 65.
    const struct {
        const char* what;
        QByteArray bytes;
        bool answered; // an error reply; otherwise closed unanswered
    } cases[] = {
        {"another magic", frame(0x58585858, "{}"), false},
        {"over 1 MiB", frame(automationMagic, "{}", kit::SingleInstance::MaximumRequestSize + 1), false},
        {"not JSON", frame(automationMagic, "{\"kind\": "), true},
        {"an array", frame(automationMagic, "[1, 2]"), true},
        {"65 levels", frame(automationMagic, "[" + nested(64) + "]"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        requests.clear();
        replies.clear();
        bool closed = false;
        const QByteArray received = exchange(c.bytes, &closed);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(requests.isEmpty());
        if (!c.answered) {
            EXPECT_TRUE(received.isEmpty());
            continue;
        }
        // The reply has the same 8-byte header as a request, so its JSON starts at offset 8.
        ASSERT_GT(received.size(), 8);
        const QJsonObject reply = QJsonDocument::fromJson(received.mid(8)).object();
        EXPECT_EQ(reply.value("error").toObject().value("domain").toString(), kit::SingleInstance::ErrorDomain);
        EXPECT_EQ(reply.value("error").toObject().value("code").toInt(), int(kit::SingleInstance::BadRequest));
    }
    // 64 levels are accepted; brackets inside strings are text.
    requests.clear();
    // The outer object is one level and nested(63) adds the rest, giving exactly 64. The string in
    // b holds further brackets and an escaped quote, which must neither count as levels nor end
    // the string early.
    const QByteArray deepest = "{\"a\": " + nested(63) + ", \"b\": \"[[[\\\"[[\"}";
    ASSERT_EQ(kit::SingleInstance::jsonNestingDepth(deepest), 64);
    QLocalSocket socket;
    socket.connectToServer(server.socketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(frame(automationMagic, deepest));
    EXPECT_TRUE(spinUntil([&] { return requests.size() == 1; }));
}

// A connection that never finishes its request goes after 10 s; one waiting for its reply stays past the hand-off's
// 5 s; a reply for a peer that left is dropped.
TEST_F(AutomationRequestTest, SilentConnectionsCloseAndRepliesToPeersThatLeftAreDropped) {
    // The server's time limits are crossed by moving this clock, so the test need not wait the
    // real seconds.
    kit::ManualClockScope time;
    QLocalSocket silent;
    silent.connectToServer(server.socketPath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    // Announces 20 bytes but sends 7, so the server keeps waiting for the rest.
    silent.write(frame(automationMagic, "{\"kind\"", 20)); // begun, never finished
    QLocalSocket waiting;
    waiting.connectToServer(server.socketPath());
    ASSERT_TRUE(waiting.waitForConnected(2000));
    waiting.write(frame(automationMagic, "{\"kind\": \"describe\"}"));
    // Both connections must be known to the server before time moves, otherwise their waiting
    // periods would not start from the same moment.
    ASSERT_TRUE(spinUntil([&] { return replies.size() == 1 && server.connectionCount() == 2; }));

    time.advance(std::chrono::seconds(6));
    // The condition never holds, so this simply runs the loop for 100 ms and gives the server the
    // chance to close something too early.
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(server.connectionCount(), 2);
    // The clock now stands 11 s after the start, past the 10 s limit for an unfinished request.
    // The complete request, still without its reply, must stay connected.
    time.advance(std::chrono::seconds(5));
    EXPECT_TRUE(spinUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(waiting.state(), QLocalSocket::ConnectedState);

    waiting.abort();
    EXPECT_TRUE(spinUntil([&] { return server.connectionCount() == 0; }));
    // The stored reply function outlives its connection, so calling it afterwards has to be
    // harmless.
    replies.first()({{QStringLiteral("result"), 1}}); // nobody to read it: nothing happens
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(AutomationRequestTest, TheClientTellsNoServerFromNoAnswer) {
    kit::Error error;
    // The fixture's handler only stores the reply function, so the server accepts the request and
    // the client's 300 ms run out. Below, nothing listens under the name, and the error must be a
    // different one.
    EXPECT_TRUE(send({{QStringLiteral("kind"), QStringLiteral("describe")}}, 300, &error).isEmpty());
    EXPECT_EQ(error.domain(), kit::SingleInstance::ErrorDomain);
    EXPECT_EQ(error.code(), int(kit::SingleInstance::TimedOut));

    kit::SingleInstance nobody(QStringLiteral("automation-request-nobody"));
    EXPECT_TRUE(nobody.sendRequest({{QStringLiteral("kind"), QStringLiteral("describe")}}, 300, &error).isEmpty());
    EXPECT_EQ(error.code(), int(kit::SingleInstance::NoServer));
}

} // namespace

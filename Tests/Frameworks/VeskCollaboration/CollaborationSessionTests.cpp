/*
 * Runs collaboration sessions over local TCP sockets, with host and clients in one process, and
 * checks what each peer sees. Session pairs a host with clients that connect to its address, and
 * the recording delegate and registry keep the documents and edits that arrive. ScriptedHost
 * stands in for the host to send frames a real one would not, and a raw socket does the same for
 * the client side. Network progress needs the event loop, so results are awaited with waitUntil()
 * and only then compared.
 */
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Frameworks/VeskCollaboration/CollaborationWire.h"
#include "Frameworks/VeskCollaboration/GroupActivitiesCoordinator.h"
#include "Tests/Frameworks/VeskCollaboration/SessionTestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sodium.h>

using namespace CollaborationWire;

namespace {

// Takes payloads as they come; "refuse" is refused.
class RecordingRegistry : public CRDTRegistry {
public:
    RecordingRegistry()
        : CRDTRegistry({}, 0) {}
    bool applyRemoteEdit(const EditPath& path, const QByteArray& payload, std::vector<CRDTTree::Move>* moves,
                         kit::Error* error) override {
        // Gives tests a way to make a peer fail on demand; the error text is looked for later in
        // the abort reason.
        if (payload == "refuse") {
            kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, 1, QStringLiteral("refused")));
            return false;
        }
        applied.append({path, payload});
        // An edit of the root path reports one fixed move when the caller asks for moves; edits of
        // other paths report none.
        if (moves && path.isRoot())
            moves->push_back({CRDTLocation(1, 1), CRDTLocation(0, 0), std::nullopt, CRDTLocation(1, 1)});
        return true;
    }
    QList<std::pair<EditPath, QByteArray>> applied;
};

class RecordingDelegate : public CollaborationDelegate {
public:
    // The ready callback says that the document is open. It is either called at once or kept,
    // which lets a test hold a client between receiving the document and tracking edits.
    void receivedDocument(const QByteArray& data, std::function<void()> ready) override {
        document = data;
        ++documents;
        if (readyAtOnce)
            ready();
        else
            pendingReady = ready;
    }
    void beganEditTracking(Collaboration&) override { ++tracking; }
    CRDTRegistry* crdtRegistry(Collaboration&) override { return &registry; }
    // Runs the changes at once on the registry, so edits are recorded in the order in which this
    // is called.
    void remoteEdit(Collaboration&, const EditPath&, Changes changes) override { changes(registry); }
    void editorVectorDidChange(Collaboration&, const QList<qint64>&) override {}

    bool readyAtOnce = true;
    std::function<void()> pendingReady;
    QByteArray document;
    int documents = 0;
    int tracking = 0;
    RecordingRegistry registry;
};

std::shared_ptr<Collaboration> makeSession(const QString& name) {
    return std::make_shared<Collaboration>(std::make_shared<Participant>(name));
}

QStringList names(const Collaboration& collaboration) {
    QStringList result;
    for (const auto& participant : collaboration.participants())
        result.append(participant->name());
    return result;
}

struct Session {
    std::shared_ptr<Collaboration> host = makeSession(QStringLiteral("Host"));
    std::shared_ptr<RecordingDelegate> hostDelegate = std::make_shared<RecordingDelegate>();

    // Has to run before join(), which takes the address from the running host. A failed ASSERT
    // leaves only this function.
    void begin(const QByteArray& document = QByteArray("outline bytes")) {
        ASSERT_TRUE(host->beginServer(document, hostDelegate));
    }

    struct Client {
        std::shared_ptr<Collaboration> collaboration;
        std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    };
    // Returns without waiting for the connection, so the caller must wait for a sign such as
    // tracking == 1 before relying on it. An address is passed in only when the test wants one
    // that differs from the host's.
    Client join(const QString& name, const QString& address = {}) {
        Client client{makeSession(name)};
        client.collaboration->connect(address.isEmpty() ? host->serverAddress() : address, client.delegate);
        return client;
    }
};

} // namespace

TEST(CollaborationSession, AHostAndTwoClientsSeeEachOtherAndTheDocument) {
    Session session;
    session.begin();
    EXPECT_TRUE(session.host->isHost());
    EXPECT_EQ(session.hostDelegate->tracking, 1) << "the host tracks edits from the start";
    EXPECT_TRUE(Collaboration::isLocalServerAddress(session.host->serverAddress()));
    EXPECT_TRUE(session.host->serverAddress().startsWith(QStringLiteral("127.0.0.1:")));

    auto ann = session.join(QStringLiteral("Ann"));
    // Waiting here fixes the joining order, and with it the editor numbers: host 1, Ann 2, Bob 3.
    ASSERT_TRUE(test::waitUntil([&] { return ann.delegate->tracking == 1; }));
    EXPECT_EQ(ann.delegate->document, QByteArray("outline bytes"));
    auto bob = session.join(QStringLiteral("Bob"));
    // Bob can be tracking before Ann has heard of him, so the lists of all three peers are part of
    // the condition.
    ASSERT_TRUE(test::waitUntil([&] {
        return bob.delegate->tracking == 1 && ann.collaboration->participants().size() == 3 &&
               session.host->participants().size() == 3;
    }));
    const QStringList everyone{QStringLiteral("Host"), QStringLiteral("Ann"), QStringLiteral("Bob")};
    EXPECT_EQ(names(*session.host), everyone);
    EXPECT_EQ(names(*ann.collaboration), everyone);
    EXPECT_EQ(names(*bob.collaboration), everyone);
    EXPECT_EQ(bob.collaboration->localParticipant()->editor(), 3);
    EXPECT_EQ(bob.collaboration->participants().first()->uuid(), session.host->localParticipant()->uuid());
    EXPECT_EQ(session.host->participants()[2]->color(*session.host),
              bob.collaboration->localParticipant()->color(*bob.collaboration))
        << "a participant has one colour on every peer";

    // Cursors reach everyone else, named by their owner.
    QUuid moved;
    // Observes before the cursor is set, so the notification cannot be missed, and only for Bob's
    // session, as all peers share this process and its notification center.
    kit::ObserverToken cursors = kit::NotificationCenter::defaultCenter().addObserver(
        Collaboration::cursorPositionDidChange, bob.collaboration.get(), [&](const kit::Notification& notification) {
            moved = notification.userInfo().value(QStringLiteral("participant")).toUuid();
        });
    ann.collaboration->setLocalCursor(EditPath({QStringLiteral("row"), QStringLiteral("column")}));
    const QUuid annID = ann.collaboration->localParticipant()->uuid();
    ASSERT_TRUE(test::waitUntil([&] { return moved == annID; }));
    EXPECT_EQ(bob.collaboration->participantWithUUID(annID)->cursorPath(),
              EditPath({QStringLiteral("row"), QStringLiteral("column")}));
    // Needs no wait of its own: Ann is connected to the host alone, so her cursor passed through
    // it before reaching Bob.
    EXPECT_TRUE(session.host->participantWithUUID(annID)->cursorPath().has_value());

    // A client leaving is a departure for the others; the host ending ends it for everyone.
    test::AbortWatch annAbort(*ann.collaboration), bobAbort(*bob.collaboration), hostAbort(*session.host);
    // Ending a session counts as an abort on the peer that ends it, but not on the host or on Bob,
    // for whom Ann only moves from the participants to the departed.
    ann.collaboration->endSession();
    ASSERT_TRUE(test::waitUntil([&] { return bob.collaboration->participants().size() == 2; }));
    EXPECT_EQ(bob.collaboration->departedParticipants().size(), 1);
    EXPECT_EQ(session.host->departedParticipants().size(), 1);
    EXPECT_EQ(annAbort.count, 1);
    EXPECT_EQ(hostAbort.count, 0);
    session.host->endSession();
    ASSERT_TRUE(test::waitUntil([&] { return bobAbort.count == 1 && hostAbort.count == 1; }));
    EXPECT_TRUE(bob.collaboration->isEnded());
    EXPECT_FALSE(Collaboration::isLocalServerAddress(session.host->serverAddress()));
}

TEST(CollaborationSession, EditsArriveInTheHostsOrderAndLateJoinersGetThemAll) {
    Session session;
    session.begin();
    auto ann = session.join(QStringLiteral("Ann"));
    ASSERT_TRUE(test::waitUntil([&] { return ann.delegate->tracking == 1; }));
    const EditPath cell({QStringLiteral("r"), QStringLiteral("c")});
    // No events run between these three calls, so Ann's edit is still on its way when the host
    // makes its second one. The host's order is therefore host 1, host 2, ann 1, although ann 1
    // was sent second.
    session.host->sendEdit(cell, "host 1");
    ann.collaboration->sendEdit(cell, "ann 1");
    session.host->sendEdit(EditPath::root(), "host 2");
    ASSERT_TRUE(test::waitUntil([&] {
        // Ann has two edits to receive and the host one, because a sender does not get its own
        // edit back.
        return ann.delegate->registry.applied.size() == 2 && session.hostDelegate->registry.applied.size() == 1;
    }));
    EXPECT_EQ(ann.delegate->registry.applied[0].second, QByteArray("host 1"));
    EXPECT_EQ(ann.delegate->registry.applied[1].first, EditPath::root());
    EXPECT_EQ(session.hostDelegate->registry.applied[0].second, QByteArray("ann 1")) << "nobody hears their own edit";

    // Bob opens his copy only later: the edits made meanwhile come after it, all of them, in order.
    auto bob = session.join(QStringLiteral("Bob"));
    // Setting this after join() is early enough, since the document can arrive only once
    // waitUntil() lets events run.
    bob.delegate->readyAtOnce = false;
    ASSERT_TRUE(test::waitUntil([&] { return bool(bob.delegate->pendingReady); }));
    // Sent while Bob has the document but has not called ready, so it must be kept for him instead
    // of being delivered or lost.
    session.host->sendEdit(cell, "host 3");
    EXPECT_EQ(bob.delegate->tracking, 0);
    bob.delegate->pendingReady();
    // Three of the four edits are older than Bob's joining. He gets them as edits on top of the
    // document, just like the one made while he was opening it.
    ASSERT_TRUE(test::waitUntil([&] { return bob.delegate->registry.applied.size() == 4; }));
    QList<QByteArray> payloads;
    for (const auto& applied : bob.delegate->registry.applied)
        payloads.append(applied.second);
    // The host's order: its own edits as it made them, Ann's as it arrived.
    EXPECT_EQ(payloads, (QList<QByteArray>{"host 1", "host 2", "ann 1", "host 3"}));
}

TEST(CollaborationSession, ARefusedEditEndsTheSession) {
    Session session;
    session.begin();
    auto ann = session.join(QStringLiteral("Ann"));
    ASSERT_TRUE(test::waitUntil([&] { return ann.delegate->tracking == 1; }));
    test::AbortWatch annAbort(*ann.collaboration);
    // Ann's registry returns false for this payload, and the text of its error has to come through
    // in the reason for the abort.
    session.host->sendEdit(EditPath::root(), "refuse");
    ASSERT_TRUE(test::waitUntil([&] { return annAbort.count == 1; }));
    EXPECT_TRUE(annAbort.reason.contains(QStringLiteral("refused")));
}

TEST(CollaborationSession, AClientWithoutTheSecretIsRefused) {
    Session session;
    session.begin();
    auto address = Address::parse(session.host->serverAddress());
    ASSERT_TRUE(address);
    // Host and port stay right and the secret keeps its length of 32 bytes, so the address still
    // parses and the refusal must come from the exchange with the host.
    address->secret = QByteArray(32, '\x11');
    auto intruder = session.join(QStringLiteral("Mallory"), address->toString());
    test::AbortWatch abort(*intruder.collaboration);
    ASSERT_TRUE(test::waitUntil([&] { return abort.count == 1; }));
    EXPECT_EQ(intruder.delegate->documents, 0) << "nothing of the document reaches it";
    EXPECT_EQ(session.host->participants().size(), 1);
    EXPECT_FALSE(session.host->isEnded()) << "one bad client does not end the session";

    // Here the address itself cannot be parsed; that too has to be reported as an abort.
    auto garbage = session.join(QStringLiteral("Garbage"), QStringLiteral("not an address"));
    test::AbortWatch garbageAbort(*garbage.collaboration);
    ASSERT_TRUE(test::waitUntil([&] { return garbageAbort.count == 1; }));
}

namespace {

// A host that speaks the greeting with the right secret, then sends what the test gives.
class ScriptedHost {
public:
    ScriptedHost() {
        EXPECT_GE(sodium_init(), 0);
        secret = QByteArray(32, '\x42');
        // Port 0 lets the system pick a free one, which address() then reads back from the server.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            // Incoming bytes are only collected; greet() looks at how many there are, not at what
            // they say.
            QObject::connect(socket, &QTcpSocket::readyRead, [this] { received.append(socket->readAll()); });
        });
    }
    QString address() const { return Address{QStringLiteral("127.0.0.1"), server.serverPort(), secret}.toString(); }
    // Must run before seal(), because it sets up the cipher state that seal() uses. It returns
    // false if the client's greeting does not arrive in time.
    bool greet() {
        // A client greeting is 32 bytes long: 8 of fixed text and a 24-byte stream header.
        if (!test::waitUntil([this] { return socket && received.size() >= 32; }))
            return false;
        unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
        // The key for this direction is derived from the shared secret, not the secret itself.
        // Number and context must match what the client uses, or it could not open a single frame.
        crypto_kdf_derive_from_key(key, sizeof key, 2, "TNDRLCOL", reinterpret_cast<const unsigned char*>(secret.data()));
        unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
        crypto_secretstream_xchacha20poly1305_init_push(&state, header, key);
        // The header goes out in the clear ahead of the frames, as the receiver needs it together
        // with the key to start decrypting.
        socket->write(QByteArray("TNDRLS1\n") + QByteArray(reinterpret_cast<char*>(header), sizeof header));
        return true;
    }
    // Encrypts a message and puts a 4-byte big-endian length in front. The length counts the
    // encrypted part, not itself: 10 bytes of message become 27 with the 17 that libsodium adds,
    // so the field says 27 and the frame has 31 bytes. Each call advances the stream state, so
    // frames must be sent in the order they were sealed.
    QByteArray seal(const QByteArray& message) {
        QByteArray frame(4 + message.size() + crypto_secretstream_xchacha20poly1305_ABYTES, Qt::Uninitialized);
        unsigned long long size = 0;
        crypto_secretstream_xchacha20poly1305_push(&state, reinterpret_cast<unsigned char*>(frame.data() + 4), &size,
                                                   reinterpret_cast<const unsigned char*>(message.data()),
                                                   size_t(message.size()), nullptr, 0,
                                                   crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        qToBigEndian(quint32(size), frame.data());
        return frame;
    }
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    QByteArray received;
    QByteArray secret;
    crypto_secretstream_xchacha20poly1305_state state{};
};

// Builds a valid welcome, encoded but not yet sealed. The client is listed under its own uuid with
// editor 2, the same number the message assigns to it, so a case that uses it fails only through
// what the case adds.
QByteArray welcomeFor(const Collaboration& client) {
    Message welcome;
    welcome.type = MessageType::Welcome;
    welcome.editor = 2;
    welcome.document = "doc";
    welcome.participants = {{QUuid::createUuid(), QStringLiteral("Host"), 1, std::nullopt},
                            {client.localParticipant()->uuid(), client.localParticipant()->name(), 2, std::nullopt}};
    return encode(welcome);
}

} // namespace

TEST(CollaborationSession, AHostThatBreaksTheProtocolEndsTheSession) {
    const struct {
        const char* what;
        std::function<QByteArray(ScriptedHost&, const Collaboration&)> frames;
        // True when a valid welcome precedes the fault, so the client should receive the document
        // once before the session ends.
        bool documentFirst;
    } cases[] = {
        {"a changed message",
         [](ScriptedHost& host, const Collaboration& client) {
             QByteArray frame = host.seal(welcomeFor(client));
             // Flips one bit in the authentication tag, which fills the last 16 bytes of the
             // frame. The length stays right, so the client reads a whole frame and then fails to
             // verify it.
             frame[frame.size() - 3] = char(frame[frame.size() - 3] ^ 0x01);
             return frame;
         },
         false},
        {"an oversized message",
         [](ScriptedHost&, const Collaboration&) {
             QByteArray length(4, Qt::Uninitialized);
             // Announces almost 4 GiB and sends nothing more. The client has to give up on the
             // length alone; waiting for the body would never end.
             qToBigEndian(quint32(0xfffffff0u), length.data());
             return length;
         },
         false},
        {"a replayed message",
         [](ScriptedHost& host, const Collaboration& client) {
             // Sealed once and sent twice. The first copy opens and delivers the document; by the
             // second the client's stream state has moved on, so the same bytes no longer verify.
             const QByteArray frame = host.seal(welcomeFor(client));
             return frame + frame;
         },
         true},
        {"a message that does not decode",
         [](ScriptedHost& host, const Collaboration& client) {
             // Sealed in a statement of its own because the order in which + evaluates its
             // operands is not fixed, and sealing the second message first would break the stream
             // order.
             const QByteArray welcome = host.seal(welcomeFor(client));
             // This frame decrypts correctly, so it is the decoding of its content that has to
             // fail.
             return welcome + host.seal(QByteArray("\x05garbage"));
         },
         true},
        {"an edit before tracking",
         [](ScriptedHost& host, const Collaboration& client) {
             // A well-formed edit whose only fault is its place: it follows directly on the
             // welcome.
             Message edit;
             edit.type = MessageType::Edit;
             edit.sequence = 1;
             edit.editor = 1;
             const QByteArray welcome = host.seal(welcomeFor(client));
             return welcome + host.seal(encode(edit));
         },
         true},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        auto delegate = std::make_shared<RecordingDelegate>();
        auto client = makeSession(QStringLiteral("Ann"));
        test::AbortWatch abort(*client);
        client->connect(host.address(), delegate);
        ASSERT_TRUE(host.greet()) << c.what;
        // The frames are built only now, since sealing needs the state that greet() has set up.
        host.socket->write(c.frames(host, *client));
        ASSERT_TRUE(test::waitUntil([&] { return abort.count == 1; })) << c.what;
        EXPECT_EQ(delegate->documents, c.documentFirst ? 1 : 0) << c.what;
        EXPECT_TRUE(client->isEnded()) << c.what;
    }
}

TEST(CollaborationSession, AJoinThatBreaksTheProtocolDropsOnlyThatConnection) {
    Session session;
    session.begin();
    const auto address = Address::parse(session.host->serverAddress());
    ASSERT_TRUE(address);
    // Raw bytes that are no greeting, and an oversized frame after a good greeting.
    for (const QByteArray& junk : {QByteArray(64, 'x'), QByteArray("TNDRLC1\n") + QByteArray(24, '\0') +
                                                              QByteArray("\xff\xff\xff\xff", 4)}) {
        // The first junk fails as a greeting. The second has the 8 bytes of text and 24 of header
        // that a greeting needs, then a length of 0xffffffff, so it fails one step later, at the
        // first frame.
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, address->port);
        ASSERT_TRUE(test::waitUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
        raw.write(junk);
        // The test never closes the socket itself, so reaching this state means that the host
        // dropped the connection.
        ASSERT_TRUE(test::waitUntil([&] { return raw.state() == QAbstractSocket::UnconnectedState; }));
    }
    EXPECT_FALSE(session.host->isEnded());
    auto ann = session.join(QStringLiteral("Ann"));
    ASSERT_TRUE(test::waitUntil([&] { return ann.delegate->tracking == 1; })) << "the host still serves";
}

TEST(GroupActivities, NoSharedActivitiesOnThisDesktop) {
    // The flags start opposite to the expected result, so the test passes only if the callback ran
    // and reported false.
    bool answered = false, started = true;
    GroupActivitiesCoordinator::shared().share({}, "doc", QStringLiteral("Doc"), [&](bool didStart) {
        answered = true;
        started = didStart;
    });
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_FALSE(started);
    EXPECT_FALSE(GroupActivitySharingController::make(CollaborateGroupActivity(QStringLiteral("Doc"))));
}

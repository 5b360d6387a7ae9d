/*
 * Runs a shared editing session as a star: one host listens on this computer, and clients exchange
 * messages with it alone. A client joins, gets the starting document and the participants, reports
 * ready once the document is loaded, and is then sent the edits logged so far. The host gives
 * every edit its sequence number, logs it and relays it to the other ready clients, while cursors
 * and arrivals go to everyone who has joined. Remote edits reach the document through the
 * delegate, and a refused edit or a broken protocol ends the session. Every ending runs through
 * one function that acts once and then posts the abort notification.
 */
#include "Frameworks/VeskCollaboration/Collaboration.h"

#include "Frameworks/VeskCollaboration/CollaborationChannel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sodium.h>

using CollaborationWire::Message;
using CollaborationWire::MessageType;
using CollaborationWire::ParticipantInfo;

const QString Collaboration::cursorPositionDidChange = QStringLiteral("CollaborationCursorPositionDidChange");
const QString Collaboration::connectionDidAbort = QStringLiteral("CollaborationConnectionDidAbort");
const QString Collaboration::participantsDidChange = QStringLiteral("CollaborationParticipantsDidChange");
const QString Collaboration::abortReasonKey = QStringLiteral("reason");

namespace {

// A joining connection has this long to prove it knows the secret and to say who it is.
constexpr int joinTimeoutMilliseconds = 10000;

// One set for the whole process, so any session can ask whether an address belongs to a server
// started here. It is built on first use.
QSet<QString>& localServerAddresses() {
    static QSet<QString> addresses;
    return addresses;
}

Message messageOfType(MessageType type) {
    Message message;
    message.type = type;
    return message;
}

} // namespace

// The host's record of one connection. It starts without a participant and gets one when its join
// is accepted; Welcomed means the document was sent, Ready that the client asked for the edits.
// The channel and timer are guarded pointers because they belong to Qt's object tree and may be
// gone before the record is.
struct Collaboration::Peer {
    enum class State { AwaitingJoin, Welcomed, Ready };
    QPointer<CollaborationChannel> channel;
    QPointer<QTimer> joinTimer;
    std::shared_ptr<Participant> participant;
    State state = State::AwaitingJoin;
};

// A null participant is replaced by a nameless one, so the local participant can be used
// everywhere without a check. m_context is the receiver of the signal connections made below,
// which ties their lambdas, and the raw pointers they capture, to its lifetime.
Collaboration::Collaboration(std::shared_ptr<Participant> participant)
    : m_localParticipant(participant ? std::move(participant) : std::make_shared<Participant>(QString()))
    , m_context(std::make_unique<QObject>()) {
    m_participants.append(m_localParticipant);
}

Collaboration::~Collaboration() {
    if (m_address)
        localServerAddresses().remove(m_address->toString());
    m_peers.clear();
    // Deleting the context deletes the server and timers it owns and cuts the connections whose
    // lambdas captured this object, so none of them can run afterwards.
    m_context.reset();
}

// Empty for a client, before the server has started and after the session has ended, though the
// address itself is still stored then.
QString Collaboration::serverAddress() const {
    return m_isHost && m_address && !m_ended ? m_address->toString() : QString();
}

bool Collaboration::isLocalServerAddress(const QString& address) {
    return localServerAddresses().contains(address);
}

std::shared_ptr<Participant> Collaboration::participantWithUUID(const QUuid& uuid) const {
    for (const auto& participant : m_participants) {
        if (participant->uuid() == uuid)
            return participant;
    }
    return nullptr;
}

void Collaboration::setFollowedParticipantID(std::optional<QUuid> uuid) {
    if (m_followedParticipantID == uuid)
        return;
    m_followedParticipantID = uuid;
    kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
}

ParticipantInfo Collaboration::infoOf(const Participant& participant) const {
    ParticipantInfo info;
    info.uuid = participant.uuid();
    info.name = participant.name();
    info.editor = participant.editor();
    info.cursor = participant.cursorPath();
    return info;
}

// --- Notifications and the end ---

void Collaboration::postAsync(const QString& name, const QVariantMap& userInfo) {
    // The lock fails when no shared pointer owns the session, and also while it is being
    // destroyed. The notification is then posted at once, since nothing could keep the object
    // alive until a later turn. Otherwise the captured pointer holds the session until the
    // observers have run.
    std::shared_ptr<Collaboration> self = weak_from_this().lock();
    const bool aborting = name == connectionDidAbort;
    if (!self) {
        kit::NotificationCenter::defaultCenter().post(name, this, userInfo);
        if (aborting)
            m_delegate.reset();
        return;
    }
    kit::runOnMainAsync([self, name, userInfo, aborting] {
        kit::NotificationCenter::defaultCenter().post(name, self.get(), userInfo);
        // The delegate is let go only now: the session may have ended inside one of its own calls.
        if (aborting)
            self->m_delegate.reset();
    });
}

void Collaboration::postCursorChange(const QUuid& uuid) {
    kit::NotificationCenter::defaultCenter().post(cursorPositionDidChange, this,
                                                  {{QStringLiteral("participant"), uuid}});
}

void Collaboration::abort(const QString& reason) {
    finish(reason, false);
}

void Collaboration::endSession() {
    finish(QString(), true);
}

// Ends the session for both roles. endSession gives an empty reason and tells the other side;
// abort gives its reason and just closes the connections, so the others notice the loss through
// their own channels.
void Collaboration::finish(const QString& reason, bool notifyPeers) {
    if (m_ended)
        return;
    // Set before anything is closed: if closing a channel reports a failure that leads back here,
    // the second call returns at once and the abort notification is posted a single time.
    m_ended = true;
    m_editTracking = false;
    if (notifyPeers) {
        // Leave has to be sent before the channels close. A client that gets it aborts with the
        // host's message, while a host drops the peer and tells the rest. Connections that have
        // not joined are closed without it.
        const QByteArray leave = CollaborationWire::encode(messageOfType(MessageType::Leave));
        if (m_channel)
            m_channel->send(leave);
        for (const auto& peer : m_peers) {
            if (peer->channel && peer->participant)
                peer->channel->send(leave);
        }
    }
    if (m_channel)
        m_channel->close();
    for (const auto& peer : m_peers) {
        if (peer->channel)
            peer->channel->close();
        if (peer->joinTimer)
            peer->joinTimer->stop();
    }
    if (m_server)
        m_server->close();
    if (m_address)
        localServerAddresses().remove(m_address->toString());
    postAsync(connectionDidAbort, {{abortReasonKey, reason}});
}

void Collaboration::deliverRemoteEdit(const LoggedEdit& edit) {
    if (!m_delegate)
        return;
    std::weak_ptr<Collaboration> weak = weak_from_this();
    Collaboration* raw = this;
    // Noted now because a weak pointer that is empty later could mean two things: the session was
    // never shared, so the raw pointer is the one to use, or it has been destroyed and must not be
    // touched.
    const bool shared = !weak.expired();
    const EditPath path = edit.path;
    const QByteArray payload = edit.payload;
    // The delegate is handed this function rather than the result, and runs it on the registry
    // that holds its state. Path and payload are copied in, so it does not depend on the edit
    // passed here. It returns the tree moves the edit caused, or an empty list when the edit was
    // refused and the session aborted.
    auto changes = [weak, raw, shared, path, payload](CRDTRegistry& registry) {
        std::vector<CRDTTree::Move> moves;
        kit::Error error;
        if (!registry.applyRemoteEdit(path, payload, &moves, &error)) {
            // A state that refused an edit can no longer follow the others: the session ends.
            if (auto self = weak.lock())
                self->abort(QStringLiteral("An edit was refused: %1").arg(error.localizedDescription()));
            else if (!shared)
                raw->abort(QStringLiteral("An edit was refused: %1").arg(error.localizedDescription()));
            return std::vector<CRDTTree::Move>();
        }
        return moves;
    };
    m_delegate->remoteEdit(*this, edit.path, changes);
}

// --- Local changes ---

void Collaboration::setLocalCursor(std::optional<EditPath> path) {
    m_localParticipant->setCursorPath(std::move(path));
    if (m_ended)
        return;
    Message message = messageOfType(MessageType::Cursor);
    message.participant.uuid = m_localParticipant->uuid();
    message.participant.cursor = m_localParticipant->cursorPath();
    if (m_isHost)
        broadcast(message);
    else if (m_channel && m_received)
        m_channel->send(CollaborationWire::encode(message));
}

// Edits made before tracking begins or after the end are dropped here without an error. The host
// numbers and logs its edit before broadcasting it, so a client that becomes ready later finds it
// in the log. A client leaves the sequence unset, as the host assigns it, and does not get its own
// edit back.
void Collaboration::sendEdit(const EditPath& path, const QByteArray& payload) {
    if (m_ended || !m_editTracking)
        return;
    Message message = messageOfType(MessageType::Edit);
    message.editor = m_localParticipant->editor();
    message.path = path;
    message.payload = payload;
    if (m_isHost) {
        message.sequence = m_nextSequence++;
        m_log.append({message.sequence, message.editor, path, payload});
        broadcast(message, nullptr, true);
    } else if (m_channel) {
        m_channel->send(CollaborationWire::encode(message));
    }
}

// --- Client ---

void Collaboration::connect(const QString& serverAddress, std::shared_ptr<CollaborationDelegate> delegate) {
    m_delegate = std::move(delegate);
    if (m_ended || m_isHost || m_channel)
        return;
    m_address = CollaborationWire::Address::parse(serverAddress);
    if (!m_address) {
        abort(QStringLiteral("\"%1\" is not the address of a collaboration.").arg(serverAddress));
        return;
    }
    auto* socket = new QTcpSocket();
    m_channel = new CollaborationChannel(socket, CollaborationChannel::Side::Client, m_address->secret, m_context.get());
    QObject::connect(m_channel, &CollaborationChannel::messageReceived, m_context.get(),
                     [this](const QByteArray& bytes) { clientReceived(bytes); });
    QObject::connect(m_channel, &CollaborationChannel::failed, m_context.get(), [this](const QString& reason) {
        // Before the document has arrived a failure means the join itself did not succeed, so the
        // reason is worded that way; afterwards it is passed on as it is.
        abort(m_received ? reason : QStringLiteral("Could not join the collaboration: %1").arg(reason));
    });
    Message join = messageOfType(MessageType::Join);
    join.participant.uuid = m_localParticipant->uuid();
    join.participant.name = m_localParticipant->name();
    // The join is given to the channel before the socket starts to connect, which makes it the
    // first message the host reads. The host drops a peer that opens with anything else.
    m_channel->send(CollaborationWire::encode(join));
    socket->connectToHost(QHostAddress(m_address->host), m_address->port);
}

// Checks each message against the stage the client has reached: Welcome first, then Tracking, then
// edits. A message out of turn ends the session instead of being skipped, because a client that
// missed a step could no longer match the host.
void Collaboration::clientReceived(const QByteArray& bytes) {
    QString reason;
    const std::optional<Message> decoded = CollaborationWire::decode(bytes, &reason);
    if (!decoded) {
        abort(QStringLiteral("The host sent a damaged message (%1).").arg(reason));
        return;
    }
    const Message& message = *decoded;
    auto broken = [this](const QString& what) { abort(QStringLiteral("The host broke the protocol: %1.").arg(what)); };
    switch (message.type) {
    case MessageType::Welcome: {
        if (m_received)
            return broken(QStringLiteral("a second document"));
        // The new list is built aside and replaces m_participants once every entry has passed. The
        // local participant keeps its own object, so pointers to it stay valid, and takes the
        // editor number the host chose.
        QList<std::shared_ptr<Participant>> participants;
        QSet<QUuid> seen;
        bool sawLocal = false;
        for (const ParticipantInfo& info : message.participants) {
            if (seen.contains(info.uuid))
                return broken(QStringLiteral("a participant twice"));
            seen.insert(info.uuid);
            std::shared_ptr<Participant> participant;
            if (info.uuid == m_localParticipant->uuid()) {
                // The welcome names this client's editor number twice, on its own and in the
                // participant list, and the two must agree.
                if (info.editor != message.editor)
                    return broken(QStringLiteral("a wrong editor number"));
                participant = m_localParticipant;
                sawLocal = true;
            } else {
                participant = std::make_shared<Participant>(info.name, info.uuid);
                participant->setCursorPath(info.cursor);
            }
            participant->setEditor(info.editor);
            participants.append(participant);
        }
        if (!sawLocal)
            return broken(QStringLiteral("a list without this participant"));
        m_received = true;
        m_participants = participants;
        kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
        if (m_delegate) {
            std::weak_ptr<Collaboration> weak = weak_from_this();
            QPointer<CollaborationChannel> channel = m_channel;
            // The delegate calls this function when it has loaded the document, possibly much
            // later, so it holds the session and channel weakly and does nothing if either is gone
            // or the session has ended. Until Ready is sent the host sends no edits, so none can
            // arrive ahead of the document.
            m_delegate->receivedDocument(message.document, [weak, channel] {
                auto self = weak.lock();
                if (self && !self->m_ended && channel)
                    channel->send(CollaborationWire::encode(messageOfType(MessageType::Ready)));
            });
        }
        return;
    }
    case MessageType::Tracking:
        if (!m_received || m_editTracking)
            return broken(QStringLiteral("edit tracking out of turn"));
        m_editTracking = true;
        if (m_delegate)
            m_delegate->beganEditTracking(*this);
        return;
    case MessageType::Edit:
        if (!m_editTracking)
            return broken(QStringLiteral("an edit before edit tracking"));
        // Gaps are allowed, because the host numbers this client's own edits too and does not send
        // them back. After edit 4 the next expected number is 5; if 5 was this client's own, 6
        // arrives and is accepted, while another 4 would end the session.
        if (message.sequence < m_nextSequence)
            return broken(QStringLiteral("an edit out of order"));
        m_nextSequence = message.sequence + 1;
        deliverRemoteEdit({message.sequence, message.editor, message.path, message.payload});
        return;
    case MessageType::Cursor: {
        if (!m_received)
            return broken(QStringLiteral("a cursor before the document"));
        std::shared_ptr<Participant> participant = participantWithUUID(message.participant.uuid);
        // An unknown participant is ignored rather than treated as an error, and the local cursor
        // is not overwritten by what the host says of it.
        if (!participant || participant == m_localParticipant)
            return;
        participant->setCursorPath(message.participant.cursor);
        postCursorChange(participant->uuid());
        return;
    }
    case MessageType::Joined: {
        if (!m_received)
            return broken(QStringLiteral("a participant before the document"));
        if (participantWithUUID(message.participant.uuid))
            return broken(QStringLiteral("a participant twice"));
        if (m_participants.size() >= CollaborationWire::maxParticipants)
            return broken(QStringLiteral("too many participants"));
        auto participant = std::make_shared<Participant>(message.participant.name, message.participant.uuid);
        participant->setEditor(message.participant.editor);
        participant->setCursorPath(message.participant.cursor);
        m_participants.append(participant);
        kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
        postCursorChange(participant->uuid());
        return;
    }
    case MessageType::Left: {
        std::shared_ptr<Participant> participant = participantWithUUID(message.participant.uuid);
        if (!participant || participant == m_localParticipant)
            return;
        m_participants.removeAll(participant);
        // Someone who leaves moves to the departed list instead of being forgotten, and is no
        // longer followed if they were. The edits they made stay in the document.
        m_departedParticipants.append(participant);
        if (m_followedParticipantID == participant->uuid())
            m_followedParticipantID.reset();
        kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
        postCursorChange(participant->uuid());
        return;
    }
    case MessageType::Leave:
        abort(QStringLiteral("The host ended the collaboration."));
        return;
    case MessageType::Join:
    case MessageType::Ready:
        return broken(QStringLiteral("a client's message"));
    }
}

// --- Server ---

bool Collaboration::beginServer(const QByteArray& documentData, std::shared_ptr<CollaborationDelegate> delegate,
                                kit::Error* error) {
    auto refuse = [error](const QString& reason) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                                   QStringLiteral("The collaboration could not start."), reason));
        return false;
    };
    if (m_ended || m_isHost || m_channel)
        return refuse(QStringLiteral("This collaboration is already under way or over."));
    // Room for the welcome's other fields within one message.
    if (documentData.size() > CollaborationWire::maxMessageSize - 1024 * 1024)
        return refuse(QStringLiteral("The document is too large to share."));
    // libsodium must be initialised before its random generator is used. It returns a negative
    // number on failure and 1 if it was already initialised, so just the negative case is refused.
    if (sodium_init() < 0)
        return refuse(QStringLiteral("No secure random numbers are available."));
    auto* server = new QTcpServer(m_context.get());
    // Loopback only: the session is for copies of the program on this computer.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        const QString reason = server->errorString();
        delete server;
        return refuse(reason);
    }
    m_server = server;
    // Fresh random bytes for each session, carried inside the address, so whoever is given the
    // address also has the secret the channels are set up with.
    QByteArray secret(crypto_kdf_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(secret.data(), size_t(secret.size()));
    m_address = CollaborationWire::Address{QHostAddress(QHostAddress::LocalHost).toString(), server->serverPort(),
                                           secret};
    localServerAddresses().insert(m_address->toString());
    m_isHost = true;
    m_localParticipant->setEditor(1);
    m_documentData = documentData;
    m_delegate = std::move(delegate);
    QObject::connect(server, &QTcpServer::newConnection, m_context.get(), [this] { acceptConnections(); });
    kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
    // The host has the document already, so it tracks edits from the start, without the Ready and
    // Tracking exchange. The flag is set before the delegate is told, so an edit sent from within
    // that call is not dropped.
    m_editTracking = true;
    if (m_delegate)
        m_delegate->beganEditTracking(*this);
    return true;
}

void Collaboration::acceptConnections() {
    // One signal may stand for several waiting connections, so the loop empties the queue.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // The host itself takes one place, hence the limit of one less than maxParticipants.
        // Connections that have not joined yet count as well.
        if (m_ended || qsizetype(m_peers.size()) >= CollaborationWire::maxParticipants - 1) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto peer = std::make_unique<Peer>();
        // The lambdas below may hold this plain pointer because the record stays at one heap
        // address while m_peers grows, and dropPeer disconnects the channel and stops the timer
        // before freeing it.
        Peer* raw = peer.get();
        peer->channel =
            new CollaborationChannel(socket, CollaborationChannel::Side::Server, m_address->secret, m_context.get());
        // Until the join is accepted a connection may send just small handshake messages; the Join
        // case raises the limit to the full size.
        peer->channel->setMaximumMessageSize(CollaborationWire::maxHandshakeMessageSize);
        QObject::connect(peer->channel, &CollaborationChannel::messageReceived, m_context.get(),
                         [this, raw](const QByteArray& bytes) { serverReceived(raw, bytes); });
        QObject::connect(peer->channel, &CollaborationChannel::failed, m_context.get(),
                         [this, raw](const QString& reason) { dropPeer(raw, reason); });
        peer->joinTimer = new QTimer(m_context.get());
        peer->joinTimer->setSingleShot(true);
        QObject::connect(peer->joinTimer, &QTimer::timeout, m_context.get(), [this, raw] {
            dropPeer(raw, QStringLiteral("did not join in time"));
        });
        peer->joinTimer->start(joinTimeoutMilliseconds);
        m_peers.push_back(std::move(peer));
    }
}

// Encodes the message once for all receivers and skips those that have not joined. readyOnly is
// for edits: a welcomed client that is still loading would reject them, and gets them from the log
// when it reports ready.
void Collaboration::broadcast(const Message& message, const Peer* except, bool readyOnly) {
    const QByteArray bytes = CollaborationWire::encode(message);
    for (const auto& peer : m_peers) {
        if (peer.get() == except || !peer->channel || !peer->participant)
            continue;
        if (readyOnly && peer->state != Peer::State::Ready)
            continue;
        peer->channel->send(bytes);
    }
}

void Collaboration::dropPeer(Peer* peer, const QString&) {
    auto found = std::find_if(m_peers.begin(), m_peers.end(), [peer](const auto& p) { return p.get() == peer; });
    if (found == m_peers.end())
        return;
    // Taken out of the list first, so the Left broadcast below does not go to the leaving peer and
    // a second drop finds nothing. The local pointer keeps the record alive until the function
    // returns.
    std::unique_ptr<Peer> dropped = std::move(*found);
    m_peers.erase(found);
    // The channel may be the one calling: it goes on the next turn.
    if (dropped->channel) {
        dropped->channel->close();
        dropped->channel->disconnect(m_context.get());
        dropped->channel->deleteLater();
    }
    if (dropped->joinTimer) {
        dropped->joinTimer->stop();
        dropped->joinTimer->deleteLater();
    }
    // A connection that never joined was not announced to anyone, so it goes without a message or
    // notification.
    if (!dropped->participant || m_ended)
        return;
    const std::shared_ptr<Participant> participant = dropped->participant;
    m_participants.removeAll(participant);
    m_departedParticipants.append(participant);
    if (m_followedParticipantID == participant->uuid())
        m_followedParticipantID.reset();
    Message left = messageOfType(MessageType::Left);
    left.participant.uuid = participant->uuid();
    broadcast(left);
    kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
    postCursorChange(participant->uuid());
}

// Handles one client message according to how far that client has come. dropPeer frees the record,
// so each call to it is followed by a return and peer must not be used after it.
void Collaboration::serverReceived(Peer* peer, const QByteArray& bytes) {
    if (m_ended)
        return;
    QString reason;
    const std::optional<Message> decoded = CollaborationWire::decode(bytes, &reason);
    if (!decoded)
        return dropPeer(peer, reason);
    const Message& message = *decoded;
    switch (message.type) {
    case MessageType::Join: {
        // The uuid must differ from that of everyone present, the host included. Someone who has
        // left may return with the same uuid, but gets a new editor number.
        if (peer->state != Peer::State::AwaitingJoin || message.version != CollaborationWire::protocolVersion ||
            participantWithUUID(message.participant.uuid))
            return dropPeer(peer, QStringLiteral("a join out of turn"));
        // Line breaks and runs of spaces become single spaces and the ends are trimmed, so a name
        // made of blanks alone turns into Guest.
        QString name = message.participant.name.simplified();
        if (name.isEmpty())
            name = QStringLiteral("Guest");
        auto participant = std::make_shared<Participant>(name, message.participant.uuid);
        // Numbers are counted upwards and not given out again when someone leaves, as logged edits
        // still carry the old one.
        participant->setEditor(m_nextEditor++);
        peer->participant = participant;
        peer->state = Peer::State::Welcomed;
        peer->joinTimer->stop();
        peer->channel->setMaximumMessageSize(CollaborationWire::maxMessageSize);
        // Added before the welcome is built, because a client refuses a list that does not include
        // itself. The others then learn of the newcomer through Joined, which skips the new peer
        // since its welcome already lists everyone.
        m_participants.append(participant);
        Message welcome = messageOfType(MessageType::Welcome);
        welcome.editor = participant->editor();
        welcome.document = m_documentData;
        for (const auto& each : m_participants)
            welcome.participants.append(infoOf(*each));
        peer->channel->send(CollaborationWire::encode(welcome));
        Message joined = messageOfType(MessageType::Joined);
        joined.participant = infoOf(*participant);
        broadcast(joined, peer);
        kit::NotificationCenter::defaultCenter().post(participantsDidChange, this);
        postCursorChange(participant->uuid());
        return;
    }
    case MessageType::Ready: {
        if (peer->state != Peer::State::Welcomed)
            return dropPeer(peer, QStringLiteral("ready out of turn"));
        peer->state = Peer::State::Ready;
        // Tracking goes first, because the client treats an edit before it as a broken protocol.
        // The whole log follows in order, as the welcome carried the document as it was when the
        // session started; this covers edits made while the client was loading.
        peer->channel->send(CollaborationWire::encode(messageOfType(MessageType::Tracking)));
        for (const LoggedEdit& edit : m_log) {
            Message replay = messageOfType(MessageType::Edit);
            replay.sequence = edit.sequence;
            replay.editor = edit.editor;
            replay.path = edit.path;
            replay.payload = edit.payload;
            peer->channel->send(CollaborationWire::encode(replay));
        }
        return;
    }
    case MessageType::Edit: {
        if (peer->state != Peer::State::Ready)
            return dropPeer(peer, QStringLiteral("an edit before edit tracking"));
        // The host orders the edits and names their editor: a client cannot speak for another.
        LoggedEdit edit{m_nextSequence++, peer->participant->editor(), message.path, message.payload};
        // Logged and relayed before the host's own delegate gets it. The sender is left out of the
        // relay because the edit is its own.
        m_log.append(edit);
        Message relay = messageOfType(MessageType::Edit);
        relay.sequence = edit.sequence;
        relay.editor = edit.editor;
        relay.path = edit.path;
        relay.payload = edit.payload;
        broadcast(relay, peer, true);
        deliverRemoteEdit(edit);
        return;
    }
    case MessageType::Cursor: {
        if (peer->state == Peer::State::AwaitingJoin)
            return dropPeer(peer, QStringLiteral("a cursor before joining"));
        // The relay takes the uuid from the peer's own record, not from the message, so a client
        // can move no cursor but its own.
        peer->participant->setCursorPath(message.participant.cursor);
        Message relay = messageOfType(MessageType::Cursor);
        relay.participant.uuid = peer->participant->uuid();
        relay.participant.cursor = message.participant.cursor;
        broadcast(relay, peer);
        postCursorChange(peer->participant->uuid());
        return;
    }
    case MessageType::Leave:
        return dropPeer(peer, QStringLiteral("left"));
    case MessageType::Welcome:
    case MessageType::Tracking:
    case MessageType::Joined:
    case MessageType::Left:
        return dropPeer(peer, QStringLiteral("a host's message"));
    }
}

#pragma once

#include "Frameworks/VeskCollaboration/CollaborationDelegate.h"
#include "Frameworks/VeskCollaboration/CollaborationWire.h"
#include "Frameworks/VeskCollaboration/EditPath.h"
#include "Frameworks/VeskCollaboration/Participant.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class CollaborationChannel;
class QTcpServer;
class VSStyleContext;

// A live collaboration session, as host or as client. The host serves its document's bytes and orders every edit;
// clients join with the address (which carries the session's secret), receive the document, then the edits.
// Everything runs on the main thread, on its event loop.
//
// Notifications (object: the collaboration) are posted on the main thread: `cursorPositionDidChange` with
// "participant" (the participant's uuid) when a cursor moved or a participant came or went, `participantsDidChange`
// when the list changed, and `connectionDidAbort` (after the session ended, by a failure or by endSession) once.
// The delegate is kept until the session ends.
class Collaboration : public std::enable_shared_from_this<Collaboration> {
public:
    static const QString cursorPositionDidChange;
    static const QString connectionDidAbort;
    static const QString participantsDidChange;
    // The reason an abort gives in its user info under this key (a string).
    static const QString abortReasonKey;

    explicit Collaboration(std::shared_ptr<Participant> participant);
    ~Collaboration();
    Collaboration(const Collaboration&) = delete;
    Collaboration& operator=(const Collaboration&) = delete;

    std::shared_ptr<CollaborationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<CollaborationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Joins the session at the address in the background. An address that does not parse aborts the session.
    void connect(const QString& serverAddress, std::shared_ptr<CollaborationDelegate> delegate);
    // Hosts a session of the document's bytes on the loopback address; false (with the error) when it cannot
    // listen or the document is too large. Edit tracking begins at once.
    bool beginServer(const QByteArray& documentData, std::shared_ptr<CollaborationDelegate> delegate,
                     kit::Error* error = nullptr);

    bool isHost() const { return m_isHost; }
    bool isEnded() const { return m_ended; }
    bool isEditTracking() const { return m_editTracking; }
    // The running server's address with its secret; empty for a client or before the server listens.
    QString serverAddress() const;
    QString urlPrefix() const { return m_urlPrefix; }
    void setUrlPrefix(const QString& prefix) { m_urlPrefix = prefix; }
    std::shared_ptr<VSStyleContext> styleContext() const { return m_styleContext; }
    void setStyleContext(std::shared_ptr<VSStyleContext> context) { m_styleContext = std::move(context); }

    // The current participants, the local one included, the host first.
    QList<std::shared_ptr<Participant>> participants() const { return m_participants; }
    std::shared_ptr<Participant> localParticipant() const { return m_localParticipant; }
    std::shared_ptr<Participant> participantWithUUID(const QUuid& uuid) const;
    // Participants that left and whose marks the application still has to remove; it empties the list.
    QList<std::shared_ptr<Participant>> departedParticipants() const { return m_departedParticipants; }
    void setDepartedParticipants(QList<std::shared_ptr<Participant>> participants) {
        m_departedParticipants = std::move(participants);
    }
    std::optional<QUuid> followedParticipantID() const { return m_followedParticipantID; }
    void setFollowedParticipantID(std::optional<QUuid> uuid);

    // Where the local user is; setting it tells the others.
    std::optional<EditPath> localCursor() const { return m_localParticipant->cursorPath(); }
    void setLocalCursor(std::optional<EditPath> path);

    // A local edit of the shared state, sent to the others while edit tracking lasts.
    void sendEdit(const EditPath& path, const QByteArray& payload);

    // Leaves the session (a host ends it for everyone) and posts connectionDidAbort.
    void endSession();

    // The addresses of the sessions this process hosts now.
    static bool isLocalServerAddress(const QString& address);

private:
    struct Peer;
    struct LoggedEdit {
        quint64 sequence;
        qint64 editor;
        EditPath path;
        QByteArray payload;
    };

    void abort(const QString& reason);
    void finish(const QString& reason, bool notifyPeers);
    void postAsync(const QString& name, const QVariantMap& userInfo = {});
    void postCursorChange(const QUuid& uuid);
    void deliverRemoteEdit(const LoggedEdit& edit);
    CollaborationWire::ParticipantInfo infoOf(const Participant& participant) const;

    // Client side.
    void clientReceived(const QByteArray& bytes);
    // Server side.
    void acceptConnections();
    void serverReceived(Peer* peer, const QByteArray& bytes);
    void dropPeer(Peer* peer, const QString& reason);
    void broadcast(const CollaborationWire::Message& message, const Peer* except = nullptr, bool readyOnly = false);

    std::shared_ptr<Participant> m_localParticipant;
    std::shared_ptr<CollaborationDelegate> m_delegate;
    std::shared_ptr<VSStyleContext> m_styleContext;
    QList<std::shared_ptr<Participant>> m_participants;
    QList<std::shared_ptr<Participant>> m_departedParticipants;
    std::optional<QUuid> m_followedParticipantID;
    QString m_urlPrefix;
    bool m_isHost = false;
    bool m_ended = false;
    bool m_editTracking = false;
    bool m_received = false;

    // The sockets' owner: the connections end with the session.
    std::unique_ptr<QObject> m_context;
    QPointer<CollaborationChannel> m_channel; // client
    QPointer<QTcpServer> m_server;
    std::optional<CollaborationWire::Address> m_address;
    QByteArray m_documentData;
    std::vector<std::unique_ptr<Peer>> m_peers;
    QList<LoggedEdit> m_log;
    quint64 m_nextSequence = 1;
    qint64 m_nextEditor = 2;
};

#pragma once

#include "Frameworks/VeskCollaboration/EditPath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The messages of a session (docs/collaboration-protocol.md): what each carries, and their checked encoding. A
// message that breaks any rule decodes to none with the reason; the connection that sent it is closed.
namespace CollaborationWire {

constexpr quint32 protocolVersion = 1;
// Plaintext limits. A frame beyond its limit is refused before it is read.
constexpr qint64 maxMessageSize = 64 * 1024 * 1024;
constexpr qint64 maxHandshakeMessageSize = 64 * 1024;
constexpr int maxNameBytes = 1024;
constexpr int maxPathComponents = 64;
constexpr int maxPathComponentBytes = 4096;
constexpr int maxParticipants = 64;

enum class MessageType : quint8 {
    Join = 1,     // client: version, its uuid and name
    Welcome = 2,  // server: the client's editor number, the document, the participants
    Ready = 3,    // client: the copy is open
    Tracking = 4, // server: edits are tracked from here; the session's edits so far follow
    Edit = 5,     // either: sequence (server's order; 0 from a client), origin editor, path, payload
    Cursor = 6,   // either: whose cursor, and where (or nowhere)
    Joined = 7,   // server: a participant came
    Left = 8,     // server: a participant went
    Leave = 9,    // either: the sender ends its part of the session
};

struct ParticipantInfo {
    QUuid uuid;
    QString name;
    qint64 editor = 0;
    std::optional<EditPath> cursor;
};

struct Message {
    MessageType type = MessageType::Leave;
    quint32 version = protocolVersion;
    ParticipantInfo participant;
    QByteArray document;
    QList<ParticipantInfo> participants;
    quint64 sequence = 0;
    qint64 editor = 0;
    EditPath path;
    QByteArray payload;
};

QByteArray encode(const Message& message);
std::optional<Message> decode(const QByteArray& bytes, QString* reason = nullptr);

// A server address: "host:port/secret", the secret 32 random bytes in 64 lower-case hexadecimal digits; an IPv6
// host stands in brackets.
struct Address {
    QString host;
    quint16 port = 0;
    QByteArray secret; // 32 bytes

    QString toString() const;
    static std::optional<Address> parse(const QString& text);
};

} // namespace CollaborationWire

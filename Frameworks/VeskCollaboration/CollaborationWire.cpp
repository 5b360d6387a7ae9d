/*
 * Turns messages into bytes and back, and session addresses into text and back. encode writes a
 * type byte and then that type's fields through Writer; decode reads the same fields in the same
 * order through Reader, so the two switches must change together. Numbers are big-endian, and
 * texts and byte fields carry a four-byte length. Writer checks nothing: limits are enforced on
 * reading, where the first failure makes the whole message invalid.
 */
#include "Frameworks/VeskCollaboration/CollaborationWire.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QtEndian>

namespace CollaborationWire {

namespace {

// In bytes; the address spells it as twice as many hex digits, 64.
constexpr int secretSize = 32;

class Writer {
public:
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u32(quint32 value) {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
    }
    void u64(quint64 value) {
        char raw[8];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 8);
    }
    // The length goes first: the three bytes "abc" become 00 00 00 03 61 62 63.
    void bytes(const QByteArray& data) {
        u32(quint32(data.size()));
        m_bytes.append(data);
    }
    void string(const QString& text) { bytes(text.toUtf8()); }
    void uuid(const QUuid& id) { m_bytes.append(id.toRfc4122()); }
    // A component count, then each component as a text. The path "a", "bc" takes 4 + 5 + 6 = 15
    // bytes.
    void path(const EditPath& path) {
        u32(quint32(path.components().size()));
        for (const QString& component : path.components())
            string(component);
    }
    // The flag keeps "no path" (one byte, 0) apart from an empty path (1 and a zero count, five
    // bytes).
    void optionalPath(const std::optional<EditPath>& path) {
        u8(path ? 1 : 0);
        if (path)
            this->path(*path);
    }
    void participant(const ParticipantInfo& info) {
        uuid(info.uuid);
        string(info.name);
        u64(quint64(info.editor));
        optionalPath(info.cursor);
    }
    const QByteArray& result() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads with every length checked against what is left; the first failure sticks and names its reason.
class Reader {
public:
    // Only a reference is kept, so the bytes must outlive the reader.
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes) {}

    bool ok() const { return m_reason.isEmpty(); }
    const QString& reason() const { return m_reason; }
    bool atEnd() const { return m_offset == m_bytes.size(); }
    // An empty reason means success, so the reason given must not be empty.
    void fail(const QString& reason) {
        if (m_reason.isEmpty())
            m_reason = reason;
    }

    // take has already moved the offset past the value, so the read looks back from it. The 0
    // returned on failure is also a valid value; only ok() tells them apart. The wider reads below
    // work the same way.
    quint8 u8() {
        if (!take(1))
            return 0;
        return quint8(m_bytes.at(m_offset - 1));
    }
    quint32 u32() {
        if (!take(4))
            return 0;
        return qFromBigEndian<quint32>(m_bytes.constData() + m_offset - 4);
    }
    quint64 u64() {
        if (!take(8))
            return 0;
        return qFromBigEndian<quint64>(m_bytes.constData() + m_offset - 8);
    }
    QByteArray bytes(qint64 limit) {
        const quint32 size = u32();
        if (!ok())
            return {};
        // The limit is checked before anything is copied, and separately from the bytes left, so
        // each case gets its own reason.
        if (qint64(size) > limit) {
            fail(QStringLiteral("a field is longer than allowed"));
            return {};
        }
        if (!take(qint64(size)))
            return {};
        return m_bytes.mid(m_offset - qsizetype(size), qsizetype(size));
    }
    QString string(qint64 limit) {
        const QByteArray raw = bytes(limit);
        if (!ok())
            return {};
        if (raw.contains('\0')) {
            fail(QStringLiteral("a text holds a NUL character"));
            return {};
        }
        // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold
        // it back for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(raw);
        if (decoder.hasError()) {
            fail(QStringLiteral("a text is not UTF-8"));
            return {};
        }
        return text;
    }
    // Sixteen raw bytes without a length. The null uuid is refused, so a decoded participant has
    // an identity.
    QUuid uuid() {
        if (!take(16))
            return {};
        const QUuid id = QUuid::fromRfc4122(QByteArrayView(m_bytes.constData() + m_offset - 16, 16));
        if (id.isNull())
            fail(QStringLiteral("a participant has no identity"));
        return id;
    }
    EditPath path() {
        const quint32 count = u32();
        if (!ok())
            return {};
        if (count > quint32(maxPathComponents)) {
            fail(QStringLiteral("a path is too deep"));
            return {};
        }
        QStringList components;
        // The count comes from the peer, so the loop also stops at the first failed component. The
        // partial path returned then is discarded with the message.
        for (quint32 i = 0; i < count && ok(); ++i)
            components.append(string(maxPathComponentBytes));
        return EditPath(components);
    }
    std::optional<EditPath> optionalPath() {
        const quint8 flag = u8();
        if (flag > 1)
            fail(QStringLiteral("a cursor flag is neither 0 nor 1"));
        if (!ok() || flag == 0)
            return std::nullopt;
        return path();
    }
    ParticipantInfo participant() {
        ParticipantInfo info;
        info.uuid = uuid();
        info.name = string(maxNameBytes);
        const quint64 editor = u64();
        // Accepts 1 to 2147483648 inclusive. The check comes before the cast, so the signed number
        // is never negative in an accepted message.
        if (ok() && (editor == 0 || editor > quint64(1) << 31))
            fail(QStringLiteral("an editor number is out of range"));
        info.editor = qint64(editor);
        info.cursor = optionalPath();
        return info;
    }

private:
    bool take(qint64 count) {
        if (!ok())
            return false;
        // Compares with what is left instead of adding to the offset, which cannot overflow. With
        // 10 bytes, the offset at 8 and a count of 4, 4 > 2 fails and the offset stays at 8.
        if (count > m_bytes.size() - m_offset) {
            fail(QStringLiteral("a message ends early"));
            return false;
        }
        m_offset += qsizetype(count);
        return true;
    }

    const QByteArray& m_bytes;
    qsizetype m_offset = 0;
    QString m_reason;
};

} // namespace

QByteArray encode(const Message& message) {
    Writer writer;
    writer.u8(quint8(message.type));
    // Only the fields of the given type are written; whatever else the message holds is dropped
    // silently. Ready, Tracking and Leave are the type byte alone.
    switch (message.type) {
    case MessageType::Join:
        writer.u32(message.version);
        writer.uuid(message.participant.uuid);
        writer.string(message.participant.name);
        break;
    case MessageType::Welcome:
        writer.u64(quint64(message.editor));
        writer.bytes(message.document);
        writer.u32(quint32(message.participants.size()));
        for (const ParticipantInfo& info : message.participants)
            writer.participant(info);
        break;
    case MessageType::Edit:
        writer.u64(message.sequence);
        writer.u64(quint64(message.editor));
        writer.path(message.path);
        writer.bytes(message.payload);
        break;
    case MessageType::Cursor:
        writer.uuid(message.participant.uuid);
        writer.optionalPath(message.participant.cursor);
        break;
    case MessageType::Joined:
        writer.participant(message.participant);
        break;
    case MessageType::Left:
        writer.uuid(message.participant.uuid);
        break;
    case MessageType::Ready:
    case MessageType::Tracking:
    case MessageType::Leave:
        break;
    }
    return writer.result();
}

// Returns nothing on failure and then stores the reason, if the caller passed a place for it; on
// success `reason` is left untouched.
std::optional<Message> decode(const QByteArray& bytes, QString* reason) {
    Reader reader(bytes);
    Message message;
    const quint8 type = reader.u8();
    // Join and Leave are the ends of the accepted range, so a type numbered outside them is
    // refused here.
    if (reader.ok() && (type < quint8(MessageType::Join) || type > quint8(MessageType::Leave)))
        reader.fail(QStringLiteral("unknown message type %1").arg(type));
    message.type = MessageType(type);
    if (reader.ok()) {
        switch (message.type) {
        case MessageType::Join:
            message.version = reader.u32();
            message.participant.uuid = reader.uuid();
            message.participant.name = reader.string(maxNameBytes);
            break;
        case MessageType::Welcome: {
            const quint64 editor = reader.u64();
            if (reader.ok() && (editor == 0 || editor > quint64(1) << 31))
                reader.fail(QStringLiteral("an editor number is out of range"));
            message.editor = qint64(editor);
            message.document = reader.bytes(maxMessageSize);
            const quint32 count = reader.u32();
            // Bounds the list before the loop; a count larger than the entries present ends at the
            // first short read.
            if (reader.ok() && count > quint32(maxParticipants))
                reader.fail(QStringLiteral("too many participants"));
            for (quint32 i = 0; i < count && reader.ok(); ++i)
                message.participants.append(reader.participant());
            break;
        }
        case MessageType::Edit: {
            message.sequence = reader.u64();
            const quint64 editor = reader.u64();
            if (reader.ok() && (editor == 0 || editor > quint64(1) << 31))
                reader.fail(QStringLiteral("an editor number is out of range"));
            message.editor = qint64(editor);
            message.path = reader.path();
            message.payload = reader.bytes(maxMessageSize);
            break;
        }
        case MessageType::Cursor:
            message.participant.uuid = reader.uuid();
            message.participant.cursor = reader.optionalPath();
            break;
        case MessageType::Joined:
            message.participant = reader.participant();
            break;
        case MessageType::Left:
            message.participant.uuid = reader.uuid();
            break;
        case MessageType::Ready:
        case MessageType::Tracking:
        case MessageType::Leave:
            break;
        }
    }
    // Leftover bytes mean that the two sides disagree about the layout, so the message is refused
    // rather than partly understood.
    if (reader.ok() && !reader.atEnd())
        reader.fail(QStringLiteral("a message has bytes after its end"));
    if (!reader.ok()) {
        if (reason)
            *reason = reader.reason();
        return std::nullopt;
    }
    return message;
}

QString Address::toString() const {
    // Brackets keep an IPv6 host's own colons apart from the port's: host ::1 with port 5000 gives
    // [::1]:5000/ and the secret.
    const QString hostPart = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2/%3").arg(hostPart).arg(port).arg(QString::fromLatin1(secret.toHex()));
}

std::optional<Address> Address::parse(const QString& text) {
    const qsizetype slash = text.lastIndexOf(u'/');
    const qsizetype colon = text.lastIndexOf(u':', slash);
    if (slash < 0 || colon <= 0)
        return std::nullopt;
    const QString secretText = text.mid(slash + 1);
    if (secretText.size() != secretSize * 2)
        return std::nullopt;
    for (QChar c : secretText) {
        // Lower case only, as toString writes it, so one secret has a single spelling.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    }
    bool portOK = false;
    const uint port = text.mid(colon + 1, slash - colon - 1).toUInt(&portOK);
    if (!portOK || port == 0 || port > 65535)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // A literal address only: a link never makes the program look a name up.
    if (QHostAddress(host).isNull())
        return std::nullopt;
    Address address;
    address.host = host;
    address.port = quint16(port);
    // fromHex skips characters that are not hex digits; the checks above ensure there are none, so
    // the result is exactly 32 bytes.
    address.secret = QByteArray::fromHex(secretText.toLatin1());
    return address;
}

} // namespace CollaborationWire

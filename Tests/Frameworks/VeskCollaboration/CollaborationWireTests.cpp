/*
 * Checks the message encoding and the address text without any network. Valid messages must come
 * back from decode(encode()) with their fields intact, and malformed bytes must give no message
 * but a reason. Those bytes are put together by hand with withType(), u32() and u64(), so the
 * cases do not depend on encode(). Addresses are tested the same way, by a round trip and a list
 * of texts that parse() must reject.
 */
#include "Frameworks/VeskCollaboration/CollaborationWire.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace CollaborationWire;

namespace {

QByteArray withType(MessageType type, const QByteArray& body) {
    return QByteArray(1, char(type)) + body;
}

// Numbers are big-endian on the wire: 1000 becomes 00 00 03 e8.
QByteArray u32(quint32 value) {
    QByteArray raw(4, Qt::Uninitialized);
    qToBigEndian(value, raw.data());
    return raw;
}

QByteArray u64(quint64 value) {
    QByteArray raw(8, Qt::Uninitialized);
    qToBigEndian(value, raw.data());
    return raw;
}

} // namespace

TEST(CollaborationWire, MessagesRoundTrip) {
    Message welcome;
    welcome.type = MessageType::Welcome;
    welcome.editor = 3;
    welcome.document = QByteArrayLiteral("PK\x03\x04 document");
    // Between them the two participants cover a name with non-ASCII letters and an empty one, a
    // cursor that is set and one that is not.
    ParticipantInfo host{QUuid::createUuid(), QStringLiteral("Åsa Ñandú"), 1, EditPath({"r1", "c2"})};
    ParticipantInfo guest{QUuid::createUuid(), QString(), 3, std::nullopt};
    welcome.participants = {host, guest};
    const std::optional<Message> decoded = decode(encode(welcome));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->editor, 3);
    EXPECT_EQ(decoded->document, welcome.document);
    ASSERT_EQ(decoded->participants.size(), 2);
    EXPECT_EQ(decoded->participants[0].name, host.name);
    EXPECT_EQ(decoded->participants[0].cursor, host.cursor);
    EXPECT_FALSE(decoded->participants[1].cursor);

    Message edit;
    edit.type = MessageType::Edit;
    edit.sequence = 42;
    edit.editor = 2;
    edit.path = EditPath::root();
    // The length is given because the payload starts with a zero byte, at which a plain string
    // would end.
    edit.payload = QByteArray("\0\1\2", 3);
    const std::optional<Message> editBack = decode(encode(edit));
    ASSERT_TRUE(editBack);
    EXPECT_EQ(editBack->sequence, 42u);
    EXPECT_TRUE(editBack->path.isRoot());
    EXPECT_EQ(editBack->payload, edit.payload);
}

TEST(CollaborationWire, MalformedMessagesAreRefused) {
    const QByteArray uuid = QUuid::createUuid().toRfc4122();
    // Each entry is sound up to one fault. A join, for instance, is a u32, 16 bytes of uuid, then
    // a name with its length in front: one entry stops after 8 uuid bytes, another promises 1000
    // name bytes and brings 3. In the UTF-8 case c3 opens a two-byte character that 28 cannot
    // continue. Counts and lengths far beyond the data must be refused as well.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown type", QByteArray(1, char(0x7f))},
        {"join cut short", withType(MessageType::Join, u32(1) + uuid.left(8))},
        {"a length beyond the message", withType(MessageType::Join, u32(1) + uuid + u32(1000) + "abc")},
        {"a name not UTF-8", withType(MessageType::Join, u32(1) + uuid + u32(2) + "\xc3\x28")},
        {"a name with NUL", withType(MessageType::Join, u32(1) + uuid + u32(3) + QByteArray("a\0b", 3))},
        {"a name too long", withType(MessageType::Join, u32(1) + uuid + u32(5000) + QByteArray(5000, 'a'))},
        {"a null identity", withType(MessageType::Left, QByteArray(16, '\0'))},
        {"bytes after the end", withType(MessageType::Ready, "x")},
        {"too deep a path", withType(MessageType::Edit, u64(1) + u64(1) + u32(100000))},
        {"editor zero", withType(MessageType::Edit, u64(1) + u64(0) + u32(0) + u32(0))},
        {"a cursor flag of 2", withType(MessageType::Cursor, uuid + QByteArray(1, '\2'))},
        {"too many participants", withType(MessageType::Welcome, u64(1) + u32(0) + u32(1000))},
        {"a huge document length", withType(MessageType::Welcome, u64(1) + u32(0xffffffffu))},
    };
    for (const auto& c : cases) {
        QString reason;
        EXPECT_FALSE(decode(c.bytes, &reason)) << c.what;
        EXPECT_FALSE(reason.isEmpty()) << c.what;
    }
}

TEST(CollaborationWire, AddressesCarryALiteralHostAPortAndTheSecret) {
    // The byte 5a has a letter in its hex form, so the upper-case text further down really differs
    // from the valid one.
    const QByteArray secret(32, '\x5a');
    const Address address{QStringLiteral("127.0.0.1"), 4711, secret};
    const QString text = address.toString();
    EXPECT_EQ(text, QStringLiteral("127.0.0.1:4711/") + QString::fromLatin1(secret.toHex()));
    const std::optional<Address> back = Address::parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->host, address.host);
    EXPECT_EQ(back->port, 4711);
    EXPECT_EQ(back->secret, secret);
    // An IPv6 host is bracketed in the text, which keeps its colons apart from the one before the
    // port; the parsed host has no brackets.
    const std::optional<Address> v6 = Address::parse(QStringLiteral("[::1]:80/") + QString::fromLatin1(secret.toHex()));
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, QStringLiteral("::1"));

    const QString hex = QString::fromLatin1(secret.toHex());
    // The secret must be 64 lower-case hex digits, the port must lie between 1 and 65535, and the
    // host must be a literal address, not a name. The last entry keeps the length of 64 but ends
    // in letters that are not hex, so a check of the length alone would let it pass.
    for (const QString& bad : {QString(), QStringLiteral("127.0.0.1:4711"), QStringLiteral("127.0.0.1:4711/abc"),
                               QStringLiteral("127.0.0.1:0/") + hex, QStringLiteral("127.0.0.1:70000/") + hex,
                               QStringLiteral("example.com:4711/") + hex, QStringLiteral(":4711/") + hex,
                               QStringLiteral("127.0.0.1:4711/") + hex.toUpper(),
                               QStringLiteral("127.0.0.1:4711/") + hex.left(62) + QStringLiteral("zz")})
        EXPECT_FALSE(Address::parse(bad)) << bad.toStdString();
}

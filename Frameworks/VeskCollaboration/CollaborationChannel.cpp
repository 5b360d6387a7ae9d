/*
 * Carries messages over a TCP socket as sealed frames, with one libsodium secret stream per
 * direction. A client sends its greeting as soon as the socket is connected, and a server answers
 * only once the client's greeting has passed; messages sent before that wait in m_pendingSends.
 * Incoming bytes gather in m_buffer, from which readAvailable cuts first the greeting and then the
 * frames. Both close and fail set m_closed, and after that nothing more is sent or read.
 */
#include "Frameworks/VeskCollaboration/CollaborationChannel.h"

#include "Frameworks/VeskCollaboration/CollaborationWire.h"

#include <QTcpSocket>
#include <QtEndian>

namespace {

constexpr qsizetype greetingMagicSize = 8;
const QByteArray clientMagic("TNDRLC1\n", greetingMagicSize);
const QByteArray serverMagic("TNDRLS1\n", greetingMagicSize);
constexpr qsizetype headerSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr qsizetype sealOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
// Subkeys of the session secret, one per direction, so that a peer's own frames never open when sent back to it.
constexpr quint64 clientToServerKey = 1;
constexpr quint64 serverToClientKey = 2;
const char keyContext[crypto_kdf_CONTEXTBYTES + 1] = "TNDRLCOL";

// The static runs sodium_init once per process. It returns a negative number only on failure, so
// an already initialised library counts as ready.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

CollaborationChannel::CollaborationChannel(QTcpSocket* socket, Side side, const QByteArray& secret, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_side(side)
    , m_secret(secret)
    , m_maximumMessageSize(CollaborationWire::maxMessageSize) {
    // The channel becomes the socket's parent, so the socket is destroyed with it.
    socket->setParent(this);
    // Frames are gathered here; the socket holds back no more than this, so a flood is read frame by frame.
    socket->setReadBufferSize(1024 * 1024);
    connect(socket, &QTcpSocket::readyRead, this, &CollaborationChannel::readAvailable);
    connect(socket, &QTcpSocket::connected, this, &CollaborationChannel::socketConnected);
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { fail(QStringLiteral("the connection was closed")); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        fail(m_socket ? m_socket->errorString() : QStringLiteral("the connection failed"));
    });
    // The failure is queued rather than emitted here, because nobody can have connected to
    // `failed` while the constructor still runs.
    if (!sodiumReady() || m_secret.size() != crypto_kdf_KEYBYTES) {
        QMetaObject::invokeMethod(this, [this] { fail(QStringLiteral("the session secret is unusable")); },
                                  Qt::QueuedConnection);
        return;
    }
    // A socket that is already connected will not emit `connected` again, so its greeting has to
    // start here.
    if (socket->state() == QAbstractSocket::ConnectedState && side == Side::Client)
        sendGreeting();
    // Bytes that arrived before the connections above were made raise no new readyRead. The read
    // is queued so that the creator can connect to messageReceived first.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CollaborationChannel::readAvailable, Qt::QueuedConnection);
}

CollaborationChannel::~CollaborationChannel() {
    sodium_memzero(&m_push, sizeof m_push);
    sodium_memzero(&m_pull, sizeof m_pull);
    if (!m_secret.isEmpty())
        sodium_memzero(m_secret.data(), size_t(m_secret.size()));
}

// Fills `key`, which must have room for a whole stream key, and returns false on failure. Callers
// wipe the key once the stream state is made.
bool CollaborationChannel::deriveKey(quint64 subkey, unsigned char* key) const {
    return crypto_kdf_derive_from_key(key, crypto_secretstream_xchacha20poly1305_KEYBYTES, subkey, keyContext,
                                      reinterpret_cast<const unsigned char*>(m_secret.constData())) == 0;
}

void CollaborationChannel::socketConnected() {
    if (m_side == Side::Client && !m_greetingSent && !m_closed)
        sendGreeting();
}

void CollaborationChannel::sendGreeting() {
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    unsigned char header[headerSize];
    if (!deriveKey(m_side == Side::Client ? clientToServerKey : serverToClientKey, key)) {
        fail(QStringLiteral("the session key could not be made"));
        return;
    }
    // Picks a fresh random header and starts the sending stream; the peer needs that header before
    // it can open the first frame.
    crypto_secretstream_xchacha20poly1305_init_push(&m_push, header, key);
    sodium_memzero(key, sizeof key);
    // Set before the waiting messages are flushed, since send would otherwise put them back in the
    // queue.
    m_greetingSent = true;
    QByteArray greeting = m_side == Side::Client ? clientMagic : serverMagic;
    greeting.append(reinterpret_cast<const char*>(header), headerSize);
    m_socket->write(greeting);
    const QList<QByteArray> pending = std::exchange(m_pendingSends, {});
    for (const QByteArray& message : pending)
        send(message);
}

void CollaborationChannel::send(const QByteArray& message) {
    if (m_closed || !m_socket)
        return;
    if (!m_greetingSent) {
        m_pendingSends.append(message);
        return;
    }
    // Frame layout: four length bytes, then the sealed message, which is 17 bytes longer than the
    // plain one. A 10-byte message gives a length field of 27 and a frame of 31 bytes.
    QByteArray frame(4 + message.size() + sealOverhead, Qt::Uninitialized);
    unsigned long long sealedSize = 0;
    crypto_secretstream_xchacha20poly1305_push(
        &m_push, reinterpret_cast<unsigned char*>(frame.data() + 4), &sealedSize,
        reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), nullptr, 0,
        crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    qToBigEndian(quint32(sealedSize), frame.data());
    frame.truncate(qsizetype(4 + sealedSize));
    m_socket->write(frame);
}

void CollaborationChannel::close() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_socket) {
        // Signals are cut first, so the `disconnected` that follows cannot reach fail and be
        // reported as an error. disconnectFromHost still writes out what the socket has buffered.
        m_socket->disconnect(this);
        m_socket->disconnectFromHost();
    }
}

void CollaborationChannel::fail(const QString& reason) {
    if (m_closed)
        return;
    // Set before the socket is touched, so a second failure returns at the top and `failed` is
    // emitted once. Unlike close, abort drops unsent data.
    m_closed = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_buffer.clear();
    // Comes last because a receiver may delete the channel.
    emit failed(reason);
}

void CollaborationChannel::readAvailable() {
    if (m_closed || !m_socket)
        return;
    m_buffer.append(m_socket->readAll());
    // A receiver of messageReceived may delete or close the channel, so both are checked before
    // each further frame.
    QPointer<CollaborationChannel> alive(this);
    while (alive && !m_closed) {
        if (!m_greetingReceived) {
            if (m_buffer.size() < greetingMagicSize + headerSize)
                return;
            const QByteArray& expected = m_side == Side::Client ? serverMagic : clientMagic;
            if (m_buffer.left(greetingMagicSize) != expected) {
                fail(QStringLiteral("the peer does not speak this protocol"));
                return;
            }
            unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
            // The receiving stream uses the key of the opposite direction, the one the peer sends
            // with.
            if (!deriveKey(m_side == Side::Client ? serverToClientKey : clientToServerKey, key)) {
                fail(QStringLiteral("the session key could not be made"));
                return;
            }
            const int status = crypto_secretstream_xchacha20poly1305_init_pull(
                &m_pull, reinterpret_cast<const unsigned char*>(m_buffer.constData() + greetingMagicSize), key);
            sodium_memzero(key, sizeof key);
            if (status != 0) {
                fail(QStringLiteral("the peer's greeting is damaged"));
                return;
            }
            m_buffer.remove(0, greetingMagicSize + headerSize);
            m_greetingReceived = true;
            // The server's answer, which also releases its waiting messages. The greeting does not
            // prove that the peer knows the secret: a wrong one shows only when the first frame
            // fails to open.
            if (m_side == Side::Server && !m_greetingSent)
                sendGreeting();
            continue;
        }
        if (m_buffer.size() < 4)
            return;
        const quint32 sealedSize = qFromBigEndian<quint32>(m_buffer.constData());
        // Checked before waiting for the body, so an oversized length fails at once instead of
        // filling the buffer. The lower bound keeps the subtraction below from wrapping; a length
        // of exactly 17 is an empty message.
        if (sealedSize < quint32(sealOverhead) || qint64(sealedSize) - sealOverhead > m_maximumMessageSize) {
            fail(QStringLiteral("the peer sent a message of a size not allowed"));
            return;
        }
        // The length stays in the buffer and is read again when more bytes arrive.
        if (m_buffer.size() - 4 < qsizetype(sealedSize))
            return;
        QByteArray message(qsizetype(sealedSize - sealOverhead), Qt::Uninitialized);
        unsigned long long openedSize = 0;
        unsigned char tag = 0;
        const int status = crypto_secretstream_xchacha20poly1305_pull(
            &m_pull, reinterpret_cast<unsigned char*>(message.data()), &openedSize, &tag,
            reinterpret_cast<const unsigned char*>(m_buffer.constData() + 4), sealedSize, nullptr, 0);
        // Removed before the message is emitted, so the buffer already starts at the next frame
        // whatever the receiver does.
        m_buffer.remove(0, qsizetype(4 + sealedSize));
        if (status != 0 || tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
            fail(QStringLiteral("a message from the peer did not open: wrong secret or changed on the way"));
            return;
        }
        message.truncate(qsizetype(openedSize));
        emit messageReceived(message);
    }
}

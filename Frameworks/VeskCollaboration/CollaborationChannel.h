#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <sodium.h>

class QTcpSocket;

// One end of an encrypted connection of a session. Each side opens with a greeting (eight bytes naming the
// protocol and its side, then the header of its stream); every message after it is a frame: a four-byte big-endian
// length, then the message sealed by a secret stream (XChaCha20-Poly1305) under a key derived from the session's
// secret, one key per direction. A frame over the size limit, a wrong greeting, or a frame that does not open
// (wrong secret, changed, replayed, reordered) fails the channel: the socket is closed and `failed` is emitted once.
class CollaborationChannel : public QObject {
    Q_OBJECT
public:
    enum class Side { Client, Server };

    // Takes the socket (connected or connecting); with Client the greeting goes out once it is connected.
    CollaborationChannel(QTcpSocket* socket, Side side, const QByteArray& secret, QObject* parent = nullptr);
    ~CollaborationChannel() override;

    // The largest message accepted from the peer.
    void setMaximumMessageSize(qint64 size) { m_maximumMessageSize = size; }

    void send(const QByteArray& message);
    // Sends what is queued and closes; emits nothing more.
    void close();
    bool isOpen() const { return !m_closed; }

signals:
    void messageReceived(const QByteArray& message);
    void failed(const QString& reason);

private:
    void socketConnected();
    void readAvailable();
    void fail(const QString& reason);
    void sendGreeting();
    bool deriveKey(quint64 subkey, unsigned char* key) const;

    QPointer<QTcpSocket> m_socket;
    Side m_side;
    QByteArray m_secret;
    QByteArray m_buffer;
    qint64 m_maximumMessageSize;
    bool m_greetingSent = false;
    bool m_greetingReceived = false;
    bool m_closed = false;
    QList<QByteArray> m_pendingSends;
    crypto_secretstream_xchacha20poly1305_state m_push{};
    crypto_secretstream_xchacha20poly1305_state m_pull{};
};

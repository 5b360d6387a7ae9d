#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace kit {

// One running program per user and session: the first launch listens on a local socket in the user's runtime
// folder (a 0700 folder, the socket 0600, and each peer's user checked) whose name carries the session's display;
// a later launch of the same session hands its open and URL requests to it and exits. A launch on another display
// (another session of the same user, which may share the runtime folder) gets its own instance.
//
// A connection lives at most ConnectionTimeout: one that has not sent its request by then is closed. At most
// MaximumConnections are open at once; more are refused.
//
// Beside the hand-off ("TND1" frames of a string list, acknowledged with one byte) a connection may carry one
// automation request ("TND2": magic, byte length, one UTF-8 JSON object of at most MaximumRequestSize bytes and
// MaximumNestingDepth levels), which stays open until the handler answers with one "TND2" reply frame. A bad frame is
// answered with an error reply where it could be read, and closed otherwise; a reply for a peer that has gone is
// dropped.
//
// What arrives is outside input: a path counts only when it is absolute and names an existing file or folder; a
// URL only when it parses and its scheme is "file" (then the same path rules) or one of the accepted schemes.
// Everything else is dropped. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Requests {
        QList<QUrl> files; // file URLs of existing files and folders
        QList<QUrl> urls;  // URLs of the accepted schemes
        QStringList actions; // "--action <message>" pairs naming an accepted action, in order
    };
    using RequestHandler = std::function<void(const Requests& requests)>;

    // Who sent an automation request, as the kernel saw it when the peer connected. The executable is for questions
    // and logs only (a process may replace itself); the user check is what admits the peer.
    struct Peer {
        qint64 processId = 0;
        QString executable; // empty when it could not be read
    };
    // Sends the one reply of a request, on the main thread, at any later time; later calls, and calls after the
    // peer went, do nothing.
    using AutomationReply = std::function<void(const QJsonObject& reply)>;
    using AutomationHandler =
        std::function<void(const QJsonObject& request, const Peer& peer, const AutomationReply& reply)>;

    // Errors of automation requests (the client's side, and the error replies to bad frames).
    static inline const QString ErrorDomain = QStringLiteral("kit.SingleInstanceErrorDomain");
    enum RequestError { NoServer = 1, TimedOut = 2, BadReply = 3, BadRequest = 4 };

    // name: the application's identifier; the socket inside the runtime folder is "<name>.<session>". The session
    // is read from the environment when the object is made.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    void setAcceptedSchemes(const QStringList& schemes) { m_schemes = schemes; }
    QStringList acceptedSchemes() const { return m_schemes; }
    // The action messages a launch may send with "--action" (the dock menu's); any other is dropped.
    void setAcceptedActions(const QStringList& actions) { m_actions = actions; }
    QStringList acceptedActions() const { return m_actions; }
    void setRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }
    // The usual handler: files and URLs go to the application as later open requests (Application::openURLs).
    void forwardRequestsToApplication();
    // Without a handler, automation requests are answered with an error.
    void setAutomationHandler(AutomationHandler handler) { m_automationHandler = std::move(handler); }

    // Starts serving. False with an error when another instance already serves (FileWriteUnknown with the
    // socket path) or the runtime folder is unsafe. A stale socket left by a crashed instance is replaced.
    bool listen(Error* error = nullptr);
    bool isListening() const;

    // Client side: hands the launch's arguments (paths and URLs, as given) to the serving instance. True when it
    // took them; false when none serves or it did not answer within the timeout.
    bool sendToRunningInstance(const QStringList& arguments, int timeoutMs = 3000, Error* error = nullptr) const;

    // Client side of automation: sends one request and waits for its reply. An empty object with an error of
    // ErrorDomain when none serves (NoServer), no reply came in time (TimedOut) or the reply was unreadable (BadReply).
    QJsonObject sendRequest(const QJsonObject& request, int timeoutMs, Error* error = nullptr) const;
    // The depth of arrays and objects in JSON text (strings skipped), counted without parsing it.
    static int jsonNestingDepth(const QByteArray& json);

    // Checks arguments as the server does (relative paths are resolved against baseFolder first, on the sending
    // side; the server itself accepts only absolute ones).
    Requests checkRequests(const QStringList& arguments) const;
    // "--action" and its message pass unchanged.
    static QStringList absoluteArguments(const QStringList& arguments, const QString& baseFolder);
    static inline const QString ActionOption = QStringLiteral("--action");

    QString socketPath() const;
    // The session part of the socket's name: the Wayland display when set, else the X display (its screen left
    // out), else "console"; only letters, digits, "-", "_" and ".", and hashed when long.
    static QString sessionName();
    // The folder the socket lives in: "<runtime folder>/<application>" with mode 0700, made when missing; empty
    // with an error when it is not owned by this user.
    static QString runtimeFolder(Error* error = nullptr);

    // Largest request accepted, in bytes.
    static constexpr qint64 MaximumRequestSize = 1 << 20;
    static constexpr int MaximumConnections = 16;
    static constexpr double ConnectionTimeout = 5.0; // seconds
    // An automation connection whose request is not complete this long after its frame began is closed.
    static constexpr double AutomationRequestTimeout = 10.0; // seconds
    static constexpr int MaximumNestingDepth = 64;
    static constexpr qint64 MaximumReplySize = 16 << 20;
    int connectionCount() const { return int(m_connections.size()); }

signals:
    void requestsReceived();

private:
    void acceptConnection();
    void readRequest(QLocalSocket* socket);
    void readAutomationRequest(QLocalSocket* socket, quint32 length);
    void closeConnection(QLocalSocket* socket);
    static bool peerCredentials(QLocalSocket* socket, Peer* peer);

    QString m_name;
    QString m_socketName;
    QStringList m_schemes;
    QStringList m_actions;
    QSet<QLocalSocket*> m_connections;
    RequestHandler m_handler;
    AutomationHandler m_automationHandler;
    QHash<QLocalSocket*, Peer> m_peers;
    QLocalServer* m_server = nullptr;
};

} // namespace kit

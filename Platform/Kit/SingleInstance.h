#pragma once

#include "Platform/Foundation/Error.h"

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

    // Starts serving. False with an error when another instance already serves (FileWriteUnknown with the
    // socket path) or the runtime folder is unsafe. A stale socket left by a crashed instance is replaced.
    bool listen(Error* error = nullptr);
    bool isListening() const;

    // Client side: hands the launch's arguments (paths and URLs, as given) to the serving instance. True when it
    // took them; false when none serves or it did not answer within the timeout.
    bool sendToRunningInstance(const QStringList& arguments, int timeoutMs = 3000, Error* error = nullptr) const;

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
    int connectionCount() const { return int(m_connections.size()); }

signals:
    void requestsReceived();

private:
    void acceptConnection();
    void readRequest(QLocalSocket* socket);
    void closeConnection(QLocalSocket* socket);
    static bool peerIsSameUser(QLocalSocket* socket);

    QString m_name;
    QString m_socketName;
    QStringList m_schemes;
    QStringList m_actions;
    QSet<QLocalSocket*> m_connections;
    RequestHandler m_handler;
    QLocalServer* m_server = nullptr;
};

} // namespace kit

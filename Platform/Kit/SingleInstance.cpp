/*
 * Speaks a small framed protocol over a local socket that belongs to one user session. As server,
 * listen claims the socket, acceptConnection admits and registers peers, readRequest tells the two
 * frame kinds apart by their magic, and closeConnection ends a peer from whatever path. As client,
 * sendToRunningInstance and sendRequest write the matching frames and block for the answer. Each
 * frame is four bytes of magic and four of body length, both big-endian, then the body. How far a
 * connection has come is kept in properties on its socket: automation, requested, answered and
 * closing.
 */
#include "Platform/Kit/SingleInstance.h"

#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Kit/Application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr quint32 requestMagic = 0x544e4431; // "TND1"
constexpr quint32 automationMagic = 0x544e4432; // "TND2"
// Shared by both ends: the sender cuts its list here, and the receiver closes a connection that
// announces more.
constexpr int maximumArguments = 4096;
constexpr char acknowledgement = 'K';

// Also used for failures of listening and of the hand-off, so the reason text, not the code, tells
// them apart.
Error unsafeFolderError(const QString& path, const QString& reason) {
    return FileSystem::makeError(ErrorCode::FileWriteUnknown, path, reason);
}

// Only the eight header bytes go through the stream. The JSON is appended raw, because streaming a
// QByteArray would put a second length in front of it.
QByteArray automationFrame(const QJsonObject& object) {
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream << automationMagic << quint32(body.size());
    frame.append(body);
    return frame;
}

QJsonObject errorReply(int code, const QString& message) {
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("domain"), SingleInstance::ErrorDomain},
                                                  {QStringLiteral("code"), code},
                                                  {QStringLiteral("message"), message}}}};
}

} // namespace

// The name becomes part of a file name, hence the fallback. m_socketName reads m_name, so m_name
// must stay declared before it.
SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(Paths::isSafeFilename(name) ? name : QStringLiteral("instance"))
    , m_socketName(m_name + u'.' + sessionName()) {}

QString SingleInstance::sessionName() {
    QString session;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString x11 = qEnvironmentVariable("DISPLAY");
    // ":0" and ":0.1" are one server, so one session.
    const qsizetype colon = x11.lastIndexOf(u':');
    const qsizetype dot = x11.lastIndexOf(u'.');
    // Only a dot after the last colon starts a screen number: ":0.1" becomes ":0", while "a.b:0"
    // keeps its dot.
    if (colon >= 0 && dot > colon)
        x11.truncate(dot);
    if (!wayland.isEmpty())
        session = QStringLiteral("wayland-") + wayland;
    else if (!x11.isEmpty())
        session = QStringLiteral("x11-") + x11;
    else
        return QStringLiteral("console");
    // Display names may hold colons and slashes: ":0" ends as "x11-_0". Every character is ASCII
    // after this, so the size checked below is also the length in bytes.
    for (QChar& c : session) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'_' || c == u'.';
        if (!safe)
            c = u'_';
    }
    // Socket paths are short (108 bytes); a long display name (a path) is hashed.
    if (session.size() > 40)
        session = QString::fromLatin1(
            QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return session;
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder(Error* error) {
    QString root = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value would depend on the current folder, so two launches could look in different
    // places; it is treated as unset.
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty()) {
        Error::assign(error, unsafeFolderError(root, QStringLiteral("There is no runtime folder.")));
        return {};
    }
    QString application = QCoreApplication::applicationName();
    if (!Paths::isSafeFilename(application))
        application = QStringLiteral("Tandrel");
    const QString folder = Paths::appendingPathComponent(root, application);
    const QByteArray encoded = QFile::encodeName(folder);
    // The result is not checked: if the root cannot be made, the mkdir below fails and reports it.
    QDir().mkpath(root);
    // An existing entry passes here whatever it is; the lstat check below decides whether it can
    // be used.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        Error::assign(error, unsafeFolderError(folder, QString::fromLocal8Bit(strerror(errno))));
        return {};
    }
    // The folder must be a real folder of ours that nobody else can enter; a link or someone else's is refused.
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        Error::assign(error,
                      unsafeFolderError(folder, QStringLiteral("The runtime folder is not owned by this user.")));
        return {};
    }
    // Tightened only after ownership is established. Mode 0755 leaves 0055 under the mask and is
    // changed to 0700; 0700 leaves 0 and is left alone.
    if ((status.st_mode & 0077) != 0 && ::chmod(encoded.constData(), 0700) != 0) {
        Error::assign(error, unsafeFolderError(folder, QString::fromLocal8Bit(strerror(errno))));
        return {};
    }
    return folder;
}

void SingleInstance::forwardRequestsToApplication() {
    // On the next turn: an open may run a modal alert, whose loop must not run inside the socket's handler (the
    // socket may go while it runs).
    setRequestHandler([](const Requests& requests) {
        // The lists are copied into the closure because requests is a reference that need not
        // outlive the handler call. Files come before URLs, in a single open call.
        runOnMainAsync([urls = requests.files + requests.urls, actions = requests.actions] {
            if (!urls.isEmpty())
                Application::shared().openURLs(urls);
            for (const QString& action : actions)
                Application::shared().sendAction(action, nullptr, nullptr);
        });
    });
}

// Not a plain getter: runtimeFolder makes the folder when it is missing. The result is empty when
// that fails.
QString SingleInstance::socketPath() const {
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : Paths::appendingPathComponent(folder, m_socketName);
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::listen(Error* error) {
    if (isListening())
        return true;
    const QString folder = runtimeFolder(error);
    if (folder.isEmpty())
        return false;
    const QString path = Paths::appendingPathComponent(folder, m_socketName);
    // Someone answering there is another instance; a socket nobody answers was left by a crashed one. (The
    // listen below would replace either, so this is asked first.)
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // Connecting is proof enough, so no frame is sent; the serving instance just sees a peer
        // that leaves again.
        if (probe.waitForConnected(500)) {
            probe.abort();
            Error::assign(error, unsafeFolderError(path, QStringLiteral("Another instance is running.")));
            return false;
        }
        QLocalServer::removeServer(path);
    }
    auto* server = new QLocalServer(this);
    // Must come before listen, which applies the options as it creates the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        Error::assign(error, unsafeFolderError(path, server->errorString()));
        delete server;
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // Set only after listen has succeeded, so a failed attempt leaves isListening false and the
    // call can be repeated.
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

// Fills peer only for a process of the same effective user. A lookup that fails counts as a
// refusal too, so a peer that cannot be identified is not admitted.
bool SingleInstance::peerCredentials(QLocalSocket* socket, Peer* peer) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    const auto descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    if (credentials.uid != ::geteuid())
        return false;
    peer->processId = credentials.pid;
    // Read at once, while the process is most likely still the one that connected.
    if (credentials.pid > 0)
        peer->executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(credentials.pid));
    return true;
}

void SingleInstance::acceptConnection() {
    // One newConnection signal may stand for several waiting peers, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        Peer peer;
        if (!peerCredentials(socket, &peer)) {
            qWarning("SingleInstance: refused a connection from another user");
            closeConnection(socket);
            continue;
        }
        // Checked before inserting: with 16 connections held, the 17th is closed.
        if (m_connections.size() >= MaximumConnections) {
            closeConnection(socket);
            continue;
        }
        m_connections.insert(socket);
        m_peers.insert(socket, peer);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { closeConnection(socket); });
        // However it behaves, a peer holds its connection for a few seconds at most, unless it waits for the answer
        // to an automation request (or is still sending one: that has a timeout of its own).
        QPointer<QLocalSocket> guarded(socket);
        // The timer may fire after the socket or this object has gone, hence the weak pointers.
        QPointer<SingleInstance> self(this);
        Timer::scheduled(
            Interval(ConnectionTimeout), false,
            [guarded, self](Timer&) {
                if (guarded && self && !guarded->property("automation").toBool())
                    self->closeConnection(guarded);
            },
            CommonModes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // Bytes that arrived before readyRead was connected would raise no further signal by
        // themselves, so they are read here.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void SingleInstance::closeConnection(QLocalSocket* socket) {
    m_connections.remove(socket);
    m_peers.remove(socket);
    // abort() signals disconnected, which comes back here: once is enough.
    if (socket->property("closing").toBool())
        return;
    // Must be set before abort, which re-enters this method through disconnected while it runs.
    socket->setProperty("closing", true);
    socket->abort();
    // Deferred, because callers may be inside one of the socket's own signals and still hold the
    // pointer.
    socket->deleteLater();
}

// Runs again on each readyRead until a whole frame is there. Nothing is consumed before that, so
// every call starts at the header.
void SingleInstance::readRequest(QLocalSocket* socket) {
    // Bounds what a peer can make us buffer, whatever length it announces: 1048576 body bytes and
    // 8 of header.
    if (socket->bytesAvailable() > MaximumRequestSize + 8) {
        closeConnection(socket);
        return;
    }
    // Frame: magic, byte length, then a QDataStream of a QStringList.
    if (socket->bytesAvailable() < 8)
        return;
    // peek leaves the header in the socket; reading it here would make the next call take body
    // bytes for a header when the frame comes in pieces.
    QByteArray header = socket->peek(8);
    QDataStream headerStream(header);
    quint32 magic = 0;
    quint32 length = 0;
    headerStream >> magic >> length;
    if (magic == automationMagic && length <= MaximumRequestSize) {
        readAutomationRequest(socket, length);
        return;
    }
    if (magic != requestMagic || length > MaximumRequestSize) {
        closeConnection(socket);
        return;
    }
    if (socket->bytesAvailable() < qint64(8 + length))
        return;
    socket->read(8);
    const QByteArray body = socket->read(length);
    QDataStream stream(body);
    // Pinned to the version the sender sets, so that programs built with different Qt releases
    // encode strings alike.
    stream.setVersion(QDataStream::Qt_6_0);
    qint32 count = 0;
    stream >> count;
    QStringList arguments;
    // The count comes from the peer, so it is bounded before it drives the loop.
    if (count < 0 || count > maximumArguments) {
        closeConnection(socket);
        return;
    }
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString argument;
        stream >> argument;
        arguments.append(argument);
    }
    // A list that breaks off is dropped whole; the arguments read so far are not used.
    if (stream.status() != QDataStream::Ok) {
        closeConnection(socket);
        return;
    }
    // Confirms that the frame was read, not that any argument was accepted. It goes out before the
    // handler runs, so a slow handler does not make the sender time out.
    socket->write(&acknowledgement, 1);
    socket->flush();
    const Requests requests = checkRequests(arguments);
    if (m_handler && (!requests.files.isEmpty() || !requests.urls.isEmpty() || !requests.actions.isEmpty()))
        m_handler(requests);
    // Emitted even when no argument passed the checks and the handler was skipped.
    emit requestsReceived();
}

// Called again for each piece of the frame until it is complete. The first call sets automation,
// which makes the general connection timer pass this socket over, and starts the longer timer
// instead. Once requested is set that one stands back too, so the handler has no time limit, and
// the connection counts towards MaximumConnections until it answers or the peer leaves.
void SingleInstance::readAutomationRequest(QLocalSocket* socket, quint32 length) {
    if (!socket->property("automation").toBool()) {
        socket->setProperty("automation", true);
        QPointer<QLocalSocket> guarded(socket);
        QPointer<SingleInstance> self(this);
        Timer::scheduled(
            Interval(AutomationRequestTimeout), false,
            [guarded, self](Timer&) {
                if (guarded && self && !guarded->property("requested").toBool())
                    self->closeConnection(guarded);
            },
            CommonModes);
    }
    if (socket->bytesAvailable() < qint64(8 + length))
        return;
    socket->read(8);
    const QByteArray body = socket->read(length);
    // One request per connection: whatever follows is not read.
    socket->setProperty("requested", true);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);

    QPointer<QLocalSocket> guarded(socket);
    QPointer<SingleInstance> self(this);
    // The answered mark sits on the socket, not in the closure, so all copies of this function
    // share it and only the first call writes.
    AutomationReply reply = [guarded, self](const QJsonObject& answer) {
        if (!guarded || !self || guarded->property("closing").toBool() || guarded->property("answered").toBool())
            return;
        guarded->setProperty("answered", true);
        QByteArray frame = automationFrame(answer);
        // Replaced before anything is written: the client rejects a longer announced length, and
        // this way it learns the reason.
        if (frame.size() > MaximumReplySize + 8)
            frame = automationFrame(errorReply(BadReply, QStringLiteral("The reply is too large.")));
        guarded->write(frame);
        // Closes once the reply is written; the disconnect then comes back to closeConnection.
        guarded->disconnectFromServer();
    };
    // Measured on the raw bytes, so deeply nested input is turned away before the parser sees it.
    if (jsonNestingDepth(body) > MaximumNestingDepth) {
        reply(errorReply(BadRequest, QStringLiteral("The request is nested too deeply.")));
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reply(errorReply(BadRequest, QStringLiteral("The request is not valid JSON: %1.").arg(parseError.errorString())));
        return;
    }
    if (!document.isObject()) {
        reply(errorReply(BadRequest, QStringLiteral("The request is not a JSON object.")));
        return;
    }
    if (!m_automationHandler) {
        reply(errorReply(BadRequest, QStringLiteral("This program takes no automation requests.")));
        return;
    }
    // The peer is the one recorded at accept time. The handler may call reply at once or keep a
    // copy for later.
    m_automationHandler(document.object(), m_peers.value(socket), reply);
}

// Brackets inside strings do not count: {"a":[1,"]"]} goes to 1 at the brace and 2 at the bracket,
// skips the quoted one, and returns 2. The text is not validated; that is left to the parser.
int SingleInstance::jsonNestingDepth(const QByteArray& json) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and expose
            // its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = qMax(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

SingleInstance::Requests SingleInstance::checkRequests(const QStringList& arguments) const {
    Requests requests;
    auto acceptPath = [&](const QString& path) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            return;
        // QFileInfo follows links, so a dangling link does not exist here; sockets, pipes and
        // devices fail the file-or-folder test.
        const QFileInfo info(path);
        if (!info.exists() || !(info.isFile() || info.isDir()))
            return;
        // Cleaned before the duplicate check, so "/a/../b" and "/b" give one entry. The cleaning
        // is textual and links are not resolved, so two links to one file stay two entries.
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()));
        if (!requests.files.contains(url))
            requests.files.append(url);
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == ActionOption) {
            // Only the program's own commands: a launch must not send just any message.
            if (i + 1 < arguments.size() && m_actions.contains(arguments[i + 1]))
                requests.actions.append(arguments[i + 1]);
            // The message is skipped even when it was not accepted; otherwise it would be examined
            // as a path or URL on the next round.
            ++i;
            continue;
        }
        if (argument.startsWith(QLatin1Char('/'))) {
            acceptPath(argument);
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        if (url.scheme() == QStringLiteral("file")) {
            // A file URL that names another host does not mean a local path, so it is dropped.
            if (url.host().isEmpty() || url.host() == QStringLiteral("localhost"))
                acceptPath(url.toLocalFile());
            continue;
        }
        // QUrl gives schemes in lower case, while the accepted list is kept as it was set, hence
        // the comparison without case. Unlike files, repeated URLs are kept.
        if (m_schemes.contains(url.scheme(), Qt::CaseInsensitive))
            requests.urls.append(url);
    }
    return requests;
}

QStringList SingleInstance::absoluteArguments(const QStringList& arguments, const QString& baseFolder) {
    QStringList absolute;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == ActionOption) {
            absolute.append(argument);
            // Takes the message along with its option, so it is not resolved as a relative file
            // name.
            if (i + 1 < arguments.size())
                absolute.append(arguments[++i]);
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        // A one-letter scheme does not count as a URL. With base "/tmp/w", "notes.txt" becomes
        // "/tmp/w/notes.txt" and "a:b" becomes "/tmp/w/a:b", while "mailto:x" passes unchanged.
        const bool looksLikeURL = url.isValid() && url.scheme().size() > 1 && !argument.startsWith(QLatin1Char('/'));
        if (looksLikeURL || QDir::isAbsolutePath(argument))
            absolute.append(argument);
        else
            absolute.append(QDir(baseFolder).absoluteFilePath(argument));
    }
    return absolute;
}

// Relative paths must have gone through absoluteArguments first, as the server drops them.
// Connecting, writing and waiting for the answer each get the full timeoutMs, so 3000 can add up
// to about nine seconds.
bool SingleInstance::sendToRunningInstance(const QStringList& arguments, int timeoutMs, Error* error) const {
    const QString path = socketPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileNoSuchFile, path));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        Error::assign(error, unsafeFolderError(path, socket.errorString()));
        return false;
    }
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        // The count is cut to the same limit as the loop below; if they differed, the receiver
        // would find too few strings and reject the frame.
        stream << qint32(qMin<qsizetype>(arguments.size(), maximumArguments));
        for (qsizetype i = 0; i < arguments.size() && i < maximumArguments; ++i)
            stream << arguments[i];
    }
    if (body.size() > MaximumRequestSize) {
        Error::assign(error, unsafeFolderError(path, QStringLiteral("The request is too large.")));
        return false;
    }
    QByteArray frame;
    {
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream << requestMagic << quint32(body.size());
    }
    frame.append(body);
    socket.write(frame);
    // waitForBytesWritten also returns false when nothing is left to write, so only remaining
    // bytes count as a failure.
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) {
        Error::assign(error, unsafeFolderError(path, socket.errorString()));
        return false;
    }
    // A server that rejects the frame closes without sending the byte, which ends up here as well.
    if (!socket.waitForReadyRead(timeoutMs) || socket.read(1) != QByteArray(1, acknowledgement)) {
        Error::assign(error, unsafeFolderError(path, QStringLiteral("The running instance did not answer.")));
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

QJsonObject SingleInstance::sendRequest(const QJsonObject& request, int timeoutMs, Error* error) const {
    auto fail = [error](int code, const QString& message) {
        Error::assign(error, Error::make(ErrorDomain, code, message));
        return QJsonObject();
    };
    const QString path = socketPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail(NoServer, QStringLiteral("Tandrel is not running."));
    // One deadline covers connecting, sending and waiting together.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    // Connecting gets at most three seconds of it: a timeout of 60000 waits 3000 here, one of 1000
    // waits no more than 1000.
    if (!socket.waitForConnected(int(qMin<qint64>(deadline.remainingTime(), 3000))))
        return fail(NoServer, QStringLiteral("Tandrel is not running."));
    const QByteArray frame = automationFrame(request);
    if (frame.size() > MaximumRequestSize + 8)
        return fail(BadRequest, QStringLiteral("The request is larger than 1 MiB."));
    socket.write(frame);
    // Waits in slices of at most a second. A lost connection is no error yet, because the server
    // may have answered before closing; the loop below finds out.
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    QByteArray received;
    quint32 length = 0;
    for (;;) {
        // Read before the state is looked at: the server closes right after its reply, so a closed
        // socket can still hold a complete answer.
        received.append(socket.readAll());
        if (received.size() >= 8) {
            QDataStream header(received.left(8));
            quint32 magic = 0;
            header >> magic >> length;
            if (magic != automationMagic || length > MaximumReplySize)
                return fail(BadReply, QStringLiteral("The reply could not be read."));
            // With a length of 20, the loop goes on until 28 bytes are there. length is declared
            // outside the loop because the parse below needs it.
            if (received.size() >= qint64(8) + length)
                break;
        }
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return fail(BadReply, QStringLiteral("The program closed the connection without answering."));
        if (deadline.hasExpired())
            return fail(TimedOut, QStringLiteral("No answer came in time."));
        socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    const QJsonDocument reply = QJsonDocument::fromJson(received.mid(8, length));
    if (!reply.isObject())
        return fail(BadReply, QStringLiteral("The reply could not be read."));
    // An error reply from the server is returned like any other object and leaves the error
    // argument untouched, so callers must also look for an "error" key.
    return reply.object();
}

} // namespace kit

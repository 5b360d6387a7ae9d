/*
 * Keeps the script URL scheme in one process-wide string behind a mutex, and logs callback links
 * without acting on them.
 */
#include "Frameworks/VeskJS/VJSURLDownloader.h"

#include <QLoggingCategory>
#include <QMutex>

namespace {
Q_LOGGING_CATEGORY(lcDownloader, "tandrel.js.downloader")

QMutex schemeMutex;
// Hands out a reference to the shared string, so callers must hold schemeMutex while they use it.
QString& scheme() {
    static QString value;
    return value;
}
} // namespace

void VJSURLDownloader::setUrlScheme(const QString& value) {
    QMutexLocker lock(&schemeMutex);
    scheme() = value;
}

QString VJSURLDownloader::urlScheme() {
    QMutexLocker lock(&schemeMutex);
    return scheme();
}

void VJSURLDownloader::receivedCallback(const QUrl& url) {
    // The query may carry a token: leave it out of the log.
    qCInfo(lcDownloader).noquote() << "callback with no download waiting:"
                                   << url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

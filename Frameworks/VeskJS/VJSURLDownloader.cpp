#include "Frameworks/VeskJS/VJSURLDownloader.h"

#include <QMutex>

namespace {
QMutex schemeMutex;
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

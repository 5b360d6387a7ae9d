#pragma once

#include <QString>
#include <QUrl>

// Downloads scripts named by URLs. The application gives it the scheme its own script URLs use (run, install and
// callback links arrive with it) and sends it the callback links. No download is started on this desktop.
class VJSURLDownloader {
public:
    static void setUrlScheme(const QString& scheme);
    static QString urlScheme();

    // The paths of the script links (compared with the whole path).
    static QString urlRunPathPrefix() { return QStringLiteral("/run-script"); }
    static QString urlInstallPathPrefix() { return QStringLiteral("/install-script"); }
    static QString urlPathPrefix() { return QStringLiteral("/script-callback"); }

    // A download's callback link: with no download waiting it is logged (without its query) and dropped.
    static void receivedCallback(const QUrl& url);
};

#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace kit {

class Application;
class Menu;

enum class TerminateReply { TerminateCancel = 0, TerminateNow = 1, TerminateLater = 2 };

// The application's delegate. A delegate that is also a Responder is the last link of the responder chain.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(Application& /*application*/) {}
    virtual void applicationDidFinishLaunching(Application& /*application*/) {}
    // Open requests from the command line or a later launch. Reply with Application::replyToOpenOrPrint.
    virtual void openFiles(Application& application, const QStringList& paths);
    virtual void openURLs(Application& /*application*/, const QList<QUrl>& /*urls*/) {}
    virtual bool applicationShouldOpenUntitledFile(Application& /*application*/) { return true; }
    virtual bool applicationOpenUntitledFile(Application& /*application*/) { return false; }
    // TerminateLater: the delegate answers later with Application::replyToApplicationShouldTerminate.
    virtual TerminateReply applicationShouldTerminate(Application& /*application*/) {
        return TerminateReply::TerminateNow;
    }
    virtual void applicationWillTerminate(Application& /*application*/) {}
    virtual void applicationDidBecomeActive(Application& /*application*/) {}
    virtual void applicationDidResignActive(Application& /*application*/) {}
    virtual Error willPresentError(Application& /*application*/, const Error& error) { return error; }
    // The dock menu: a new one on each call, the caller's to keep. On Linux its commands are the desktop entry's
    // actions (DockMenu), which a launch with "--action <message>" sends.
    virtual std::unique_ptr<Menu> applicationDockMenu(Application& application); // none
};

inline void ApplicationDelegate::openFiles(Application& application, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    openURLs(application, urls);
}

} // namespace kit

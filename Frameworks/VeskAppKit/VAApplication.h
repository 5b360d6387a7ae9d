#pragma once

#include "Platform/Kit/Responder.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QObject;

// The maker's application base: help (its index and anchors files in the bundle's "Help" folder), the build
// version, and a hook after every action sent through the application (menus, toolbars, controls).
//
// One per process, made by the program before launching (a subclass, usually); it stands beside the platform's
// application object, which stays the owner of the event loop and the responder chain. Main thread only.
class VAApplication {
public:
    VAApplication();
    virtual ~VAApplication();
    VAApplication(const VAApplication&) = delete;
    VAApplication& operator=(const VAApplication&) = delete;

    // The one made by the program; a base one is made on first use when none was.
    static VAApplication& shared();
    static bool exists();

    // --- Actions ---
    // Sends along the responder chain through the platform's application; answers whether a responder took it.
    virtual bool sendAction(const QString& action, kit::Responder* to = nullptr, QObject* from = nullptr);
    // Runs after every action the platform's application sent, whoever sent it.
    virtual void didSendAction(const QString& action) { Q_UNUSED(action); }

    // --- Help ---
    // File names of the help index and the anchor table inside the bundle's "Help" folder.
    virtual QString helpIndexFileName() const { return QStringLiteral("index.html"); }
    virtual QString helpAnchorsFileName() const { return QStringLiteral("anchors.json"); }
    // The help page a query names ("page" or "page#fragment"; "anchor:Name" looks the anchor up): the bundle's
    // file URL, or the index when the query is empty or names nothing in the help folder.
    QUrl helpURLForQuery(const QString& query) const;
    // Shows the page (the system's browser; tests install an opener). Answers whether a page was found.
    bool showHelpURL(const QString& query);
    // The help anchors: anchor name -> page (with fragment).
    QVariantMap helpAnchors() const;
    void setHelpOpener(std::function<void(const QUrl&)> opener) { m_helpOpener = std::move(opener); }

    // --- Version ---
    // The bundle's CFBundleVersion.
    QString buildVersionNumber() const;
    // A version string without build decorations: the leading run of numbers and dots ("6.0.1 (1234)" -> "6.0.1").
    static QString cleanVersionString(const QString& version);

    // Nothing to flush on this platform: memory is released as objects go. Kept as the callers' hook.
    void flushTopLevelAutoreleasePool() {}

private:
    std::function<void(const QUrl&)> m_helpOpener;
};

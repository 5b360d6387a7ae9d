#pragma once

#include <QString>
#include <QUrl>

// Installs a plug-in script that arrived in a link: "name" (a plain file name, ".js" added when missing) and
// "script" (the source) query values. Asks first, showing the source; asks again before replacing a plug-in.
class VJSHandleInstallScriptURL {
public:
    // Answers whether the plug-in was written.
    static bool installFromURL(const QUrl& url);
    // Where installed plug-in scripts live (made on first install).
    static QString plugInsFolder();
};

#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class VUIConnectedFolderRegistry;

namespace kit {
class Window;
}

// Asks the user to connect the folder that holds a linked file, naming the folder and the file: an alert, then a
// folder dialog. The chosen folder is connected under the link's folder identifier only when it holds the file.
class VUIConnectedFolderPrompt {
public:
    // The completion gets the file, or an empty URL when the user declined or the chosen folder lacks the file.
    // Runs application-modally when window is null.
    static void promptForFileURL(const QUrl& veskLink, VUIConnectedFolderRegistry& registry, kit::Window* window,
                                 const QString& additionalMessage, std::function<void(const QUrl& file)> completion);
};

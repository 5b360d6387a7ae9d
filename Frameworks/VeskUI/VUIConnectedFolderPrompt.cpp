/*
 * Leads the user from a link into an unconnected folder to the file it names. promptForFileURL
 * checks the link and shows an alert; its first button goes on to chooseFolder, which asks for a
 * folder, looks for the file in it and connects it. Each way out calls the completion once, with
 * an empty URL when no file was reached. With a window both steps are sheets and the answer comes
 * later, so the registry must live until then.
 */
#include "Frameworks/VeskUI/VUIConnectedFolderPrompt.h"

#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SavePanel.h"

#include <QDir>
#include <QFileInfo>

namespace {

void chooseFolder(const QUrl& link, VUIConnectedFolderRegistry& registry, kit::Window* window,
                  const std::function<void(const QUrl&)>& completion) {
    auto panel = kit::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setTitle(kit::localized(QStringLiteral("Connect Folder")));
    panel->setPrompt(kit::localized(QStringLiteral("Connect")));
    const QString relative = VUIConnectedFolderRegistry::relativePathOfLink(link);
    // Shared by the sheet and the modal run. The registry is captured by reference, the other
    // values are copied, because the sheet may finish after chooseFolder has returned.
    auto finish = [panel, link, relative, &registry, completion](int response) {
        if (response != kit::ModalResponse::OK || panel->URLs().isEmpty() || relative.isEmpty()) {
            completion({});
            return;
        }
        const QString folder = panel->URLs().constFirst().toLocalFile();
        // For the relative path "notes/a.txt" and the chosen folder "/home/me/Docs" this looks for
        // "/home/me/Docs/notes/a.txt". The test comes before addFolder, so a wrong choice leaves
        // the registry unchanged.
        const QString file = QDir(folder).filePath(relative);
        if (!QFileInfo::exists(file)) {
            completion({});
            return;
        }
        // Passing the link's identifier makes other links to the same folder resolve too. No uses
        // are given: a new entry has none, and a known one keeps those it has.
        registry.addFolder(folder, {}, VUIConnectedFolderRegistry::folderIdentifierOfLink(link));
        completion(QUrl::fromLocalFile(file));
    };
    if (window)
        panel->beginSheetModalForWindow(window, finish);
    else
        finish(panel->runModal());
}

} // namespace

void VUIConnectedFolderPrompt::promptForFileURL(const QUrl& veskLink, VUIConnectedFolderRegistry& registry,
                                                kit::Window* window, const QString& additionalMessage,
                                                std::function<void(const QUrl& file)> completion) {
    const QString relative = VUIConnectedFolderRegistry::relativePathOfLink(veskLink);
    // A link that could not lead to a file ends here, before the user is asked anything.
    if (!registry.isVeskLink(veskLink) || relative.isEmpty()) {
        completion({});
        return;
    }
    QString folderName = VUIConnectedFolderRegistry::folderNameOfLink(veskLink);
    if (folderName.isEmpty())
        folderName = kit::localized(QStringLiteral("(unnamed folder)"));
    auto alert = kit::Alert::make();
    alert->setMessageText(kit::localizedFormat(
        QStringLiteral("The linked document is in the folder “%@”, which is not connected."), {folderName}));
    QString informative =
        kit::localizedFormat(QStringLiteral("Choose the folder “%@” on this computer to open “%@” from it."),
                             {folderName, QFileInfo(relative).fileName()});
    if (!additionalMessage.isEmpty())
        informative = additionalMessage + QStringLiteral("\n\n") + informative;
    alert->setInformativeText(informative);
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Connect Folder…")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    // Any response but the first button counts as declining, and the completion still hears of it.
    auto answered = [veskLink, &registry, window, completion](int response) {
        if (response != kit::ModalResponse::AlertFirstButton) {
            completion({});
            return;
        }
        chooseFolder(veskLink, registry, window, completion);
    };
    if (window)
        alert->beginSheetModalForWindow(window, answered);
    else
        answered(alert->runModal());
}

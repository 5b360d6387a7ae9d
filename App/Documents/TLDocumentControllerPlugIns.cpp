// Export plug-in installation into the Plug-Ins folder.
#include "App/Documents/TLDocumentController.h"

#include "App/Application/TLErrorDomain.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Installs an export plug-in by moving the user's file into the Plug-Ins folder. The name is
// checked first, then the folder path is created, and a free name leads to a plain move. A taken
// name leads to a question, and only a "Replace" answer starts the staged swap. Each path ends in
// one call of the finish callback, after any error has been presented.
void presentInstallError(const kit::Error& error) {
    kit::Application::shared().presentError(error);
}

// QFileInfo::exists follows links and is false for a link whose target is gone, so the second test
// makes such a link count as a taken name too.
bool itemExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moves the plug-in beside the old one, then swaps the two in one step; the user's file goes back where it was
// when the swap fails.
bool replacePlugin(const QString& destination, const QString& source, kit::Error* error) {
    auto scratch = kit::FileSystem::itemReplacementDirectory(destination, error);
    if (!scratch)
        return false;
    const QString staged = scratch->filePath(kit::Paths::lastPathComponent(destination));
    if (!kit::FileSystem::moveItem(source, staged, error))
        return false;
    if (kit::FileSystem::replaceItem(destination, staged, error))
        return true;
    // No error is passed here, so the caller still receives the reason the swap failed.
    kit::FileSystem::moveItem(staged, source);
    return false;
}

} // namespace

void TLDocumentController::copyXSLPluginToPluginsDirectory(const QUrl& url, std::function<void(bool)> completion) {
    // Holds its own copy of the completion, which may be empty, so the alert's handler can still
    // use it after this method has returned.
    auto finish = [completion](bool installed) {
        if (completion)
            completion(installed);
    };
    const QString source = url.toLocalFile();
    const QString folder = pluginsFolderPath();
    const QString name = kit::Paths::lastPathComponent(source);
    // The name comes from outside: it must stay one plain component inside the Plug-Ins folder.
    if (!url.isLocalFile() || !kit::Paths::isSafeFilename(name)) {
        presentInstallError(
            kit::Error::make(TLErrorDomain(), kit::ErrorCode::FileWriteUnknown,
                             kit::localized(QStringLiteral("The plug-in could not be installed.")),
                             kit::localizedFormat(QStringLiteral("“%@” is not a valid plug-in file name."), {name})));
        finish(false);
        return;
    }
    const QString destination = kit::Paths::appendingPathComponent(folder, name);
    kit::Error error;
    if (!kit::FileSystem::createPathToFile(destination, &error)) {
        presentInstallError(error);
        finish(false);
        return;
    }
    if (!itemExists(destination)) {
        const bool moved = kit::FileSystem::moveItem(source, destination, &error);
        if (!moved)
            presentInstallError(error);
        finish(moved);
        return;
    }
    auto alert = fileReplaceAlert(folder, name);
    alert->beginSheetModalForWindow(nullptr, [destination, source, finish](int response) {
        // Any response but the first button, "Replace" (1000), counts as a refusal: both files
        // stay where they are and no error is presented.
        if (response != kit::ModalResponse::AlertFirstButton) {
            finish(false);
            return;
        }
        // The handler needs its own error because the method's local one may be gone by the time
        // the question is answered.
        kit::Error replaceError;
        const bool replaced = replacePlugin(destination, source, &replaceError);
        if (!replaced)
            presentInstallError(replaceError);
        finish(replaced);
    });
}

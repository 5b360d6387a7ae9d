/*
 * Decides whether a document may be written to a place, lists its window controllers by window
 * order, and runs the password sheet for encryption. The save check compares the file's date on
 * disk with the one the document remembers, and may ask the user or revert before it answers. The
 * password sheet only changes the settings held in memory and marks the document as changed;
 * writing the file is left to a later save.
 */
#include "Frameworks/VeskUI/VUIDocument.h"

#include "Frameworks/VeskAppKit/VAOK.h"
#include "Frameworks/VeskAppKit/VAPassphrasePrompt.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WorkProgress.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

kit::Error noPermissionError(const QString& path) {
    kit::Error error =
        kit::Error::make(kit::FoundationErrorDomain, VUIFileWriteNoPermissionError,
                         kit::localizedFormat(QStringLiteral("You don’t have permission to save the file “%@”."),
                                              {kit::Paths::lastPathComponent(path)}),
                         kit::localized(QStringLiteral("To save the file, choose another folder.")));
    error.setUserInfoValue(kit::FilePathErrorKey, path);
    return error;
}

kit::Error userCancelled() {
    return kit::Error(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled);
}

// access() asks the system for this process, so a read-only volume counts as well as the mode
// bits. It also fails for a path that does not exist.
bool isWritable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

VUIDocument::VUIDocument() {
    addAction(QStringLiteral("encryptDocument:"), [this](QObject*) { showEncryptionPanelAllowingEdits(true, {}); });
}
VUIDocument::~VUIDocument() = default;

// --- Save check ---

bool VUIDocument::fileWasChangedByAnotherProgram() const {
    // A document without a file or a remembered date has nothing to compare with, so it counts as
    // unchanged.
    if (fileURL().isEmpty() || !fileModificationDate().isValid())
        return false;
    const QFileInfo info(fileURL().toLocalFile());
    // Any difference counts, not just a later date, so an older copy put back in place is noticed
    // too. A deleted file does not count as changed.
    return info.exists() && info.lastModified() != fileModificationDate();
}

// The checks run from the URL to the folder, then to permissions, and last to outside changes, so
// the user is asked only about a save that could otherwise go on. Each refusal sets an error, and
// UserCancelled stands for one that needs no message of its own.
bool VUIDocument::canSaveToURL(const QUrl& url, kit::Error* error, kit::SaveOperation operation) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
        kit::Error::assign(
            error, kit::Error::make(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported,
                                    kit::localized(QStringLiteral("The document can only be saved to a file."))));
        return false;
    }
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    const QString folder = kit::Paths::deletingLastPathComponent(path);
    bool isDirectory = false;
    // A plain file where the folder should be is refused just like a missing folder.
    if (!kit::FileSystem::fileExists(folder, &isDirectory) || !isDirectory) {
        kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileNoSuchFile, folder));
        return false;
    }
    // The folder must be writable even when the file exists. The file itself is tested only if it
    // is there, since isWritable() is false for a missing path and would refuse every new file.
    if (!isWritable(folder) || (QFileInfo::exists(path) && !isWritable(path))) {
        kit::Error::assign(error, noPermissionError(path));
        return false;
    }
    // Only a plain save or an autosave onto the document's own file can overwrite unseen changes
    // in this sense; saving to another path skips the question. Both paths are made absolute so
    // that they compare alike.
    const bool overOwnFile =
        (operation == kit::SaveOperation::Save || operation == kit::SaveOperation::AutosaveInPlace) &&
        QFileInfo(fileURL().toLocalFile()).absoluteFilePath() == path;
    if (!overOwnFile || !fileWasChangedByAnotherProgram())
        return true;
    // An autosave runs unasked, so it gives way without an alert and leaves the file on disk as it
    // is. The next explicit save brings up the question.
    if (operation == kit::SaveOperation::AutosaveInPlace) {
        kit::Error::assign(error, userCancelled());
        return false;
    }
    kit::Alert alert;
    alert.setMessageText(kit::localizedFormat(QStringLiteral("The file “%@” has been changed by another application."),
                                              {displayName()}));
    alert.setInformativeText(kit::localized(
        QStringLiteral("Saving now replaces those changes with yours. Reverting shows the file as it is on disk.")));
    alert.addButtonWithTitle(kit::localized(QStringLiteral("Save Anyway")));
    alert.addButtonWithTitle(kit::localized(QStringLiteral("Revert")));
    alert.addButtonWithTitle(VACancel());
    const int response = alert.runModal();
    if (response == kit::ModalResponse::AlertFirstButton)
        return true;
    if (response == kit::ModalResponse::AlertSecondButton) {
        kit::Error revertError;
        // A revert that works goes on to the cancelled result below, as Cancel does: the document
        // now shows what is on disk, so there is nothing left to write.
        if (!revertToContentsOfURL(fileURL(), fileType(), &revertError)) {
            kit::Error::assign(error, revertError);
            return false;
        }
    }
    kit::Error::assign(error, userCancelled());
    return false;
}

// --- Windows ---

QList<kit::WindowController*> VUIDocument::orderedWindowControllers() const {
    // Controllers come in the order of their windows, and those without a listed window follow in
    // their own order. With controllers A, B and C, windows ordered C then A, and B not loaded,
    // the result is C, A, B.
    const QList<kit::WindowController*> controllers = windowControllers();
    QList<kit::WindowController*> ordered;
    if (kit::Application::exists()) {
        for (kit::Window* window : kit::Application::shared().orderedWindows()) {
            for (kit::WindowController* controller : controllers) {
                // The loaded test comes first, so window() is asked only of controllers that
                // already have one.
                if (controller->isWindowLoaded() && controller->window() == window && !ordered.contains(controller))
                    ordered.append(controller);
            }
        }
    }
    for (kit::WindowController* controller : controllers) {
        if (!ordered.contains(controller))
            ordered.append(controller);
    }
    return ordered;
}

// --- Encryption ---

bool VUIDocument::validateUserInterfaceItem(kit::UserInterfaceItem& item) {
    // The command needs both: a document that supports encryption and the base class's consent.
    if (item.action() == QLatin1String("encryptDocument:"))
        return supportsEncryption() && kit::Document::validateUserInterfaceItem(item);
    return kit::Document::validateUserInterfaceItem(item);
}

void VUIDocument::setEncryptionSettings(const VFDocumentEncryptionSettings::Ptr& settings) {
    m_encryptionSettings = settings;
}

// Without edits this is a plain notice of the current state; with them it asks for a new password
// and hint. The completion, if given, runs after either sheet, whatever the user answered.
void VUIDocument::showEncryptionPanelAllowingEdits(bool allowEdits, std::function<void()> completion) {
    auto finish = [completion](int) {
        if (completion)
            completion();
    };
    if (!allowEdits) {
        auto alert = kit::Alert::make();
        alert->setAlertStyle(kit::AlertStyle::Informational);
        alert->setMessageText(isEncrypted() ? kit::localized(QStringLiteral("This document is encrypted on disk."))
                                            : kit::localized(QStringLiteral("This document is not encrypted.")));
        alert->addButtonWithTitle(VAOK());
        alert->beginSheetModalForWindow(windowForSheet(), finish);
        return;
    }
    auto prompt = VAPassphrasePrompt::make(VAPassphrasePromptConfirmsPassphrase);
    prompt->setTitle(isEncrypted() ? kit::localized(QStringLiteral("Choose a new password for this document."))
                                   : kit::localized(QStringLiteral("Choose a password for this document.")));
    prompt->setInformativeText(kit::localized(QStringLiteral(
        "Without the password the document cannot be opened, and it cannot be recovered if you forget it.")));
    prompt->setAsksForHint(true);
    // The old hint is offered again when the password of an encrypted document is changed.
    if (const VFDocumentEncryptionSettings::Ptr current = encryptionSettings())
        prompt->setEnteredHint(current->passwordHint());
    // The sheet may outlast the document. The weak pointer expires with m_alive, and self is used
    // only after lock() has succeeded.
    std::weak_ptr<int> alive = m_alive;
    VUIDocument* self = this;
    prompt->beginSheetModalForWindow(windowForSheet(), [prompt, alive, self, completion](int response) {
        if (response == kit::ModalResponse::OK && alive.lock()) {
            kit::Error error;
            VFDocumentEncryptionSettings::Ptr settings;
            const QString password = prompt->password();
            const QString hint = prompt->enteredHint();
            // settings and error are filled by reference and read right after, so this relies on
            // the work being finished when runWithProgress() returns.
            kit::runWithProgress(kit::localizedFormat(QStringLiteral("Encrypting \"%@\"…"), {self->displayName()}), [&] {
                settings = VFDocumentEncryptionSettings::settingsWithPassword(password, hint, &error);
            });
            prompt->clearPassword();
            if (settings) {
                self->setEncryptionSettings(settings);
                // New settings alone change no content, so the document is marked as edited to get
                // it saved with them. On failure the earlier settings stay in force.
                self->updateChangeCount(kit::ChangeType::Done);
            } else {
                self->presentError(error, {});
            }
        }
        // Also reached after Cancel, or when the document is gone, where the block above was
        // skipped.
        prompt->clearPassword();
        if (completion)
            completion();
    });
}

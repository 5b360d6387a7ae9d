/*
 * Runs a save sheet that asks for a name and one folder out of a ready-made list, then writes the
 * document there. A scene builder makes the window and hands its widgets to the document, which
 * keeps them as outlets until the sheet is over. Opening the sheet fixes the kind of save, fills
 * the folder pop-up and holds an activity open until the sheet ends. The Save, Cancel and Don’t
 * Save buttons lead back into the document, and the outcome goes to a callback that is used once.
 * The cancel and abort flags tell the close logic why nothing was written.
 */
#include "App/Documents/TLDocument.h"

#include "App/Application/TLController.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/FilterSymbols.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Both icons are rendered on the first call and shared by later items. Rendering goes through a
// pixmap, so the application object must exist by then.
const QImage& folderImage(bool connectedFolder) {
    static const QImage templates = filterSymbolIcon(QStringLiteral("folder.badge.gearshape")).pixmap(16, 16).toImage();
    static const QImage folder = filterSymbolIcon(QStringLiteral("folder")).pixmap(16, 16).toImage();
    return connectedFolder ? templates : folder;
}

// The folder travels in the item as a file URL, which predeterminedSaveLocationSave reads back
// from the selected item. The title is for display alone and need not match the path.
kit::MenuItem* folderItem(const QString& title, const QString& path, int indentation, bool connectedFolder) {
    auto* item = new kit::MenuItem(title);
    item->setRepresentedObject(QUrl::fromLocalFile(path));
    item->setImage(folderImage(connectedFolder));
    item->setIndentationLevel(indentation);
    return item;
}

// A folder shown to the user as one file (a document package) is not a place to save into.
bool isPackageFolder(const QFileInfo& info) {
    const QString type = kit::TypeIdentifierRegistry::shared().typeForFileURL(QUrl::fromLocalFile(info.filePath()));
    return kit::TypeIdentifierRegistry::shared().isPackage(type);
}

// The typed name must name one file inside the chosen folder.
bool isSingleFileName(const QString& name) {
    // “.” and “..” hold no slash, yet joined to the folder they would name the folder itself or
    // its parent. A slash could lead into another folder: “a/b” is refused, “a.b” passes.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString preferredExtension(const QString& type) {
    return kit::TypeIdentifierRegistry::shared().preferredFilenameExtension(type);
}

} // namespace

// --- The sheet's scene ---

void TLDocument::registerPredeterminedSaveLocationScene() {
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    // Each opening of the sheet comes through here, so a scene that is already registered is left
    // alone. The builder captures nothing and takes the document from the context, so one
    // registration serves all documents.
    if (registry.hasScene(PredeterminedSaveLocationSceneName))
        return;
    registry.registerScene(PredeterminedSaveLocationSceneName, [](const kit::SceneContext& context) -> std::any {
        // Without a TLDocument as owner no outlets are set and nothing is built.
        auto* document = context.ownerAs<TLDocument>();
        if (!document)
            return {};
        // The window is the owner's (its outlet) until the sheet ends.
        auto* window = new kit::Window();
        window->setObjectName(PredeterminedSaveLocationSceneName);
        window->setTitle(kit::localized(QStringLiteral("Save")));
        auto* content = new QWidget();
        auto* name = new QLineEdit(content);
        name->setObjectName(QStringLiteral("PredeterminedSaveName"));
        name->setMinimumWidth(260);
        auto* popUp = new kit::PopUpButton(false, content);
        popUp->setObjectName(QStringLiteral("PredeterminedSaveLocationPopUp"));
        auto* form = new QFormLayout();
        form->addRow(kit::localized(QStringLiteral("Save As:")), name);
        form->addRow(kit::localized(QStringLiteral("Where:")), popUp);

        auto* abort = new kit::Button(kit::localized(QStringLiteral("Don’t Save")), kit::Button::ButtonType::MomentaryPushIn,
                                      content);
        abort->setObjectName(QStringLiteral("PredeterminedAbortButton"));
        // Stays hidden unless the sheet opens while the document is closing;
        // runPredeterminedSaveLocationSheet then reveals it.
        abort->setHidden(true);
        auto* cancel = new kit::Button(kit::localized(QStringLiteral("Cancel")), kit::Button::ButtonType::MomentaryPushIn,
                                       content);
        cancel->setObjectName(QStringLiteral("PredeterminedCancelButton"));
        // Octal 033 is the Escape character, so Escape cancels; the carriage return below makes
        // Return save.
        cancel->setKeyEquivalent(QStringLiteral("\033"));
        auto* save = new kit::Button(kit::localized(QStringLiteral("Save")), kit::Button::ButtonType::MomentaryPushIn,
                                     content);
        save->setObjectName(QStringLiteral("PredeterminedSaveButton"));
        save->setKeyEquivalent(QStringLiteral("\r"));
        // The strings name the document's methods by text, so renaming one of those methods means
        // changing its string here too.
        const std::pair<kit::Button*, QString> actions[] = {
            {save, QStringLiteral("predeterminedSaveLocationSave:")},
            {cancel, QStringLiteral("cancelPredeterminedSaveLocationSave:")},
            {abort, QStringLiteral("abortPredeterminedSaveLocationSave:")},
        };
        for (const auto& [button, action] : actions) {
            button->setTarget(document);
            button->setAction(action);
        }
        auto* buttons = new QHBoxLayout();
        buttons->addWidget(abort);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(save);
        auto* column = new QVBoxLayout(content);
        column->addLayout(form);
        column->addSpacing(8);
        column->addLayout(buttons);
        window->setContentView(content);
        // The document takes the window over at this point, before the scene has finished loading.
        // The pointer returned below is the same window, not a second one to own.
        document->setPredeterminedSaveLocationOutlets(window, name, popUp, abort);
        return window;
    });
}

void TLDocument::setPredeterminedSaveLocationOutlets(kit::Window* window, QLineEdit* name, kit::PopUpButton* popUp,
                                                     kit::Button* abortButton) {
    // The window is owned, and one left from an earlier run is destroyed by this reset. The other
    // three are plain pointers to widgets inside the window, so they must be dropped along with
    // it, as _clearPredeterminedSaveLocationWindow does.
    m_predeterminedSaveLocationWindow.reset(window);
    m_predeterminedSaveLocationSaveName = name;
    m_predeterminedSaveLocationPopUp = popUp;
    m_predeterminedAbortButton = abortButton;
}

kit::Window* TLDocument::predeterminedSaveLocationWindow() const {
    return m_predeterminedSaveLocationWindow.get();
}

QLineEdit* TLDocument::predeterminedSaveLocationSaveName() const {
    return m_predeterminedSaveLocationSaveName;
}

kit::PopUpButton* TLDocument::predeterminedSaveLocationPopUp() const {
    return m_predeterminedSaveLocationPopUp;
}

kit::Button* TLDocument::predeterminedAbortButton() const {
    return m_predeterminedAbortButton;
}

// --- Entry points ---

void TLDocument::saveDocumentAsTemplate(QObject*) {
    // Set before the panel is asked for, so that it is in place when the kind of save is decided.
    // Save and Cancel clear it again.
    m_savingAsTemplate = true;
    runModalSavePanel(kit::SaveOperation::SaveAs, {});
}

void TLDocument::saveDocumentAsClippingFileWithDelegate(
    std::function<void(kit::Document& document, bool didSave)> didSave) {
    // runPredeterminedSaveLocationSheet reads this flag to choose the Clipping kind, so it has to
    // be set before the panel runs.
    m_savingAsClippingFile = true;
    runModalSavePanel(kit::SaveOperation::Save, std::move(didSave));
}

// --- Opening ---

void TLDocument::runPredeterminedSaveLocationSheet(
    std::function<void(kit::Document& document, bool didSave)> didSave) {
    registerPredeterminedSaveLocationScene();
    kit::SceneContext context;
    context.owner = this;
    // Loading sets the outlets as a side effect, so both the result and the window are checked.
    // The code below uses the name field and the abort button without testing them.
    if (!kit::loadScene(PredeterminedSaveLocationSceneName, context).has_value() || !m_predeterminedSaveLocationWindow)
        throw std::invalid_argument("Could not load PredeterminedSaveLocationSavePanel nib");

    // The kind of save is fixed now: the flags are cleared by the first Save, and the sheet may stay for another.
    m_predeterminedSaveKind = shouldSaveAsTemplate() ? PredeterminedSaveKind::Template
                              : m_savingAsClippingFile ? PredeterminedSaveKind::Clipping
                                                       : PredeterminedSaveKind::Other;

    QString name = displayName();
    const QString extension = preferredExtension(fileType());
    // Only the type's own extension is taken off, and case counts. If it is “opml”, “Notes.opml”
    // becomes “Notes”, while “Notes v1.2” stays whole. Saving adds the extension back.
    if (!extension.isEmpty() && name.endsWith(QLatin1Char('.') + extension))
        name = kit::Paths::deletingPathExtension(name);
    m_predeterminedSaveLocationSaveName->setText(name);
    m_predeterminedSaveLocationSaveName->selectAll();
    if (m_closing)
        m_predeterminedAbortButton->setHidden(false);

    // The callback is wrapped with a weak token, so a report that comes after the document is gone
    // does not touch it. With no callback given, reportPredeterminedSaveChoice may find nothing to
    // call, which it allows.
    if (didSave) {
        std::weak_ptr<int> alive = m_alive;
        m_continueAfterFinishingPredeterminedSaveChoice = [this, alive, didSave](bool written) {
            if (alive.lock())
                didSave(*this, written);
        };
    }

    std::weak_ptr<int> alive = m_alive;
    // The activity lasts until done is called, so each way out must either call it or store it.
    // The block may run after this method has returned, hence the fresh check of the document and
    // the window.
    performActivityWithSynchronousWaiting(true, [this, alive](std::function<void()> done) {
        if (!alive.lock() || !m_predeterminedSaveLocationWindow) {
            done();
            return;
        }
        kit::Window* host = windowForSheet();
        kit::Error error;
        if (!updatePredeterminedSaveLocationPopUpAndReturnError(&error)) {
            // done has not been stored yet, so it is called directly. The cancel below then finds
            // no stored one to call a second time; it reports false, drops the window and resets
            // the flags.
            done();
            if (host)
                kit::Application::shared().presentError(error, host, {});
            else
                kit::Application::shared().presentError(error);
            cancelPredeterminedSaveLocationSave(nullptr);
            return;
        }
        // Kept so that the activity covers the whole time the sheet is up;
        // endPredeterminedSaveLocationSheet takes it out and calls it.
        m_predeterminedSaveActivityDone = std::move(done);
        kit::Window* sheet = m_predeterminedSaveLocationWindow.get();
        if (!host) {
            // Nowhere to attach it: shown on its own, ended the same way.
            sheet->show();
            return;
        }
        kit::beginSheet(*host, *sheet);
        m_predeterminedSaveLocationSaveName->setFocus();
    });
}

// --- The folder pop-up ---

QList<kit::MenuItem*> TLDocument::templateFolderMenuItems() {
    // Each connected folder used for templates gives one item at level 0, followed by its
    // subfolders at level 1. An empty list means that no such folder is set up.
    QList<kit::MenuItem*> items;
    for (const VUIConnectedFolder& folder : TLController::folderRegistry().folders()) {
        if (!folder.uses.contains(VUIConnectedFolderUse::Templates) || folder.path.isEmpty())
            continue;
        items.append(folderItem(folder.name, folder.path, 0, true));
        // Subfolders, however deep, at one indentation; hidden ones and package contents are left out. Files and
        // packages are skipped and the walk goes on.
        QStringList pending{folder.path};
        QStringList found;
        while (!pending.isEmpty()) {
            const QString current = pending.takeFirst();
            // Links are left out, so a link pointing back to a parent folder cannot make the walk
            // go round forever. A folder that cannot be read gives an empty list and simply adds
            // nothing.
            const QFileInfoList entries =
                QDir(current).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            QStringList children;
            for (const QFileInfo& entry : entries) {
                if (entry.isHidden() || entry.fileName().startsWith(QLatin1Char('.')) || isPackageFolder(entry))
                    continue;
                // Subfolders join the list when their parent is read, not when they are walked
                // themselves. With A and B in the folder and A1 inside A, the list reads A, B, A1.
                found.append(entry.filePath());
                children.append(entry.filePath());
            }
            pending = children + pending; // depth first, in name order
        }
        for (const QString& path : found)
            items.append(folderItem(kit::Paths::lastPathComponent(path), path, 1, false));
    }
    return items;
}

bool TLDocument::updatePredeterminedSaveLocationPopUpAndReturnError(kit::Error* error) {
    kit::PopUpButton* popUp = m_predeterminedSaveLocationPopUp;
    if (!popUp)
        return true;
    // Only the Template kind can fail, when it has no folder to offer. An empty list for the other
    // kinds still returns true and leaves a disabled pop-up without a selection.
    QList<kit::MenuItem*> items;
    if (m_predeterminedSaveKind == PredeterminedSaveKind::Template) {
        items = templateFolderMenuItems();
        if (items.isEmpty()) {
            kit::Error::assign(error, missingTemplateFolderError());
            return false;
        }
    } else if (m_predeterminedSaveKind == PredeterminedSaveKind::Clipping) {
        TLDocumentController* controller = TLDocumentController::sharedDocumentController();
        if (!controller)
            return true;
        const QString path = controller->personalClippingsFolderPathCreateIfNecessary(true);
        if (!path.isEmpty())
            items.append(folderItem(kit::Paths::lastPathComponent(path), path, 0, false));
    }
    // The old items go only once the new list is complete, so the early returns above leave the
    // pop-up as it was.
    popUp->removeAllItems();
    for (kit::MenuItem* item : items)
        popUp->menu()->addItem(item);
    if (!items.isEmpty())
        popUp->selectItemAtIndex(0);
    // A single folder is already selected and leaves nothing to choose, so the pop-up is enabled
    // from two items on.
    popUp->setEnabled(items.size() >= 2);
    return true;
}

// --- Saving ---

void TLDocument::predeterminedSaveLocationSave(QObject*) {
    // decideClose refuses to close a template while this flag is set, so a save must start with it
    // cleared.
    m_predeterminedSaveDidCancel = false;
    // A missing pop-up or an empty selection ends as an empty URL, which is handled below as no
    // folder chosen.
    kit::MenuItem* selected = m_predeterminedSaveLocationPopUp ? m_predeterminedSaveLocationPopUp->selectedItem()
                                                               : nullptr;
    const QUrl folder = selected ? selected->representedObject().toUrl() : QUrl();

    const QString name = m_predeterminedSaveLocationSaveName ? m_predeterminedSaveLocationSaveName->text() : QString();
    // The name is tested only when there is a folder; without one, the missing folder is the error
    // to show. Returning here leaves the callback and the activity pending for the next try.
    if (!folder.isEmpty() && !isSingleFileName(name)) {
        // Stays open for another name; nothing is reported yet.
        auto alert = kit::Alert::make();
        alert->setMessageText(kit::localized(QStringLiteral("The name can’t be used.")));
        alert->setInformativeText(
            kit::localized(QStringLiteral("Type a name that is not empty and has no “/” in it.")));
        alert->addButtonWithTitle(kit::localized(QStringLiteral("OK")));
        alert->beginSheetModalForWindow(m_predeterminedSaveLocationWindow.get(), {});
        return;
    }

    QString type = fileType();
    QString extension;
    const TLDocumentController* controller = TLDocumentController::sharedDocumentController();
    switch (m_predeterminedSaveKind) {
    case PredeterminedSaveKind::Template:
        // An OPML document becomes an OPML template; other types become a template package. The
        // package takes the extension of the controller's default template type, and its own
        // type's extension only when there is no controller.
        if (TLBook::isOPMLType(type)) {
            type = TLUTI::opmltemplate();
            extension = VFPreferredFilenameExtensionForTypePreferringNative(type);
        } else {
            type = TLUTI::tltemplatePackage();
            extension = preferredExtension(controller ? controller->defaultTemplateType() : type);
        }
        break;
    case PredeterminedSaveKind::Clipping:
        type = TLUTI::tloutlinePackage();
        extension = preferredExtension(controller ? controller->defaultType() : type);
        break;
    case PredeterminedSaveKind::Other:
        extension = fileNameExtensionForType(type, kit::SaveOperation::SaveTo);
        break;
    }
    // From here on the stored kind and the local type carry the choice, so the flags can go even
    // if the replace question below leaves the sheet open.
    m_savingAsTemplate = false;
    m_savingAsClippingFile = false;

    if (folder.isEmpty()) {
        kit::Application::shared().presentError(kit::Error::make(
            kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
            kit::localized(QStringLiteral("The document could not be saved because no folder was chosen."))));
        reportPredeterminedSaveChoice(false);
        m_closing = false;
        return;
    }

    QString fileName = name;
    // With the extension “opml”, “Notes” becomes “Notes.opml” and “Notes.opml” stays, but
    // “Notes.txt” becomes “Notes.txt.opml”. With no extension the name is used as typed.
    if (!extension.isEmpty() && !fileName.endsWith(QLatin1Char('.') + extension))
        fileName += QLatin1Char('.') + extension;
    const QString folderPath = folder.toLocalFile();
    const QUrl target = QUrl::fromLocalFile(QDir(folderPath).filePath(fileName));

    // exists() follows links and is false for one whose target is gone. The separate link test
    // makes sure such a link is also asked about before it is replaced.
    if (QFileInfo::exists(target.toLocalFile()) || QFileInfo(target.toLocalFile()).isSymLink()) {
        auto alert = TLDocumentController::fileReplaceAlert(folderPath, fileName);
        std::weak_ptr<int> alive = m_alive;
        // The answer comes after this method has returned, so target and type are copied into the
        // block.
        alert->beginSheetModalForWindow(m_predeterminedSaveLocationWindow.get(),
                                        [this, alive, target, type](int response) {
                                            if (!alive.lock() || response != kit::ModalResponse::AlertFirstButton)
                                                return; // the sheet stays for another name or folder
                                            writeToPredeterminedLocation(target, type, true);
                                        });
        return;
    }
    writeToPredeterminedLocation(target, type, false);
}

void TLDocument::writeToPredeterminedLocation(const QUrl& target, const QString& type, bool replacing) {
    // Ending with Stop also drops the outlets and finishes the sheet's activity, so both are done
    // with before the save starts. The name must have been read by now.
    endPredeterminedSaveLocationSheet(kit::ModalResponse::Stop);
    // When replacing, the item is already there, and so is its folder.
    if (!replacing)
        kit::FileSystem::createPathToFile(target.toLocalFile()); // a failure shows in the write
    // The save writes beside the target and swaps it in, so a replaced item survives a failed write, and the type
    // and file become the new ones only once something was written.
    std::weak_ptr<int> alive = m_alive;
    // Captured by the callback, this reference keeps the document from going away while the save
    // is under way.
    auto self = sharedSelf();
    saveToURL(target, type, kit::SaveOperation::SaveAs, [this, self, alive](const kit::Error& error) {
        if (!alive.lock())
            return;
        // A save the user cancelled shows no error but still counts as not written in the report.
        if (!error.isNull() && !error.isUserCancelled())
            kit::Application::shared().presentError(error);
        // Reported before m_closing is cleared, so whatever the callback runs still sees the state
        // the save was made in.
        reportPredeterminedSaveChoice(error.isNull());
        m_closing = false;
    });
}

// --- Cancel, abort and the end of the sheet ---

void TLDocument::cancelPredeterminedSaveLocationSave(QObject*) {
    // The flag must be up while the report runs: decideClose then works out (false or false) and
    // not true, which is false, and the document stays open. It is lowered at the end so that it
    // cannot affect a later close.
    m_predeterminedSaveDidCancel = true;
    endPredeterminedSaveLocationSheet(kit::ModalResponse::Abort);
    reportPredeterminedSaveChoice(false);
    _clearPredeterminedSaveLocationWindow();
    m_savingAsTemplate = false;
    m_savingAsClippingFile = false;
    m_closing = false;
    m_predeterminedSaveDidCancel = false;
}

void TLDocument::abortPredeterminedSaveLocationSave(QObject*) {
    // Abort also reports false, but with the abort flag up. decideClose then gets (false or true)
    // and not false, which is true, and the template closes unsaved. The cancel flag must
    // therefore be down here.
    m_predeterminedSaveDidCancel = false;
    endPredeterminedSaveLocationSheet(kit::ModalResponse::Abort);
    _clearPredeterminedSaveLocationWindow();
    // The closing document closes without being saved.
    m_predeterminedSaveDidAbort = true;
    reportPredeterminedSaveChoice(false);
    m_predeterminedSaveDidAbort = false;
}

void TLDocument::endPredeterminedSaveLocationSheet(int response) {
    if (kit::Window* sheet = m_predeterminedSaveLocationWindow.get()) {
        if (kit::sheetParent(*sheet))
            kit::endSheet(*sheet, response);
        else
            sheet->hide();
    }
    // Stop clears the window at once. After Abort the callers do it themselves, Cancel only after
    // its report.
    if (response == kit::ModalResponse::Stop)
        _clearPredeterminedSaveLocationWindow();
    // The member is emptied before the call, so ending the sheet again, even from inside done,
    // cannot finish the activity twice.
    if (auto done = std::exchange(m_predeterminedSaveActivityDone, {}))
        done();
}

void TLDocument::_clearPredeterminedSaveLocationWindow() {
    // The borrowed pointers go before the window that holds their widgets. A second call finds no
    // window and does nothing.
    m_predeterminedSaveLocationSaveName = nullptr;
    m_predeterminedSaveLocationPopUp = nullptr;
    m_predeterminedAbortButton = nullptr;
    // A button of the sheet may still be on the stack.
    if (kit::Window* window = m_predeterminedSaveLocationWindow.release()) {
        window->hide();
        window->deleteLater();
    }
}

void TLDocument::reportPredeterminedSaveChoice(bool written) {
    // Taken out before it is called, so one choice is reported at most once, and the callback may
    // open a new sheet and store a new callback without losing it.
    if (auto report = std::exchange(m_continueAfterFinishingPredeterminedSaveChoice, {}))
        report(written);
}

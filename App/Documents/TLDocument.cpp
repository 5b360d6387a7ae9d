/*
 * Carries one TLBook through a document's life: making, reading, upgrading, saving, encrypting and
 * closing. A read started by initWithContentsOfURL leaves its findings in m_readOutcome, applied
 * once the base class has titled the document. saveToURL takes a snapshot of preview and editor
 * states; writeSafelyToURL then settles the type, and writeToURL has withFileWrapperForURL build
 * the file wrapper it writes. Reading and writing may run off the main thread, so prompts,
 * undo-sensitive changes and window access are sent there and waited for. Once m_book is gone the
 * document counts as closed.
 */
#include "App/Documents/TLDocument.h"

#include "App/Application/TLErrorDomain.h"
#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLBookLinkBackSupport.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Documents/UndoRegistrationDisabled.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLExportItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskAppKit/VAPassphrasePrompt.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskStyle/VSIdentifierRegistry.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WorkProgress.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

#include <cmath>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcDocument, "tandrel.app.document")

const QString kLastExportedTypeKey = QStringLiteral("TLLastExportedType");
const QString kJPEGType = QStringLiteral("public.jpeg");
constexpr double kPreviewMaxWidth = 768.0;
constexpr double kPreviewHeightRatio = 1.3;

// Atomic because performUpgradeToType reads it, and that may run on a reading thread while the
// main thread sets it.
std::atomic<bool> s_promptOnFileFormatUpgrade{true};

bool debugDocumentTypes() {
    // Read once and kept for the life of the process; changing the default later has no effect
    // until the next launch.
    static const bool flag = kit::UserDefaults::standard().boolValue(QStringLiteral("DebugDocumentTypes"));
    return flag;
}

// Used both when the user backs out of a prompt and when a closed document is asked to read or
// save.
kit::Error userCancelledError() {
    return kit::Error(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled);
}

// RFC 1123, as HTTP writes dates: "Mon, 21 Dec 2026 13:48:09 GMT".
QString httpDate(const QDateTime& date) {
    // The C locale keeps day and month names English whatever the user's language. The date is
    // turned into UTC first, since the quoted GMT is literal text and converts nothing.
    return QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

// Compares local paths, not URLs: two URLs that both yield no local path count as the same, so
// going from one empty URL to another is no change of name.
bool samePath(const QUrl& a, const QUrl& b) {
    const QString left = a.isEmpty() ? QString() : a.toLocalFile();
    const QString right = b.isEmpty() ? QString() : b.toLocalFile();
    if (left.isEmpty() && right.isEmpty())
        return true;
    return left == right;
}

class PreviewAdder final : public TLPreviewAdder {
public:
    explicit PreviewAdder(TLPreviewAdder& target)
        : m_target(target) {}
    void addPreviewImageData(const QByteArray& data, const QString& type, uint width, uint height) override {
        m_target.addPreviewImageData(data, type, width, height);
    }

private:
    TLPreviewAdder& m_target;
};

QImage applicationIcon() {
    // The cast fails in a process that runs without widgets, and a null image is returned then.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QIcon icon = application->windowIcon();
        if (!icon.isNull())
            return icon.pixmap(64).toImage();
    }
    return {};
}

} // namespace

// --- Making ---

TLDocument::TLDocument() {
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // The book records its changes in the document's own undo manager, so model edits and document
    // edits share one undo stack.
    m_book = std::make_unique<TLBook>(undoManager(), &center);
    // The attachment host holds a reference to the book, so it can be made only after the book
    // exists.
    m_book->setAttachmentHost(std::make_shared<TLBookLinkBackSupport>(*m_book));
    // The lambdas capture this as a plain pointer. The weak token expires with the document's
    // m_alive, so a notification delivered after that returns without touching the document.
    std::weak_ptr<int> alive = m_alive;
    m_observers.push_back(center.addObserver(
        VSTextAttachmentCloseLinkBackNotification, m_book.get(), [this, alive](const kit::Notification& notification) {
            if (alive.lock())
                closeLinkBackForAttachment(
                    notification.userInfo().value(VSTextAttachmentNotificationAttachmentKey).value<kit::TextAttachment>());
        }));
    m_observers.push_back(center.addObserver(VSTextAttachmentForceDocumentToBeDirtyNotification, m_book.get(),
                                             [this, alive](const kit::Notification&) {
                                                 if (alive.lock())
                                                     updateChangeCount(kit::ChangeType::Done);
                                             }));
    m_observers.push_back(
        center.addObserver(TLBookWantsAutosaveNotification, m_book.get(), [this, alive](const kit::Notification&) {
            if (!alive.lock())
                return;
            // The change is counted before the autosave is asked for, so that the autosave meets a
            // document already marked as edited.
            updateChangeCount(kit::ChangeType::Done);
            autosaveWithImplicitCancellability(false, {});
        }));
    // The selector strings, colon included, are the keys the actions are found by; renaming a
    // method here does not rename its action, and the two have to be kept together by hand.
    addAction(QStringLiteral("revertDocumentToSaved:"), [this](QObject* sender) { revertDocumentToSaved(sender); });
    addAction(QStringLiteral("showScriptConsole:"), [this](QObject* sender) { showScriptConsole(sender); });
    addAction(QStringLiteral("runPageLayout:"), [this](QObject* sender) { runPageLayout(sender); });
    addAction(QStringLiteral("printDocument:"), [this](QObject* sender) { printDocument(sender); });
    addAction(QStringLiteral("saveDocumentAsTemplate:"), [this](QObject* sender) { saveDocumentAsTemplate(sender); });
    addAction(QStringLiteral("predeterminedSaveLocationSave:"),
              [this](QObject* sender) { predeterminedSaveLocationSave(sender); });
    addAction(QStringLiteral("cancelPredeterminedSaveLocationSave:"),
              [this](QObject* sender) { cancelPredeterminedSaveLocationSave(sender); });
    addAction(QStringLiteral("abortPredeterminedSaveLocationSave:"),
              [this](QObject* sender) { abortPredeterminedSaveLocationSave(sender); });
    addAction(QStringLiteral("startStopAudioRecording:"), [this](QObject* sender) { startStopAudioRecording(sender); });
    addAction(QStringLiteral("toggleRecordingPaused:"), [this](QObject* sender) { toggleRecordingPaused(sender); });
    addAction(QStringLiteral("stopRecording:"), [this](QObject* sender) { stopRecording(sender); });
    addAction(QStringLiteral("chooseTemplateThemeForDocument:"),
              [this](QObject* sender) { chooseTemplateThemeForDocument(sender); });
    // Save is validated with the document's own rules.
    addValidator(QStringLiteral("validateSaveDocumentMenuItem:"),
                 [this](kit::UserInterfaceItem& item) { return validateUserInterfaceItem(item); });
}

// The order matters. Observers go first, so that closing links and windows below cannot call back
// through notifications; then whatever may still point at the document is detached; the book is
// closed last, because links and window controllers may use it until they are gone.
TLDocument::~TLDocument() {
    m_observers.clear();
    // A script may still hold the lent title: it must not call back into a document that is gone.
    if (m_lentTitle && m_lentTitle->delegate() == this)
        m_lentTitle->setDelegate(nullptr);
    // Links still open end here, so their programs send nothing to a document that is gone.
    for (const auto& entry : m_linkBacksByItemKey)
        entry.second->closeLink();
    // The window controllers leave before they go, so that none calls back into a document being destroyed.
    for (kit::WindowController* controller : windowControllers())
        TLOutlineDocument::removeWindowController(controller);
    m_revertingControllers.clear();
    m_consoleWindowController.reset();
    m_windowControllerOwner.reset();
    if (m_book)
        m_book->close();
}

void TLDocument::registerDocumentClass(kit::DocumentController& controller) {
    // Documents are made with make_shared because sharedSelf relies on shared ownership; one built
    // on the stack or with plain new would give null there.
    controller.registerDocumentClass(TLDocumentController::DocumentClassName,
                                     [] { return std::make_shared<TLDocument>(); });
}

std::shared_ptr<TLDocument> TLDocument::sharedSelf() {
    // weak_from_this().lock() gives null instead of throwing when no shared pointer owns the
    // document or its destruction has begun.
    return std::dynamic_pointer_cast<TLDocument>(weak_from_this().lock());
}

bool TLDocument::initWithType(const QString& type, kit::Error* error) {
    if (!TLOutlineDocument::initWithType(type, error))
        return false;
    // The book learns its type before anything below asks what may be done with that type.
    m_book->setFileType(type);
    auto editorState = std::make_shared<TLEditorState>(undoManager());
    editorState->setIsNewDocument(true);
    // This list owns the editor state; the book is handed only a plain pointer to it further down.
    m_importedEditorStates = {editorState};
    // A new document is written as its type says (one file); the folder form is the user's choice only.
    if (TLBook::canChangeTypeOfFileOnDisk(type)) {
        // The guard lasts to the end of this block, so choosing the file form does not become an
        // undoable step in a document the user has not touched yet.
        UndoRegistrationDisabled quiet(undoManager());
        m_book->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskByType);
    }
    m_book->finishedMakingUntitledDocumentWithEditorState(editorState.get());
    return true;
}

bool TLDocument::initForURL(const QUrl& url, const QUrl& contentsURL, const QString& type, kit::Error* error) {
    if (!TLOutlineDocument::initForURL(url, contentsURL, type, error))
        return false;
    // The contents may come from another place than the document's own file. The book gets the
    // document's URL when there is one, else the URL of the contents.
    m_book->setFileURL(url.isEmpty() ? contentsURL : url);
    return true;
}

bool TLDocument::initWithContentsOfURL(const QUrl& url, const QString& type, kit::Error* error) {
    // Cleared so that nothing learnt by an earlier read is applied to this one. readFromURL fills
    // it during the base call, and it is cleared again once used.
    m_readOutcome = {};
    if (!TLOutlineDocument::initWithContentsOfURL(url, type, error))
        return false;
    // The platform titles the document with the file it read; an import or an upgrade decided otherwise.
    if (m_readOutcome.untitledType) {
        // readFromURL has already made the document untitled, but the base class has set the file
        // it read since then, so the same step is taken a second time.
        becomeUntitledWithType(*m_readOutcome.untitledType);
    } else if (m_readOutcome.upgradedURL) {
        // After an upgrade the document belongs to the new file. URL, type and modification date
        // are replaced together; the date of the old file would not match the one now on disk.
        setFileURL(*m_readOutcome.upgradedURL);
        setFileType(m_readOutcome.upgradedType);
        setFileModificationDate(QFileInfo(m_readOutcome.upgradedURL->toLocalFile()).lastModified());
    }
    m_readOutcome = {};
    return true;
}

bool TLDocument::initWithContentsOfURLForPreviewGeneration(const QUrl& url, const QString& type,
                                                           bool forPreviewGeneration, kit::Error* error) {
    // Set before the read starts, because the reading takes place inside the call below.
    m_forPreviewGeneration = forPreviewGeneration;
    return initWithContentsOfURL(url, type, error);
}

// --- Reading ---

bool TLDocument::readFromURL(const QUrl& url, const QString& type, kit::Error* error) {
    kit::Error::assign(error, kit::Error());
    if (!m_book) {
        kit::Error::assign(error, userCancelledError());
        return false;
    }
    int importBehavior = TLBookImportBehaviorNone;
    QList<std::shared_ptr<TLEditorState>> editorStates;
    // performUpgradeTo sets this while the book reads; one left from an earlier read must not be
    // carried out now.
    m_pendingUpgrade.reset();
    m_readingURL = url;
    kit::Error readError;
    bool ok = m_book->readFromURL(url, type, &importBehavior, &editorStates, this, &readError);
    // Cleared on success and failure alike, since readingDisplayName would otherwise go on naming
    // a file that is no longer being read.
    m_readingURL = QUrl();
    if (!ok) {
        kit::Error::assign(error, readError);
    } else {
        // What reading learnt goes into the document on the main thread, where its undo manager lives (a preview or
        // a background open reads on another thread).
        auto apply = [&] {
            TLOutline* outline = m_book->outline();
            // A file that states its own margin colour keeps it. The default is filled in with
            // undo off, so that opening a file leaves nothing to undo.
            if (!outline->marginColor().isValid()) {
                UndoRegistrationDisabled quiet(undoManager());
                outline->setMarginColor(QColor(0xAA, 0xAA, 0xAA)); // the platform's light grey
            }
            m_importedEditorStates = editorStates;

            // An import turns into a new untitled document, cut off from the file it came from.
            // OPML stays OPML; other formats take the controller's default type, or the package
            // type when there is no controller.
            if (importBehavior == TLBookImportBehaviorImport) {
                QString newType;
                if (TLBook::isOPMLType(type))
                    newType = TLUTI::opml();
                else if (auto* controller = TLDocumentController::sharedDocumentController())
                    newType = controller->defaultType();
                else
                    newType = TLUTI::tloutlinePackage();
                // Features are derived from the new type only when the outline has none, so a set
                // that came with the file is kept.
                if (!outline->supportedFeatures())
                    m_book->updateSupportedFeaturesWithNewFileType(newType);
                becomeUntitledWithType(newType);
                // Remembered for initWithContentsOfURL, which has to repeat the step after the
                // base class has titled the document.
                m_readOutcome.untitledType = newType;
            } else if (importBehavior == TLBookImportBehaviorReplace) {
                VBRecordBacktrace("readFromURL: unexpected replace import behaviour");
            }

            {
                UndoRegistrationDisabled quiet(undoManager());
                if (TLBook::isOPMLType(type)) {
                    const TLDocumentController* controller = TLDocumentController::sharedDocumentController();
                    const QUrl theme = controller ? controller->defaultOPMLThemeURL() : QUrl();
                    kit::Error themeError;
                    // A theme that cannot be applied is logged and no more: the outline itself has
                    // been read, so opening still succeeds.
                    if (!theme.isEmpty() && !m_book->themeDocumentWithFileAtURL(theme, &themeError))
                        qCWarning(lcDocument).noquote()
                            << QStringLiteral("Error trying to appy default OPML theme to loaded file: %1")
                                   .arg(themeError.localizedDescription());
                }
                // Still under the guard, so the print settings taken from the file are not
                // recorded as a change by the user.
                setPrintInfo(tl3_printInfoFromXMLElement(outline->printInfoElement().get()));
            }
        };
        // Called directly when already on the main thread; waiting there for the main thread would
        // never end.
        if (kit::isMainThread())
            apply();
        else
            kit::runOnMainSync(apply);

        // The user chose to upgrade: the original goes to the backup path, the upgraded file is written and opened.
        if (m_pendingUpgrade) {
            // Copied and cleared before the work begins, so that a failed upgrade does not stay
            // pending for a later read.
            const PendingUpgrade upgrade = *m_pendingUpgrade;
            m_pendingUpgrade.reset();
            if (!finishUpgrade(upgrade, error))
                ok = false;
        }
    }
    // A template that ends up without a file of its own, such as an imported one, is to be saved
    // as a template again.
    if (fileURL().isEmpty() && TLBook::isTemplateType(fileType()))
        m_shouldSaveAsTemplate = true;
    return ok;
}

// --- Saving ---

void TLDocument::saveToURL(const QUrl& url, const QString& givenType, kit::SaveOperation operation,
                           CompletionHandler completion) {
    // The type is normalised here and again further down the save, since those methods can also be
    // entered with a type that has not been through this one.
    const QString type = TLUTI::preferredFileType(givenType);
    kit::Error error;
    if (!m_book) { // closed: nothing left to write
        if (completion)
            completion(userCancelledError());
        return;
    }
    if (!canSaveToURL(url, &error, operation)) {
        // A refusal without a reason still has to reach the completion as an error, because a null
        // error means success there.
        if (error.isNull())
            error = userCancelledError();
        if (completion)
            completion(error);
        return;
    }
    // Both snapshots are taken before the base class starts to write: they read windows and views,
    // which a writing thread must not touch. withFileWrapperForURL later works from these copies.
    _updateSavingPreviewImage();
    _updateSavingEditorStates();
    kit::NotificationCenter::defaultCenter().post(TLDocumentWillSaveNotification, this);
    TLOutlineDocument::saveToURL(url, type, operation, std::move(completion));
}

// Settles the type to write, in the order of a script's FileType, the type given, and an export
// plug-in matched by file extension. Then it prepares the book and lets the base class do the
// writing.
bool TLDocument::writeSafelyToURL(const QUrl& url, const QString& givenType, kit::SaveOperation operation,
                                  kit::Error* error) {
    QString type = TLUTI::preferredFileType(givenType);
    m_book->rereadBaggageFileWrappersForWritingToAbsoluteURL(url);

    if (kit::ScriptCommand* command = m_pendingSaveScriptCommand) {
        const QString requested = command->argument(QStringLiteral("FileType")).toText();
        if (!requested.isEmpty()) {
            // Asked while the command is still pending, because writableTypesForSaveOperation
            // reads the same command to admit a plug-in's identifier. Clearing the command first
            // would refuse such a type.
            const bool writable = writableTypesForSaveOperation(operation).contains(requested);
            // Cleared in every case: a refused type must not fail every later save the same way.
            m_pendingSaveScriptCommand = nullptr;
            if (!writable) {
                kit::Error::assign(
                    error, kit::Error::make(
                               TLErrorDomain(), 1, kit::localized(QStringLiteral("Unable to save document.")),
                               kit::localizedFormat(QStringLiteral("Tried to save document to %@ with a type of "
                                                                   "%@, but this isn't a writable type for %@"),
                                                    {url.toLocalFile(), requested, QStringLiteral("TLDocument")})));
                // The early return skips the assignment further down, so the outcome is recorded
                // here.
                m_lastSaveOperationSucceeded = false;
                return false;
            }
            type = requested;
        }
    }

    if (type.isEmpty()) {
        const QString extension = kit::Paths::pathExtension(url.toLocalFile());
        // Without a type, the extension may still name the result format of an export plug-in,
        // whose identifier then serves as the type. When none matches, the type stays empty.
        if (auto plugin = TLXSLPlugin::exportPluginForResultFormat(TLUTI::typeForFilenameExtension(extension, false)))
            type = plugin->identifier();
    }

    m_book->prepareForSave();
    // Copies and autosaves elsewhere leave the document's own file as it was.
    if ((operation == kit::SaveOperation::Save || operation == kit::SaveOperation::SaveAs ||
         operation == kit::SaveOperation::AutosaveInPlace) && m_book->outline())
        m_book->outline()->noteSave();
    m_saveOperation = operation;
    // An untitled document that is autosaved keeps an empty URL of its own; only the book learns
    // where its contents are written.
    if (fileURL().isEmpty() && kit::isAutosaveOperation(operation))
        m_book->setFileURL(url);

    kit::Error writeError;
    const bool ok = TLOutlineDocument::writeSafelyToURL(url, type, operation, &writeError);
    m_lastSaveOperationSucceeded = ok;
    // Remembers the format of an export. Saving a template also uses SaveTo here and is left out,
    // so it does not change the export format offered next. The type is captured by value because
    // the call returns before the block runs.
    if (operation == kit::SaveOperation::SaveTo && !shouldSaveAsTemplate()) {
        // User defaults belong to the main thread.
        kit::runOnMainAsync([type] { setLastExportedType(type); });
    }
    if (!ok)
        kit::Error::assign(error, writeError);
    return ok;
}

// Writes the wrapper, then marks the editor states clean, then tells the book. A failed write
// returns before either of the last two, so the document still shows its unsaved changes.
bool TLDocument::writeToURL(const QUrl& url, const QString& type, kit::SaveOperation operation,
                            const QUrl& originalContentsURL, kit::Error* error) {
    Q_UNUSED(originalContentsURL);
    return withFileWrapperForURL(
        url, type, operation, error,
        [this, url, operation](const std::shared_ptr<kit::FileWrapper>& wrapper,
                               const QList<std::shared_ptr<TLEditorState>>& editorStates, kit::Error* writeError) {
            if (!wrapper->writeToURL(url, kit::FileWrapper::WritingWithNameUpdating, QUrl(), writeError))
                return false;
            // Editor states are watched by views: they are marked clean on the main thread (free again since the
            // wrapper was built), before the save's completion runs there.
            kit::runOnMainSync([editorStates] {
                for (const auto& state : editorStates)
                    state->setIsDirty(false);
            });
            m_book->didSaveToURL(url, wrapper, int(operation));
            return true;
        });
}

// Builds the file wrapper for one save or export and hands it to perform, which decides what
// happens to it: written to disk, kept for a script, or written to a temporary place during an
// upgrade. perform is not called when the configuration or the wrapper cannot be made, and error
// then holds what was reported.
bool TLDocument::withFileWrapperForURL(const QUrl& url, const QString& givenType, kit::SaveOperation saveType,
                                       kit::Error* error, const FileWrapperPerform& perform) {
    const QString type = TLUTI::preferredFileType(givenType);
    auto configuration = TLSaveConfiguration::initWithFileType(type, error);
    if (!configuration) {
        // The method can return here before the wrapper is built, and interaction would stay
        // blocked without this call.
        unblockUserInteraction();
        return false;
    }

    // The book's changes are announced to windows and inspectors, and the front window is asked: on the main
    // thread, which waits while a saving thread builds the wrapper.
    const auto onMainThread = [](const std::function<void()>& work) {
        // Waiting for the main thread while on it would never end, so the work runs directly in
        // that case.
        if (kit::isMainThread())
            work();
        else
            kit::runOnMainSync(work);
    };
    const TLDocumentExporterClass* exporterClass = configuration->exporterClass();
    std::unique_ptr<TLExportItemTreeController> exportTreeController;
    if (saveType != kit::SaveOperation::SaveTo) {
        // Saving a document of a partly supported native type under a fully supported one starts
        // it in the flat file form. This is set without undo, since it belongs to the save and not
        // to the user's edits.
        if (saveType == kit::SaveOperation::SaveAs &&
            TLDocumentController::isNotFullSupportedNativeFileType(fileType()) &&
            TLDocumentController::isFullSupportedNativeFileType(type)) {
            onMainThread([this] {
                UndoRegistrationDisabled quiet(undoManager());
                m_book->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskFlat);
            });
        }
    }
    // Normally the snapshot from saveToURL is used, and finishUpgrade puts in its own. An empty
    // list counts as a snapshot; only when none was ever taken are the windows asked now.
    if (!m_savingEditorStates)
        onMainThread([this] { _updateSavingEditorStates(); });
    const QList<std::shared_ptr<TLEditorState>> editorStates = *m_savingEditorStates;
    // An export that walks the rows as the front window shows them gets that window's tree controller, found on the
    // main thread (which waits while the wrapper is built).
    TLItemTreeController* treeController = nullptr;
    // For exports only. The pointer stays null when there is no front window, and the book is then
    // given no tree controller.
    if (saveType == kit::SaveOperation::SaveTo && exporterClass &&
        exporterClass->needsTreeControllerNavigationForConfiguration(*configuration)) {
        onMainThread([this, &treeController] {
            if (TLWindowController* front = windowController())
                treeController = front->treeController();
        });
    }
    if (saveType != kit::SaveOperation::SaveTo && exporterClass &&
        exporterClass->needsExportItemTreeControllerNavigationForConfiguration(*configuration)) {
        // A save must not depend on what a window happens to show, so it walks a tree controller
        // of its own, made from the outline and the first editor state in the snapshot.
        exportTreeController = std::make_unique<TLExportItemTreeController>(nullptr);
        exportTreeController->setEditorState(editorStates.isEmpty() ? nullptr : editorStates.first().get());
        exportTreeController->setOutline(m_book->outline());
    }

    // For example /Docs/Plan.opml gives Plan, and an empty URL gives the localized word for
    // Untitled.
    const QString exportingName = url.isEmpty()
                                      ? kit::localized(QStringLiteral("Untitled"))
                                      : kit::Paths::deletingPathExtension(kit::Paths::lastPathComponent(url.path()));

    // The creation date is set when an OPML file is first made by Save As or an export; a plain
    // save leaves the stored date as it is.
    if ((saveType == kit::SaveOperation::SaveAs || saveType == kit::SaveOperation::SaveTo) &&
        TLBook::isOPMLType(type)) {
        onMainThread([this] {
            UndoRegistrationDisabled quiet(undoManager());
            m_book->setMetadataValue(httpDate(QDateTime::currentDateTimeUtc()), TLBookMetadataDateCreatedKey);
        });
    }

    // Plain pointers for the book's interface; editorStates owns the objects and outlives the
    // call.
    QList<TLEditorState*> rawStates;
    for (const auto& state : editorStates)
        rawStates.append(state.get());
    // The image is held by value, so the lambda does not depend on the member, which the next save
    // replaces.
    const QImage preview = m_savingPreviewImage;
    auto addPreviews = [preview](TLPreviewAdder& adder) {
        if (preview.isNull())
            return;
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        preview.save(&buffer, "JPEG", 25); // the compression factor 0.25
        // The adder is given the size in points, not pixels: an image 1536 pixels wide at ratio 2
        // is reported as 768. A ratio of zero or less is treated as 1, so there is no division by
        // zero.
        const double ratio = preview.devicePixelRatio() > 0 ? preview.devicePixelRatio() : 1.0;
        adder.addPreviewImageData(data, kJPEGType, uint(preview.width() / ratio), uint(preview.height() / ratio));
    };
    auto wrapper = m_book->fileWrapperWithConfiguration(
        *configuration, int(saveType), exportingName,
        exportTreeController ? exportTreeController.get() : treeController, rawStates, addPreviews, error);
    // Called before the wrapper is checked, so that both outcomes release the user interface, and
    // before perform, which may itself wait for the main thread.
    unblockUserInteraction();
    // The controller was needed only while the wrapper was being built; it is shut down on failure
    // too.
    if (exportTreeController)
        exportTreeController->invalidate();
    if (!wrapper)
        return false;
    return perform(wrapper, editorStates, error);
}

std::shared_ptr<kit::FileWrapper> TLDocument::scriptingFileWrapperOfType(const QString& type, kit::Error* error) {
    // No saveToURL comes before this, so the states are gathered here; otherwise those of the last
    // save would be used.
    _updateSavingEditorStates();
    std::shared_ptr<kit::FileWrapper> kept;
    // Runs as an export, so the script receives the wrapper and nothing is written. When building
    // fails, perform is never called and kept stays null.
    withFileWrapperForURL(fileURL(), type, kit::SaveOperation::SaveTo, error,
                          [&kept](const std::shared_ptr<kit::FileWrapper>& wrapper,
                                  const QList<std::shared_ptr<TLEditorState>>&, kit::Error*) {
                              kept = wrapper;
                              return true;
                          });
    return kept;
}

QVariant TLDocument::handleSaveScriptCommand(kit::ScriptCommand& command, kit::Error* error) {
    // Makes the command visible to writableTypesForSaveOperation and writeSafelyToURL, which read
    // its FileType during the save. It is a plain pointer into the caller's command, so no path
    // may leave this method with it still set.
    m_pendingSaveScriptCommand = &command;
    try {
        // The platform's handling: save to "File" when given (as a new file), else in place; a script waits for it.
        const QUrl target = command.argument(QStringLiteral("File")).toFile();
        const QString requestedType = command.argument(QStringLiteral("FileType")).toText();
        kit::Error saveError;
        if (target.isEmpty() && fileURL().isEmpty()) {
            saveError = kit::Error::make(TLErrorDomain(), 1, kit::localized(QStringLiteral("Unable to save document.")),
                                         kit::localized(QStringLiteral("The document has no file to save to.")));
        } else {
            const QUrl url = target.isEmpty() ? fileURL() : target;
            // A File argument equal to the document's own URL is an ordinary save. Only a
            // different target makes it Save As, after which the document belongs to the new file.
            const kit::SaveOperation operation =
                target.isEmpty() || target == fileURL() ? kit::SaveOperation::Save : kit::SaveOperation::SaveAs;
            const QString type = requestedType.isEmpty() ? fileType() : requestedType;
            auto done = std::make_shared<bool>(false);
            QEventLoop loop;
            // saveError and loop are captured by reference, which holds because this method does
            // not return before the completion has run.
            saveToURL(url, type, operation, [done, &saveError, &loop](const kit::Error& result) {
                saveError = result;
                *done = true;
                loop.quit();
            });
            // The completion may already have run, for instance when saveToURL refuses at once.
            // quit() has no effect on a loop that has not started, so entering it then would wait
            // for ever.
            if (!*done)
                loop.exec();
        }
        // Whatever happened, a later save must not read this command's type.
        m_pendingSaveScriptCommand = nullptr;
        if (!saveError.isNull()) {
            // Set here as well, because a save refused before writeSafelyToURL never reaches the
            // place where the outcome is normally recorded.
            m_lastSaveOperationSucceeded = false;
            command.setScriptError(saveError.code(), saveError.localizedDescription());
            kit::Error::assign(error, saveError);
        }
        return {};
    } catch (const std::exception& exception) {
        m_pendingSaveScriptCommand = nullptr;
        m_lastSaveOperationSucceeded = false;
        qCWarning(lcDocument).noquote() << QStringLiteral("Exception raised while saving via AppleScript: %1")
                                               .arg(QString::fromUtf8(exception.what()));
        throw;
    }
}

QString TLDocument::readingDisplayName() const {
    // While a file is read the document is not yet titled with it.
    if (fileURL().isEmpty() && !m_readingURL.isEmpty())
        return kit::Paths::lastPathComponent(m_readingURL.toLocalFile());
    return displayName();
}

// Takes the states in window order and skips windows without one. The order counts, since
// withFileWrapperForURL builds its export tree from the first. With no windows the result is an
// empty list, not an absent one.
void TLDocument::_updateSavingEditorStates() {
    QList<std::shared_ptr<TLEditorState>> states;
    for (TLWindowController* controller : tlWindowControllers()) {
        if (controller->sharedEditorState())
            states.append(controller->sharedEditorState());
    }
    m_savingEditorStates = states;
}

// The width is what remains between the insets, at most 768, and the height is 1.3 times that,
// rounded up. A view 1000 wide without insets gives 768 by 999, from 998.4. Insets wider than the
// bounds give a negative size, which the caller checks for.
QRectF TLDocument::previewRectForBounds(const QRectF& bounds, double leftInset, double rightInset) {
    const double width = std::min(kPreviewMaxWidth, bounds.width() - leftInset - rightInset);
    const double height = std::ceil(kPreviewHeightRatio * width);
    return QRectF(bounds.x() + leftInset, bounds.y(), width, height);
}

void TLDocument::_updateSavingPreviewImage() {
    // Cleared first, so that each early return below leaves no picture instead of the one from the
    // previous save.
    m_savingPreviewImage = QImage();
    if (m_book->encryptionSettings())
        return; // encrypted documents carry no picture of their rows
    TLWindowController* front = frontWindowControllerOfClass<TLWindowController>();
    if (!front)
        return;
    TLOutlineView* outlineView = front->outlineView();
    if (!outlineView || !outlineView->viewport())
        return;
    QWidget* viewport = outlineView->viewport();
    const QRectF rect = previewRectForBounds(QRectF(viewport->rect()));
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Only what the view shows is pictured, and never its selection.
    m_savingPreviewImage = outlineView->imageForViewportRect(rect);
}

// --- Types ---

QStringList TLDocument::readableTypes() const {
    return classReadableTypes(documentClassName());
}

QStringList TLDocument::writableTypes() const {
    return classWritableTypes(documentClassName());
}

// The platform's registered types come first and the book's are added after them;
// classWritableTypes puts the book's first. A type known to both is listed once.
QStringList TLDocument::classReadableTypes(const QString& className) {
    QStringList types = kit::DocumentController::shared().readableTypesForClass(className);
    for (const QString& type : TLBook::readableTypes()) {
        if (!types.contains(type))
            types.append(type);
    }
    return types;
}

QStringList TLDocument::classWritableTypes(const QString& className) {
    QStringList types = TLBook::writableTypes();
    for (const QString& type : kit::DocumentController::shared().writableTypesForClass(className)) {
        if (!types.contains(type))
            types.append(type);
    }
    // The loop already skips known types; this also removes duplicates that the book's own list
    // may contain.
    types.removeDuplicates();
    if (debugDocumentTypes())
        qCInfo(lcDocument).noquote() << QStringLiteral("%1: %2").arg(QStringLiteral("+[TLDocument writableTypes]"),
                                                                     types.join(QStringLiteral(", ")));
    return types;
}

QStringList TLDocument::writableTypesForSaveOperation(kit::SaveOperation operation) const {
    QStringList types = TLOutlineDocument::writableTypesForSaveOperation(operation);
    // Export transform plug-ins are offered as export formats.
    if (operation == kit::SaveOperation::SaveTo) {
        // A plug-in without a result format has nothing to export to and is not offered.
        for (const auto& plugin : TLXSLPlugin::allPlugins()) {
            if (!plugin->resultFormat().isEmpty() && !types.contains(plugin->identifier()))
                types.append(plugin->identifier());
        }
    }
    // A script may name a plug-in for other operations than an export too, so its identifier is
    // admitted for whichever save the command leads to.
    if (m_pendingSaveScriptCommand) {
        const QString requested = m_pendingSaveScriptCommand->argument(QStringLiteral("FileType")).toText();
        // Plug-ins are the user's own (the Plug-Ins folder) and each exports one format.
        if (!requested.isEmpty() && !types.contains(requested)) {
            auto plugin = TLXSLPlugin::pluginWithIdentifier(requested);
            if (plugin && !plugin->resultFormat().isEmpty())
                types.append(requested);
        }
    }
    return types;
}

// Narrows the writable types to those worth a choice in the panel. Where both forms of a format
// are writable, the flat one is hidden and the package form stands for both. The order of the
// writable types is kept.
QStringList TLDocument::_writableTypesForSavePanelForSaveOperation(kit::SaveOperation operation) const {
    const QStringList writable = writableTypesForSaveOperation(operation);
    QStringList removed;
    auto removeWhenWritable = [&](const QString& flat, const QString& package) {
        if (writable.contains(package))
            removed << flat;
    };
    removeWhenWritable(TLUTI::tloutline(), TLUTI::tloutlinePackage());
    removeWhenWritable(TLUTI::tltemplate(), TLUTI::tltemplatePackage());
    removeWhenWritable(TLUTI::tl3(), TLUTI::tl3Package());
    removeWhenWritable(TLUTI::tl3template(), TLUTI::tl3templatePackage());
    removed << TLUTI::tl3DynamicHTML() << TLUTI::tl2() << TLUTI::tlo2() << TLUTI::opmltemplate();
    // The older package types are offered for export only. When they are writable the flat forms
    // have been removed above as well, so an ordinary save panel shows neither form.
    if (operation != kit::SaveOperation::SaveTo)
        removed << TLUTI::tl3Package() << TLUTI::tl3templatePackage();
    QStringList offered;
    for (const QString& type : writable) {
        if (!removed.contains(type))
            offered.append(type);
    }
    return offered;
}

// --- Edited state ---

bool TLDocument::_hasMetadataChanges() const {
    for (TLWindowController* controller : tlWindowControllers()) {
        if (controller->editorState() && controller->editorState()->isDirty())
            return true;
    }
    return false;
}

bool TLDocument::isDocumentEdited() const {
    return _hasMetadataChanges() || TLOutlineDocument::isDocumentEdited();
}

bool TLDocument::hasUnautosavedChanges() const {
    return _hasMetadataChanges() || TLOutlineDocument::hasUnautosavedChanges();
}

bool TLDocument::isDocumentEditedOrHasPendingEdits() const {
    // An open undo group means an edit has begun that the change count does not show yet.
    return isDocumentEdited() || (undoManager() && undoManager()->groupingLevel() > 0);
}

bool TLDocument::isInViewingMode() const {
    // An outline opened read-only puts the whole document in viewing mode, whatever the base class
    // would say.
    if (outline() && !outline()->isEditable())
        return true;
    return TLOutlineDocument::isInViewingMode();
}

bool TLDocument::checkAutosavingSafety(kit::Error* error) {
    if (outline() && !outline()->isEditable()) {
        // A read-only outline must not be autosaved over its file. The refusal is given as a
        // cancellation by the user.
        VBWrapUnderlyingError(error, kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled, QString());
        return false;
    }
    return TLOutlineDocument::checkAutosavingSafety(error);
}

void TLDocument::updateChangeCount(int changeType) {
    TLOutlineDocument::updateChangeCount(changeType);
    // The Discardable flag can be combined with the kind of change, so it is masked out before
    // comparing; both forms of ReadOtherContents then reach the book.
    if (m_book && (changeType & ~kit::ChangeType::Discardable) == kit::ChangeType::ReadOtherContents)
        m_book->didLoadFromAutosave(true);
}

// --- File, type and name ---

void TLDocument::setFileType(const QString& givenType) {
    QString type = givenType;
    // A plug-in's identifier names an exporter, not a kind of file, so the document takes the
    // plug-in's result format as its type instead.
    if (auto plugin = TLXSLPlugin::pluginWithIdentifier(type); plugin && !plugin->resultFormat().isEmpty())
        type = plugin->resultFormat();
    TLOutlineDocument::setFileType(type);
    if (!m_book)
        return; // closed
    m_book->setFileType(type);
    // The windows are told only when the book reports that the new type altered its features. An
    // outline without a feature set is left alone here.
    if (outline() && outline()->supportedFeatures() && m_book->updateSupportedFeaturesWithNewFileType(type)) {
        for (TLWindowController* controller : tlWindowControllers())
            controller->updateForSupportedFeatures(outline()->supportedFeatures().get());
    }
}

void TLDocument::setFileURL(const QUrl& url) {
    // Compared before the base class stores the new URL; afterwards the two would always match and
    // the notification would never be posted.
    const bool changed = !samePath(fileURL(), url);
    TLOutlineDocument::setFileURL(url);
    if (m_book)
        m_book->setFileURL(url);
    if (changed)
        kit::NotificationCenter::defaultCenter().post(TLDocumentNameDidChangeNotification, this);
}

// Cuts the ties to the file that was read: URL, name, autosaved contents and file form. An import
// runs this twice, once in readFromURL and once after the base class has titled the document, so
// it has to stay repeatable.
void TLDocument::becomeUntitledWithType(const QString& type) {
    setFileURL(QUrl());
    setDisplayName(QString());
    setFileType(type);
    setAutosavedContentsFileURL(QUrl());
    setDisplayName(QString());
    m_shouldSaveAsTemplate = TLBook::isTemplateType(type);
    m_book->setShouldWriteAsWrapper(true);
    // The form of the file read (a folder, say) is not the new document's.
    UndoRegistrationDisabled quiet(undoManager());
    m_book->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskByType);
}

QString TLDocument::displayNameSansFilenameExtension() const {
    const QString name = displayName();
    const QString extension = kit::Paths::pathExtension(name);
    // The extension is removed only when it is also that of the file. Plan.opml stored as
    // Plan.opml becomes Plan, while an untitled document named Notes.v2 keeps its name, because an
    // empty URL has no extension to match.
    if (!extension.isEmpty() && extension == kit::Paths::pathExtension(fileURL().path()))
        return kit::Paths::deletingPathExtension(name);
    return name;
}

QString TLDocument::filenameToOpen() const {
    return kit::Paths::abbreviatingWithTilde(fileURL().toLocalFile());
}

QVariantMap TLDocument::debugDictionary() const {
    QVariantMap dictionary;
    dictionary.insert(QStringLiteral("displayName"), displayName());
    dictionary.insert(QStringLiteral("fileType"), fileType());
    dictionary.insert(QStringLiteral("fileURL"),
                      fileURL().isEmpty() ? QVariant(QStringLiteral("nil")) : QVariant(fileURL()));
    return dictionary;
}

// --- Model ---

TLOutline* TLDocument::outline() const {
    // Null once the book is gone; the accessors below pass that on as null, false or 0.
    return m_book ? m_book->outline() : nullptr;
}

VJSEnvironment* TLDocument::scriptingEnvironment() const {
    TLOutline* current = outline();
    return current ? current->scriptingEnvironment() : nullptr;
}

VJSEnvironment* TLDocument::scriptingEnvironmentIfConfigured() const {
    TLOutline* current = outline();
    return current ? current->scriptingEnvironmentIfConfigured() : nullptr;
}

VJSContext* TLDocument::consoleScriptingContext() const {
    VJSEnvironment* environment = scriptingEnvironment();
    return environment ? &environment->context() : nullptr;
}

TLItem* TLDocument::rootItem() const {
    return outline() ? outline()->rootItem() : nullptr;
}

bool TLDocument::isOutlineEditable() const {
    return outline() && outline()->isEditable();
}

void TLDocument::setOutlineEditable(bool editable) {
    if (outline())
        outline()->setIsEditable(editable);
}

void TLDocument::clearMetadataChanges() {
    if (TLWindowController* front = frontWindowControllerOfClass<TLWindowController>())
        front->clearMetadataChanges();
}

void TLDocument::prepareForScripting() {
    // The column headers and the status column belong to the content pane of the front window.
}

int TLDocument::supportedFeaturesType() const {
    if (outline() && outline()->supportedFeatures())
        return outline()->supportedFeatures()->supportedFeaturesType();
    // Also the answer when the document is closed or its outline has no feature set.
    return 0;
}

// --- Class operations ---

std::shared_ptr<TLDocument> TLDocument::documentWithBook(const TLBook* book) {
    // Null is refused before the search, because a document whose book is gone would otherwise
    // match it. Asking exists() first avoids reaching for the shared controller when there is
    // none.
    if (!book || !kit::DocumentController::exists())
        return nullptr;
    for (const auto& document : kit::DocumentController::shared().documents()) {
        auto typed = std::dynamic_pointer_cast<TLDocument>(document);
        if (typed && typed->book() == book)
            return typed;
    }
    return nullptr;
}

std::shared_ptr<TLDocument> TLDocument::documentWithOutline(const TLOutline* outline) {
    // A closed document has a null outline, so a null argument must not get as far as the
    // comparison.
    if (!outline || !kit::DocumentController::exists())
        return nullptr;
    for (const auto& document : kit::DocumentController::shared().documents()) {
        auto typed = std::dynamic_pointer_cast<TLDocument>(document);
        if (typed && typed->outline() == outline)
            return typed;
    }
    return nullptr;
}

// The main window's document is tried first, so it wins when several open documents know the
// identifier. An empty identifier means the main window's document itself, and gives null when
// there is none.
std::shared_ptr<TLDocument> TLDocument::documentContainingIdentifier(const QString& identifier) {
    if (!kit::DocumentController::exists())
        return nullptr;
    auto holds = [&identifier](const TLDocument& document) {
        return document.outline() && document.outline()->identifierRegistry().objectForIdentifier(identifier);
    };
    if (kit::Application::exists()) {
        if (kit::Window* window = kit::Application::shared().mainWindow()) {
            if (auto* controller = dynamic_cast<TLWindowController*>(window->windowController())) {
                if (auto* document = dynamic_cast<TLDocument*>(controller->typedDocument())) {
                    if (identifier.isEmpty() || holds(*document))
                        return document->sharedSelf();
                }
            }
        }
    }
    if (identifier.isEmpty())
        return nullptr;
    for (const auto& document : kit::DocumentController::shared().documents()) {
        auto typed = std::dynamic_pointer_cast<TLDocument>(document);
        if (typed && holds(*typed))
            return typed;
    }
    return nullptr;
}

bool TLDocument::isTemplateExtention(const QString& extension) {
    // The extension is looked up as a plain file and as a folder, since a template may be stored
    // in either form. One match is enough.
    for (bool directory : {false, true}) {
        const QString type = TLUTI::typeForFilenameExtension(extension, directory);
        if (!type.isEmpty() && TLUTI::isTemplateType(type))
            return true;
    }
    return false;
}

bool TLDocument::promptOnFileFormatUpgrade() {
    return s_promptOnFileFormatUpgrade;
}

void TLDocument::setPromptOnFileFormatUpgrade(bool prompt) {
    s_promptOnFileFormatUpgrade = prompt;
}

QString TLDocument::lastExportedType() {
    return kit::UserDefaults::standard().stringValue(kLastExportedTypeKey);
}

void TLDocument::setLastExportedType(const QString& type) {
    kit::UserDefaults::standard().setValue(kLastExportedTypeKey, type);
}

// --- Encryption ---

bool TLDocument::supportsEncryption() const {
    return m_book && m_book->supportsEncryption();
}

VFDocumentEncryptionSettings::Ptr TLDocument::encryptionSettings() const {
    return m_book ? m_book->encryptionSettings() : nullptr;
}

void TLDocument::setEncryptionSettings(const VFDocumentEncryptionSettings::Ptr& settings) {
    if (m_book)
        m_book->setEncryptionSettings(settings);
}

// The header may ask for a costly derivation; the main loop keeps painting meanwhile.
void TLDocument::performKeyDerivation(const std::function<void()>& work) {
    kit::runWithProgress(kit::localizedFormat(QStringLiteral("Opening \"%@\"…"), {readingDisplayName()}), work);
}

// Returns the typed password, or nothing with a cancellation error. An empty password that was
// confirmed is still a value, so callers must test the optional and not the string.
std::optional<QString> TLDocument::promptForPasswordWithCount(int count, const QString& hint, kit::Error* error) {
    std::optional<QString> result;
    auto prompt = [this, count, &hint, &result] {
        VAPassphrasePrompt passphrase(hint.isEmpty() ? 0 : VAPassphrasePromptShowsHint);
        passphrase.setTitle(kit::localizedFormat(QStringLiteral("The document \"%@\" requires a password to open."),
                                                 {readingDisplayName()}));
        // Asked again: the password typed before was wrong (the count itself is not shown).
        if (count > 1)
            passphrase.setInformativeText(kit::localized(QStringLiteral("Incorrect password")));
        QImage icon;
        // During a read the document has no URL yet, so the icon comes from the file being read.
        // Without an icon for the file, the application's own is shown.
        const QUrl file = fileURL().isEmpty() ? m_readingURL : fileURL();
        if (!file.isEmpty()) {
            const QIcon fileIcon = QFileIconProvider().icon(QFileInfo(file.toLocalFile()));
            if (!fileIcon.isNull())
                icon = fileIcon.pixmap(64).toImage();
        }
        passphrase.setIcon(icon.isNull() ? applicationIcon() : icon);
        if (!hint.isEmpty())
            passphrase.setHint(hint);
        // The password is copied out before clearPassword wipes the prompt's own field.
        if (passphrase.runModal() == kit::ModalResponse::OK)
            result = passphrase.password();
        passphrase.clearPassword();
    };
    // Reading may run on another thread, while the prompt needs the main one. The reading thread
    // waits, so the references captured by the lambda stay valid.
    if (kit::isMainThread())
        prompt();
    else
        kit::runOnMainSync(prompt);
    if (!result)
        kit::Error::assign(error, userCancelledError());
    return result;
}

// Asks for the current password and reports a response code: first button for a change, second for
// cancel, third for removal. showEncryptionPanelAllowingEdits interprets the same codes, so the
// assignment here must not be altered alone.
void TLDocument::runEncryptionPasswordPrompt(const VFDocumentEncryptionSettings::Ptr& settings,
                                             std::function<void(int response)> choice) {
    const bool hasHint = !settings->passwordHint().isEmpty();
    auto prompt =
        VAPassphrasePrompt::make(VAPassphrasePromptHasAuxiliaryButton | VAPassphrasePromptChecksExistingPassphrase |
                                 (hasHint ? VAPassphrasePromptShowsHint : 0));
    if (hasHint)
        prompt->setHint(settings->passwordHint());
    prompt->setTitle(kit::localized(QStringLiteral("Enter the document password to make changes.")));
    prompt->setOKButton(kit::localized(QStringLiteral("Change Password...")), kit::ModalResponse::AlertFirstButton);
    prompt->setCancelButton(kit::localized(QStringLiteral("Cancel")), kit::ModalResponse::AlertSecondButton);
    prompt->setAuxiliaryButton(kit::localized(QStringLiteral("Remove Password")), kit::ModalResponse::AlertThirdButton);
    // The prompt stores the validation closure, so a strong pointer inside it would keep the
    // prompt alive for ever.
    std::weak_ptr<VAPassphrasePrompt> weakPrompt = prompt;
    prompt->setAcceptAction([settings](int tag, const QString& password) {
        // Cancelling must work without a password, so the other two buttons alone are checked. An
        // empty string accepts the input; other text is the message for the user.
        if (tag != kit::ModalResponse::AlertFirstButton && tag != kit::ModalResponse::AlertThirdButton)
            return QString();
        bool matched = false;
        kit::runWithProgress(kit::localized(QStringLiteral("Checking the password…")),
                             [&] { matched = settings->passwordDidMatch(password); });
        return matched ? QString() : kit::localized(QStringLiteral("Incorrect password"));
    });
    prompt->setValidation([weakPrompt](int tag) {
        if (tag != kit::ModalResponse::AlertFirstButton && tag != kit::ModalResponse::AlertThirdButton)
            return true;
        auto strong = weakPrompt.lock();
        return strong && strong->isValid();
    });
    // The strong pointer captured here keeps the prompt alive while the sheet is open. The
    // password is cleared before the choice is acted on, since that may open further sheets.
    prompt->beginSheetModalForWindow(windowForSheet(), [prompt, choice](int response) {
        prompt->clearPassword();
        choice(response);
    });
}

// The base class's panel serves read-only use and documents without encryption. An encrypted,
// editable document first has to confirm its current password, and is then changed, has its
// encryption removed, or is left as it is.
void TLDocument::showEncryptionPanelAllowingEdits(bool allowEdits, std::function<void()> completion) {
    if (!allowEdits || !isOutlineEditable()) {
        TLOutlineDocument::showEncryptionPanelAllowingEdits(false, std::move(completion));
        return;
    }
    if (!isEncrypted()) {
        TLOutlineDocument::showEncryptionPanelAllowingEdits(true, std::move(completion));
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    auto finish = [this, alive, completion] {
        // Reached after a change, a removal or a cancel. The document was encrypted on entry, so
        // finding it unencrypted now means the password was removed, and the user is told before
        // completion runs.
        if (alive.lock() && !isEncrypted()) {
            auto alert = kit::Alert::make();
            alert->setAlertStyle(kit::AlertStyle::Informational);
            alert->setMessageText(kit::localized(QStringLiteral("The password has been removed.")));
            alert->setInformativeText(
                kit::localized(QStringLiteral("The document will no longer be encrypted on disk.")));
            alert->beginSheetModalForWindow(windowForSheet(), [completion](int) {
                if (completion)
                    completion();
            });
            return;
        }
        if (completion)
            completion();
    };
    auto choose = [this, alive, finish](int response) {
        if (!alive.lock())
            return;
        if (response == kit::ModalResponse::AlertThirdButton) {
            // Removing the settings makes no change to the count by itself here, so the document
            // is marked edited; the file on disk stays encrypted until the next save.
            setEncryptionSettings(nullptr);
            updateChangeCount(kit::ChangeType::Done);
            finish();
        } else if (response == kit::ModalResponse::AlertFirstButton) {
            // finish is passed as the completion, so an encryption switched off inside that panel
            // is announced in the same way.
            TLOutlineDocument::showEncryptionPanelAllowingEdits(true, finish);
        } else {
            finish();
        }
    };
    const VFDocumentEncryptionSettings::Ptr settings = encryptionSettings();
    if (settings->passwordDidMatch(std::nullopt)) {
        runEncryptionPasswordPrompt(settings, choose);
        return;
    }
    auto alert = kit::Alert::make();
    alert->setAlertStyle(kit::AlertStyle::Informational);
    alert->setMessageText(kit::localized(QStringLiteral("This document is encrypted on disk.")));
    // The buttons are added as change, cancel, remove, so their response codes match those of
    // runEncryptionPasswordPrompt and choose can serve both.
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Change...")));
    // The string is the Escape character, so that key cancels.
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")))->keyEquivalent = QStringLiteral("\033");
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Remove Encryption")));
    // Changing or removing the encryption needs the current password: the choice is confirmed with it first.
    alert->beginSheetModalForWindow(windowForSheet(), [this, alive, settings, choose](int response) {
        if (!alive.lock())
            return;
        if (response != kit::ModalResponse::AlertFirstButton && response != kit::ModalResponse::AlertThirdButton) {
            choose(response);
            return;
        }
        // The password prompt has both a change and a remove button, but here it only confirms;
        // the choice made in the alert stands. Choosing removal there and pressing Change Password
        // here still removes the encryption, and a cancel here becomes the second button's code.
        runEncryptionPasswordPrompt(settings, [choose, response](int confirmed) {
            choose(confirmed == kit::ModalResponse::AlertFirstButton ||
                           confirmed == kit::ModalResponse::AlertThirdButton
                       ? response
                       : kit::ModalResponse::AlertSecondButton);
        });
    });
}

// --- Format upgrade ---

TLDocument::UpgradePaths TLDocument::upgradePathsForPath(const QString& path, const QString& type) {
    UpgradePaths paths;
    paths.newPath = kit::Paths::appendingPathExtension(kit::Paths::deletingPathExtension(path),
                                                       VFPreferredFilenameExtensionForTypePreferringNative(type));
    paths.containingDirectory = kit::Paths::deletingLastPathComponent(path);
    paths.backupName = kit::localizedFormat(QStringLiteral("%@ [backup]"),
                                            {kit::Paths::deletingPathExtension(kit::Paths::lastPathComponent(path))});
    QString backupFile = paths.backupName;
    const QString extension = kit::Paths::pathExtension(path);
    // A file without an extension gets a backup without one, not a name ending in a dot.
    if (!extension.isEmpty())
        backupFile = kit::Paths::appendingPathExtension(backupFile, extension);
    paths.backupPath = kit::Paths::appendingPathComponent(paths.containingDirectory, backupFile);
    return paths;
}

// Returning true lets the read go on, false ends it. With prompting off, reading continues, no
// upgrade is noted and openReadOnly is left untouched.
bool TLDocument::performUpgradeToType(const QString& type, bool* openReadOnly, kit::Error* error) {
    if (!s_promptOnFileFormatUpgrade)
        return true;
    // The book learns its file once the read is done; the file being read is the one to upgrade.
    const QUrl url = m_book->fileURL().isEmpty() ? m_readingURL : m_book->fileURL();
    const QString path = url.isEmpty() ? QString() : url.toLocalFile();
    const QString newFormat = kit::localized(type, QStringLiteral("InfoPlist"));
    const QString oldFormat = kit::localized(TLUTI::tl3(), QStringLiteral("InfoPlist"));
    const UpgradePaths paths = upgradePathsForPath(path, type);
    const QString name = readingDisplayName();

    // Starts as the cancel code, so that nothing but an explicit answer can start an upgrade.
    int response = kit::ModalResponse::AlertThirdButton;
    auto ask = [&] {
        kit::Alert alert;
        alert.setMessageText(
            kit::localizedFormat(QStringLiteral("Upgrade \"%1$@\" to the %2$@ file format?"), {name, newFormat}));
        alert.setInformativeText(kit::localizedFormat(
            QStringLiteral("%1$@ has new features which are not supported in the %2$@ file format; using these "
                           "features would result in data loss when saving in %2$@ format.  Upgrading will save your "
                           "original document as \"%3$@\"."),
            {QStringLiteral("Tandrel 5"), oldFormat, paths.backupName}));
        alert.addButtonWithTitle(kit::localized(QStringLiteral("Upgrade")));
        alert.addButtonWithTitle(kit::localized(QStringLiteral("Open Read-Only")));
        alert.addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
        response = alert.runModal();
    };
    if (kit::isMainThread())
        ask();
    else
        kit::runOnMainSync(ask);

    if (response == kit::ModalResponse::AlertSecondButton) {
        // Reading goes on from the original file, which is neither moved nor rewritten.
        if (openReadOnly)
            *openReadOnly = true;
        return true;
    }
    if (response != kit::ModalResponse::AlertFirstButton) {
        kit::Error::assign(error, userCancelledError());
        return false;
    }
    if (openReadOnly)
        *openReadOnly = false;
    // This only checks the paths and notes the upgrade; the files are moved after the read, in
    // finishUpgrade.
    return performUpgradeTo(paths.newPath, type, paths.backupPath, path, name, paths.containingDirectory, openReadOnly,
                            error);
}

bool TLDocument::performUpgradeTo(const QString& newPath, const QString& fileType, const QString& backupPath,
                                  const QString& currentPath, const QString& displayName,
                                  const QString& containingDirectory, bool* openReadOnly, kit::Error* error) {
    Q_UNUSED(displayName);
    Q_UNUSED(containingDirectory);
    Q_UNUSED(openReadOnly);
    auto failure = [error](const QString& path, const QString& reason) {
        kit::Error::assign(error,
                           kit::Error::make(TLErrorDomain(), 2,
                                            kit::localized(QStringLiteral("The document could not be upgraded.")),
                                            reason.isEmpty() ? path : reason));
        return false;
    };
    // The checks run before the book reads on, so a hopeless upgrade is refused while nothing has
    // been changed on disk.
    if (currentPath.isEmpty() || !kit::FileSystem::fileExists(currentPath))
        return failure(currentPath, kit::localized(QStringLiteral("The original file could not be found.")));
    if (kit::FileSystem::fileExists(backupPath))
        return failure(backupPath, kit::localizedFormat(QStringLiteral("A file named \"%@\" is already there."),
                                                        {kit::Paths::lastPathComponent(backupPath)}));
    // When the extension stays the same the new path is the original's own. That is allowed,
    // because the original is moved to the backup path before the new file takes its place.
    if (newPath != currentPath && kit::FileSystem::fileExists(newPath))
        return failure(newPath, kit::localizedFormat(QStringLiteral("A file named \"%@\" is already there."),
                                                     {kit::Paths::lastPathComponent(newPath)}));
    // Done once the book has read the file: reading goes on in the old form.
    m_pendingUpgrade = PendingUpgrade{newPath, fileType, backupPath, currentPath};
    return true;
}

// Writes the upgraded file to a temporary place, moves the original to the backup path, then moves
// the new file in. Until the first move the original is untouched, so a failure in writing costs
// nothing; a failure of the second move is answered by moving the original back.
bool TLDocument::finishUpgrade(const PendingUpgrade& upgrade, kit::Error* error) {
    auto fail = [error](const kit::Error& cause) {
        kit::Error failure =
            kit::Error::make(TLErrorDomain(), 2, kit::localized(QStringLiteral("The document could not be upgraded.")),
                             cause.localizedDescription());
        // The cause is kept beneath the general message, so the reason for the failed step is not
        // lost.
        failure.setUnderlyingError(cause);
        kit::Error::assign(error, failure);
        return false;
    };
    kit::Error stepError;
    auto replacement = kit::FileSystem::itemReplacementDirectory(upgrade.newPath, &stepError);
    if (!replacement)
        return fail(stepError);
    // The new file lies inside the replacement directory, so that object has to stay in scope
    // until the file has been moved out.
    const QString fresh = replacement->filePath(kit::Paths::lastPathComponent(upgrade.newPath));

    // The upgraded file keeps the views read with the old one.
    const auto previousStates = m_savingEditorStates;
    // No window shows this document yet, so the states just read stand in for the snapshot of a
    // normal save; gathering from the windows would lose them.
    m_savingEditorStates = m_importedEditorStates;
    const QImage previousPreview = m_savingPreviewImage;
    // No rows have been drawn for this document, so the upgraded file is written without a
    // preview.
    m_savingPreviewImage = QImage();
    m_book->setFileType(upgrade.fileType);
    // SaveAs is passed for its rules on form and configuration, but perform writes to the
    // temporary file and not to the URL given.
    const bool written = withFileWrapperForURL(
        QUrl::fromLocalFile(upgrade.newPath), upgrade.fileType, kit::SaveOperation::SaveAs, &stepError,
        [&fresh](const std::shared_ptr<kit::FileWrapper>& wrapper, const QList<std::shared_ptr<TLEditorState>>&,
                 kit::Error* writeError) {
            return wrapper->writeToURL(QUrl::fromLocalFile(fresh), kit::FileWrapper::WritingWithNameUpdating, QUrl(),
                                       writeError);
        });
    // Put back before the result is examined, so a failure does not leave the upgrade's snapshots
    // behind for the next save.
    m_savingEditorStates = previousStates;
    m_savingPreviewImage = previousPreview;
    if (!written)
        return fail(stepError);
    // The original goes first, because it may occupy the very path the new file needs. If this
    // fails, both files are still where they were.
    if (!kit::FileSystem::moveItem(upgrade.currentPath, upgrade.backupPath, &stepError))
        return fail(stepError);
    if (!kit::FileSystem::moveItem(fresh, upgrade.newPath, &stepError)) {
        kit::Error restoreError;
        // If even the way back fails, the original still exists under the backup name, and the log
        // says where.
        if (!kit::FileSystem::moveItem(upgrade.backupPath, upgrade.currentPath, &restoreError))
            qCWarning(lcDocument) << "upgrade: the original stays at" << upgrade.backupPath << restoreError;
        return fail(stepError);
    }
    const QUrl newURL = QUrl::fromLocalFile(upgrade.newPath);
    m_book->setFileURL(newURL);
    // The document itself still carries the old URL and type; initWithContentsOfURL replaces them
    // from here once the base class is done.
    m_readOutcome.upgradedURL = newURL;
    m_readOutcome.upgradedType = upgrade.fileType;
    return true;
}

bool TLDocument::shouldLoadFileWrittenByNewerVersion(const QString& fileName, const QString& fileVersion,
                                                     const QString& appVersion) {
    bool answer = false;
    auto ask = [&] { answer = shouldLoadFile(fileName, fileVersion, appVersion); };
    // The alert needs the main thread. A reading thread waits for it, so answer is set before it
    // is returned.
    if (kit::isMainThread())
        ask();
    else
        kit::runOnMainSync(ask);
    return answer;
}

bool TLDocument::shouldLoadFile(const QString& fileName, const QString& fileVersion, const QString& appVersion) {
    const QString applicationName =
        kit::Bundle::mainBundle()->infoDictionary().value(QStringLiteral("CFBundleName")).toString();
    kit::Alert alert;
    alert.setMessageText(kit::localizedFormat(QStringLiteral("'%1$@' was written by a newer version of '%2$@'"),
                                              {fileName, applicationName}));
    alert.setInformativeText(kit::localizedFormat(
        QStringLiteral("The file was written with version %1$@ while the version of %2$@ you are running understands "
                       "files written by version %3$@ and older.  Loading this file may not work correctly and might "
                       "lose some data."),
        {fileVersion, applicationName, appVersion}));
    alert.addButtonWithTitle(kit::localized(QStringLiteral("Open File")));
    alert.addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    // Every response but Open File counts as a refusal, a dismissed alert included.
    return alert.runModal() == kit::ModalResponse::AlertFirstButton;
}

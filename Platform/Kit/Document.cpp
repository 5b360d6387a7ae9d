/*
 * Ties a document's contents to its file, its windows and its undo history. Undo notices feed
 * updateChangeCount(), which tracks whether the document is edited and starts the autosave delay.
 * Saves and autosaves wait their turn in a file-access queue, write a fresh file, swap it in for
 * the old one, and then didWrite() brings URL, type, date and change state up to date. Sheets take
 * turns in a second queue. close() asks nothing and writes nothing, so canCloseDocument() has to
 * come first. Late callbacks test m_alive before they touch the document.
 */
#include "Platform/Kit/Document.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/DocumentVersionStore.h"
#include "Platform/Kit/DocumentWindowController.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace kit {

namespace {

// Untitled documents are numbered in the order they are first named; a number is never reused.
QMutex untitledMutex;
// Shared by all documents, so it is read and written only with untitledMutex held.
int untitledCounter = 0;

// In seconds, 1800 in all. writeSafelyToURL() compares with a strict "greater than", so an
// autosave exactly 1800 s after the last kept version keeps none.
constexpr qint64 versionIntervalForAutosaveSecs = 30 * 60;

// `what` completes the sentence: "opened" gives "The document could not be opened."
Error notSupportedError(const QString& what) {
    return Error::make(FoundationErrorDomain, ErrorCode::FileReadUnknown,
                       QStringLiteral("The document could not be %1.").arg(what));
}

// Stands for a refusal that needs no alert: presentError() drops it, while callers that test
// isNull() still see that the work did not succeed.
Error userCancelledError() {
    return Error(FoundationErrorDomain, ErrorCode::UserCancelled);
}

// A file URL with an empty path is refused too, so callers can use toLocalFile() without testing
// it again.
bool isLocalFile(const QUrl& url) {
    return url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty();
}

// A missing file or a URL that is no local file gives an invalid date, not an error.
QDateTime modificationDateOf(const QUrl& url) {
    if (!isLocalFile(url))
        return {};
    const QFileInfo info(url.toLocalFile());
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

// --- Making ---

Document::Document() {
    registerActions();
    // Off the main thread no undo manager is made; the first undoManager() or observeUndoManager()
    // call on the main thread makes it then.
    if (isMainThread())
        observeUndoManager();
}

// Makes the manager on first use, although const. The result is null when the document wants no
// undo manager, and also off the main thread as long as none has been made, so callers there have
// to test it.
UndoManager* Document::undoManager() const {
    if (!m_undoManager && m_wantsUndoManager && isMainThread()) {
        m_undoManager = std::make_shared<UndoManager>();
        watchUndoManager();
    }
    return m_undoManager.get();
}

Document::~Document() {
    // The observers hold a plain pointer to this document, so they go before any member does. The
    // pending autosave is registered under the m_alive pointer and is cancelled by that same key.
    m_undoObservers.clear();
    if (isMainThread())
        cancelPerforms(m_alive.get());
}

void Document::observeUndoManager() {
    undoManager(); // made here when the document was made on another thread
}

// Notices, not a look at the step counts at the end of the event: an undo and a new step in one event would net
// to nothing there.
void Document::watchUndoManager() const {
    // Observers from an earlier manager are dropped first; otherwise a second call would count
    // each change twice.
    m_undoObservers.clear();
    // undoManager() is const and ends up here, but the notices have to change the count.
    auto* self = const_cast<Document*>(this);
    auto& center = NotificationCenter::defaultCenter();
    const std::pair<const QString*, int> notices[] = {
        {&UndoManagerDidCloseUndoGroupNotification, ChangeType::Done},
        {&UndoManagerDidUndoChangeNotification, ChangeType::Undone},
        {&UndoManagerDidRedoChangeNotification, ChangeType::Redone},
    };
    for (const auto& notice : notices) {
        const int change = notice.second;
        // Observing this one manager, not every sender, keeps the undo steps of other documents
        // out of this count.
        m_undoObservers.push_back(center.addObserver(*notice.first, m_undoManager.get(),
                                                     [self, change](const Notification&) { self->updateChangeCount(change); }));
    }
}

bool Document::initWithType(const QString& type, Error* error) {
    Q_UNUSED(error);
    setFileType(type);
    return true;
}

bool Document::initWithContentsOfURL(const QUrl& url, const QString& type, Error* error) {
    // Reading comes first, so a failed read leaves the URL, type and date as they were. An
    // override of the reading methods can't yet rely on fileURL being set.
    if (!readFromURL(url, type, error))
        return false;
    setFileURL(url);
    setFileType(type);
    m_fileModificationDate = modificationDateOf(url);
    return true;
}

// `url` is the file the document belongs to, `contentsURL` the file its contents are read from.
// Equal URLs amount to a plain open. With an empty `url` the document stays untitled, and the date
// is taken from the contents file.
bool Document::initForURL(const QUrl& url, const QUrl& contentsURL, const QString& type, Error* error) {
    if (!readFromURL(contentsURL, type, error))
        return false;
    if (!url.isEmpty())
        setFileURL(url);
    setFileType(type);
    m_fileModificationDate = modificationDateOf(url.isEmpty() ? contentsURL : url);
    // The contents came from elsewhere, such as an autosaved copy. The document then counts as
    // edited with a change count of 0, but has nothing unautosaved, since what it holds already
    // lies in contentsURL. Later autosaves elsewhere write to that same file.
    if (url != contentsURL) {
        setAutosavedContentsFileURL(contentsURL);
        updateChangeCount(ChangeType::ReadOtherContents);
    }
    return true;
}

// --- Reading ---

bool Document::readFromURL(const QUrl& url, const QString& type, Error* error) {
    // Reading narrows step by step: URL to file wrapper, wrapper to bytes, bytes to contents. A
    // document class can step in at whichever level suits it; this one refuses URLs that are not
    // local files before touching the disk.
    if (!isLocalFile(url)) {
        Error::assign(error, Error::make(URLErrorDomain, ErrorCode::URLUnsupported,
                                         QStringLiteral("The document could not be opened: it is not a file.")));
        return false;
    }
    auto wrapper = FileWrapper::withURL(url, FileWrapper::ReadingImmediate, error);
    if (!wrapper)
        return false;
    return readFromFileWrapper(*wrapper, type, error);
}

bool Document::readFromFileWrapper(const FileWrapper& wrapper, const QString& type, Error* error) {
    // Only a regular file has one block of bytes to pass on. A class whose documents are folders
    // has to handle the wrapper itself.
    if (!wrapper.isRegularFile()) {
        Error::assign(error, notSupportedError(QStringLiteral("opened")));
        return false;
    }
    return readFromData(wrapper.regularFileContents(), type, error);
}

bool Document::readFromData(const QByteArray& data, const QString& type, Error* error) {
    Q_UNUSED(data);
    Q_UNUSED(type);
    // The base class knows no format, so reading fails unless a class brings its own
    // readFromData() or replaces one of the steps before it.
    Error::assign(error, notSupportedError(QStringLiteral("opened")));
    return false;
}

// --- Properties ---

void Document::setFileURL(const QUrl& url) {
    // Window titles don't follow by themselves; didWrite() calls
    // synchronizeWindowTitlesWithDocumentName() after changing the URL.
    m_fileURL = url;
}

void Document::setFileType(const QString& type) {
    m_fileType = type;
}

// A name set explicitly wins over the file's name, and that over an untitled name. Asking an
// untitled document for its name is what takes a number: the first one asked becomes "Untitled",
// the next "Untitled 2". The name is then kept in m_untitledName, so later calls return the same
// one.
QString Document::displayName() const {
    if (!m_displayName.isEmpty())
        return m_displayName;
    if (!m_fileURL.isEmpty()) {
        const QString name = Paths::lastPathComponent(m_fileURL.toLocalFile());
        if (!name.isEmpty())
            return name;
    }
    if (m_untitledName.isEmpty()) {
        QMutexLocker lock(&untitledMutex);
        ++untitledCounter;
        const QString untitled = localized(QStringLiteral("Untitled"));
        m_untitledName = untitledCounter == 1 ? untitled : QStringLiteral("%1 %2").arg(untitled).arg(untitledCounter);
    }
    return m_untitledName;
}

void Document::resetUntitledNumbersForTesting() {
    QMutexLocker lock(&untitledMutex);
    untitledCounter = 0;
}

void Document::setHasUndoManager(bool has) {
    m_wantsUndoManager = has;
    // Observers go before the manager they watch. The closing undoManager() call does nothing
    // here, as m_wantsUndoManager is false; when switched on, it makes the manager at once on the
    // main thread and keeps one that exists.
    if (!has) {
        m_undoObservers.clear();
        m_undoManager.reset();
    }
    undoManager();
}

QStringList Document::readableTypes() const {
    return DocumentController::shared().readableTypesForClass(m_className);
}

QStringList Document::writableTypes() const {
    return DocumentController::shared().writableTypesForClass(m_className);
}

// --- Change count ---

void Document::updateChangeCount(int changeType) {
    // Discardable is a flag combined with the kind of change, so it is masked off before the
    // switch. m_changeCount is the signed distance in steps from the last saved state: below zero
    // means the user has undone past it.
    const bool discardable = (changeType & ChangeType::Discardable) != 0;
    switch (changeType & ~ChangeType::Discardable) {
    case ChangeType::Done:
        // A new change after undoing past the saved state: the saved state is no longer reachable by undo or redo.
        if (m_changeCount < 0)
            m_savedStateUnreachable = true;
        ++m_changeCount;
        break;
    // Unlike Done, a redo moves back along the same history, so the saved state stays reachable:
    // save, undo (-1), redo (0) leaves the document unedited.
    case ChangeType::Redone:
        ++m_changeCount;
        break;
    case ChangeType::Undone:
        --m_changeCount;
        break;
    // The present contents become the new saved state, so each reason for being edited or
    // unautosaved is reset together.
    case ChangeType::Cleared:
        m_changeCount = 0;
        m_savedStateUnreachable = false;
        m_readOtherContents = false;
        m_unautosaved = false;
        break;
    case ChangeType::ReadOtherContents:
        m_readOtherContents = true;
        m_unautosaved = false;
        break;
    // The change count stays. An autosaved document is still edited compared with the last save,
    // but has nothing left to autosave.
    case ChangeType::Autosaved:
        m_unautosaved = false;
        break;
    default:
        qWarning() << "Document: unknown change type" << changeType;
        // Returns before the windows are told, as nothing has changed.
        return;
    }
    const int kind = changeType & ~ChangeType::Discardable;
    // A discardable change still moves the count and marks the document edited; it just gives no
    // cause to autosave.
    if ((kind == ChangeType::Done || kind == ChangeType::Undone || kind == ChangeType::Redone) && !discardable) {
        m_unautosaved = true;
        scheduleAutosaving();
    }
    tellWindowControllersEdited();
}

bool Document::isDocumentEdited() const {
    // The count alone isn't enough. Save (0), undo (-1), then a new change brings it back to 0
    // although the contents differ from the file; m_savedStateUnreachable covers that case, and
    // m_readOtherContents covers contents read from another file.
    return m_changeCount != 0 || m_savedStateUnreachable || m_readOtherContents;
}

bool Document::hasUnautosavedChanges() const {
    return m_unautosaved;
}

void Document::tellWindowControllersEdited() {
    const bool edited = isDocumentEdited();
    for (WindowController* controller : windowControllers()) {
        // A document window controller is told even before its window is loaded. Other controllers
        // are passed over until then.
        if (auto* documentController = qobject_cast<DocumentWindowController*>(controller))
            documentController->setDocumentEdited(edited);
        else if (controller->isWindowLoaded())
            controller->window()->setWindowModified(edited);
    }
}

// --- Saving ---

bool Document::canAsynchronouslyWriteToURL(const QUrl& url, const QString& type, SaveOperation operation) const {
    Q_UNUSED(url);
    Q_UNUSED(type);
    Q_UNUSED(operation);
    // By default the write happens on the main thread. A class that returns true has its
    // writeSafelyToURL() and everything below it run on the saving thread, so that code must not
    // rely on being on the main thread.
    return false;
}

// Asked just before an autosave in place and for no other kind of save. Returning false stops that
// autosave; without an error it counts as cancelled by the user, and no alert appears.
bool Document::checkAutosavingSafety(Error* error) {
    Q_UNUSED(error);
    return true;
}

void Document::saveToURL(const QUrl& url, const QString& type, SaveOperation operation, CompletionHandler completion) {
    auto self = weak_from_this().lock(); // kept alive until the save has finished
    // The queue lets one save run at a time. The next starts when `done` is called, which
    // runSaveSequence() does after the completion, so a save requested from within a completion
    // waits its turn instead of nesting.
    performAsynchronousFileAccess([this, self, url, type, operation, completion](std::function<void()> done) {
        runSaveSequence(url, type, operation, completion, std::move(done));
    });
}

// The state a save shares between the main and the saving thread.
struct SaveState {
    // Filled in by the saving thread before it posts the result to the main thread and read there
    // afterwards, so the two never use it at once.
    bool ok = false;
    Error error;
};

void Document::runSaveSequence(const QUrl& url, const QString& type, SaveOperation operation,
                               CompletionHandler completion, std::function<void()> done) {
    auto self = weak_from_this().lock();
    std::weak_ptr<int> alive = m_alive;
    // The common end of every save. The order matters: didWrite() first, so the completion sees
    // the new URL and edited state, and `done` last, so the next queued access starts after both.
    // If the document is gone, neither the completion nor `done` is called.
    auto finish = [this, self, alive, url, type, operation, completion, done](const SaveState& state) {
        if (!alive.lock())
            return;
        m_saving = false;
        if (state.ok)
            didWrite(url, type, operation);
        Error error = state.error;
        // Completions tell success from failure by isNull(), so a write that failed without giving
        // an error must not reach them with a null one.
        if (!state.ok && error.isNull())
            error = FileSystem::makeError(ErrorCode::FileWriteUnknown, url.toLocalFile());
        // On success the completion gets a null error even if something was left in state.error
        // along the way.
        if (completion)
            completion(state.ok ? Error() : error);
        done();
    };

    // Checked before m_saving is set and before anything is written. The refusal still goes
    // through finish(), since the queue would otherwise never move on.
    if (operation == SaveOperation::AutosaveInPlace) {
        Error error;
        if (!checkAutosavingSafety(&error)) {
            SaveState state;
            state.error = error.isNull() ? userCancelledError() : error;
            finish(state);
            return;
        }
    }
    m_saving = true;
    if (canAsynchronouslyWriteToURL(url, type, operation)) {
        auto state = std::make_shared<SaveState>();
        // The completion holds the document: it goes to the main thread with the result, so that the last
        // reference (and the document's windows) is never let go on the saving thread.
        RunLoop::main().parkMainWhile(
            [this, state, url, type, operation, finish = std::move(finish)](RunLoop::Park& park) mutable {
                // Lets unblockUserInteraction(), called from within the write, find the park. The
                // pointer is cleared right after the write because the park belongs to this call.
                m_park.store(&park);
                state->ok = writeSafelyToURL(url, type, operation, &state->error);
                m_park.store(nullptr);
                runOnMainAsync([state, finish = std::move(finish)] { finish(*state); });
            });
    } else {
        // Here everything, the completion included, runs before this method returns. With an idle
        // queue a caller of saveToURL() can therefore see its completion run before saveToURL()
        // comes back, and must set up its state beforehand.
        SaveState state;
        state.ok = writeSafelyToURL(url, type, operation, &state.error);
        finish(state);
    }
}

void Document::unblockUserInteraction() {
    // Does nothing outside an asynchronous write, when no park is stored. A writing class can call
    // it once it no longer needs the document's state held still.
    if (void* park = m_park.load())
        static_cast<RunLoop::Park*>(park)->unblock();
}

// Writes the new contents to a file in a replacement folder and only then puts it in place of the
// target. Until replaceItem() the target is untouched, so a failed write leaves the old file
// whole. It may run on the saving thread, and it changes none of the document's own state; that is
// left to didWrite().
bool Document::writeSafelyToURL(const QUrl& url, const QString& type, SaveOperation operation, Error* error) {
    if (!isLocalFile(url)) {
        Error::assign(error, Error::make(URLErrorDomain, ErrorCode::URLUnsupported,
                                         QStringLiteral("The document can only be saved to a file.")));
        return false;
    }
    // Made absolute so that a bare relative name also yields a real parent folder for the check
    // below.
    const QString target = QFileInfo(url.toLocalFile()).absoluteFilePath();
    const QString folder = Paths::deletingLastPathComponent(target);
    bool isDirectory = false;
    // A missing parent folder is an error; it is not created.
    if (!FileSystem::fileExists(folder, &isDirectory) || !isDirectory) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, target,
                                                   QStringLiteral("The folder does not exist.")));
        return false;
    }
    auto replacementFolder = FileSystem::itemReplacementDirectory(target, error);
    if (!replacementFolder)
        return false;
    // The fresh file bears the target's own name, so a writing method that looks at the name or
    // extension sees the final one.
    const QString fresh = replacementFolder->filePath(Paths::lastPathComponent(target));
    const bool targetExists = FileSystem::fileExists(target);
    // Empty when nothing is there yet, which tells writeToURL() that there are no earlier contents
    // to draw on.
    const QUrl original = targetExists ? QUrl::fromLocalFile(target) : QUrl();
    if (!writeToURL(QUrl::fromLocalFile(fresh), type, operation, original, error))
        return false; // the replacement folder and what was written into it go with replacementFolder
    // Catches a writeToURL() that reports success but leaves no file, before the existing target
    // is given up for it.
    if (!FileSystem::fileExists(fresh)) {
        Error::assign(
            error, FileSystem::makeError(ErrorCode::FileWriteUnknown, target, QStringLiteral("Nothing was written.")));
        return false;
    }
    // Save As, exports and autosaves elsewhere can also overwrite a file, but it isn't this
    // document's earlier state, so its versions are neither added to nor removed.
    const bool replacesDocument = operation == SaveOperation::Save || operation == SaveOperation::AutosaveInPlace;
    if (replacesDocument && targetExists && preservesVersions()) {
        auto& store = DocumentVersionStore::shared();
        const QDateTime last = store.lastVersionDate(original);
        // An explicit save keeps the old contents each time, an autosave only now and then. With
        // the last version from 10:00, an autosave at 10:20 (1200 s) keeps none and one at 10:31
        // (1860 s) does. This has to come before replaceItem(), while the old contents are still
        // at the target.
        const bool due = operation == SaveOperation::Save || !last.isValid() ||
                         last.secsTo(QDateTime::currentDateTime()) > versionIntervalForAutosaveSecs;
        Error versionError;
        // Failing to keep a version is only logged; the user's save matters more and goes on.
        if (due && !store.keepVersion(original, &versionError))
            qWarning() << "Document: no version kept of" << target << versionError;
    }
    if (!FileSystem::replaceItem(target, fresh, error))
        return false;
    // A document that keeps no versions keeps none from before either (an encrypted one leaves no earlier
    // plaintext behind); only once the new file is in place.
    if (replacesDocument && targetExists && !preservesVersions()) {
        Error versionError;
        if (!DocumentVersionStore::shared().removeVersions(original, &versionError))
            qWarning() << "Document: earlier versions of" << target << "could not be removed:" << versionError;
    }
    return true;
}

bool Document::writeToURL(const QUrl& url, const QString& type, SaveOperation operation,
                          const QUrl& originalContentsURL, Error* error) {
    // `url` is the fresh file in the replacement folder, not the file the user chose.
    Q_UNUSED(operation);
    auto wrapper = fileWrapperOfType(type, error);
    if (!wrapper)
        return false;
    return wrapper->writeToURL(url, FileWrapper::WritingWithNameUpdating, originalContentsURL, error);
}

std::shared_ptr<FileWrapper> Document::fileWrapperOfType(const QString& type, Error* error) {
    Error dataError;
    const QByteArray data = dataOfType(type, &dataError);
    // Failure is judged by the error, not by empty data, because an empty document is valid and
    // gives an empty file. A dataOfType() that fails must therefore fill in the error, or an empty
    // file replaces the old one.
    if (!dataError.isNull()) {
        Error::assign(error, dataError);
        return nullptr;
    }
    return FileWrapper::regularFileWithContents(data);
}

QByteArray Document::dataOfType(const QString& type, Error* error) {
    Q_UNUSED(type);
    // The base class has no format to write, so saving fails until a class supplies its data or
    // replaces a writing step above this one.
    Error::assign(error, Error::make(FoundationErrorDomain, ErrorCode::FileWriteUnknown,
                                     QStringLiteral("The document could not be saved.")));
    return {};
}

void Document::didWrite(const QUrl& url, const QString& type, SaveOperation operation) {
    // Runs after a successful write only. The operation decides whether the document moves to the
    // new file, merely notes an autosave, or stays as it was.
    switch (operation) {
    case SaveOperation::Save:
    case SaveOperation::SaveAs: {
        // Copied first, because the member is cleared further down.
        const QUrl oldAutosave = m_autosavedContentsFileURL;
        if (url != m_fileURL) {
            setFileURL(url);
            // A document saved under a new name is one the user will look for again.
            if (DocumentController::exists())
                DocumentController::shared().noteNewRecentDocumentURL(url);
        }
        if (type != m_fileType)
            setFileType(type);
        m_fileModificationDate = modificationDateOf(url);
        // After a real save the autosaved copy is out of date and is deleted. The comparison keeps
        // the file just saved from being deleted when it is that very copy.
        if (!oldAutosave.isEmpty() && oldAutosave != url) {
            FileSystem::removeItem(oldAutosave.toLocalFile());
            setAutosavedContentsFileURL({});
        }
        updateChangeCount(ChangeType::Cleared);
        break;
    }
    // An export leaves URL, type and edited state alone: the document still belongs to its former
    // file.
    case SaveOperation::SaveTo:
        break;
    case SaveOperation::AutosaveElsewhere:
    case SaveOperation::AutosaveAs:
        if (url != m_autosavedContentsFileURL)
            setAutosavedContentsFileURL(url);
        // The URL the document belongs to is left alone, and it stays edited, since its own file
        // has not been written.
        updateChangeCount(ChangeType::Autosaved);
        break;
    case SaveOperation::AutosaveInPlace:
        m_fileModificationDate = modificationDateOf(url);
        // Autosaved, not Cleared: the document still counts as edited after an autosave in place,
        // but canCloseDocument() then finds nothing left to write.
        updateChangeCount(ChangeType::Autosaved);
        break;
    }
    synchronizeWindowTitlesWithDocumentName();
}

// --- Autosave ---

void Document::scheduleAutosaving() {
    // One autosave is pending at a time, and more changes don't push it back: the delay runs from
    // the first change after the last autosave began. Documents that don't autosave in place, are
    // only being viewed or are closed get none.
    if (m_autosaveScheduled || !autosavesInPlace() || isInViewingMode() || m_closed || !isMainThread())
        return;
    m_autosaveScheduled = true;
    // The m_alive key, the name "autosave" and the empty argument have to match those in
    // cancelScheduledAutosave(), or the pending call is not found.
    performAfterDelay(WeakTarget(std::shared_ptr<int>(m_alive)), QStringLiteral("autosave"), QVariant(),
                      DocumentController::shared().autosavingDelay(),
                      [this](const QVariant&) { runScheduledAutosave(); });
}

void Document::cancelScheduledAutosave() {
    if (!m_autosaveScheduled)
        return;
    m_autosaveScheduled = false;
    cancelPerforms(m_alive.get(), QStringLiteral("autosave"), QVariant());
}

void Document::runScheduledAutosave() {
    // Reset before saving, so that a change from now on can schedule the next autosave.
    m_autosaveScheduled = false;
    std::weak_ptr<int> alive = m_alive;
    autosaveWithImplicitCancellability(true, [this, alive](const Error& error) {
        if (alive.lock() && !error.isNull() && !error.isUserCancelled())
            presentError(error, {});
    });
}

QUrl Document::autosaveElsewhereURL(const QString& type, Error* error) {
    // Once an autosave file exists it is reused, so repeated autosaves overwrite one file rather
    // than piling up new ones.
    if (!m_autosavedContentsFileURL.isEmpty())
        return m_autosavedContentsFileURL;
    const QString folder = DocumentController::autosaveDirectory(error);
    if (folder.isEmpty())
        return {};
    QString base = displayName();
    // A display name can be free text and need not work as a file name.
    if (!Paths::isSafeFilename(base))
        base = localized(QStringLiteral("Untitled"));
    const QString extension = fileNameExtensionForType(type, SaveOperation::AutosaveElsewhere);
    // Looks for the first free name so that no other document's autosave is overwritten: "Untitled
    // (Autosaved).txt", then "Untitled (Autosaved 2).txt". The file isn't created here, so the
    // name is not reserved until the save writes it.
    for (int n = 1;; ++n) {
        QString name =
            n == 1 ? QStringLiteral("%1 (Autosaved)").arg(base) : QStringLiteral("%1 (Autosaved %2)").arg(base).arg(n);
        name = Paths::appendingPathExtension(name, extension);
        const QString path = Paths::appendingPathComponent(folder, name);
        if (!FileSystem::fileExists(path))
            return QUrl::fromLocalFile(path);
    }
}

void Document::autosaveWithImplicitCancellability(bool cancellable, CompletionHandler completion) {
    // Nothing to write counts as success, so the completion gets a null error.
    if (!hasUnautosavedChanges() || isInViewingMode()) {
        if (completion)
            completion({});
        return;
    }
    QUrl url;
    SaveOperation operation = SaveOperation::AutosaveInPlace;
    // An untitled document, or one whose class doesn't autosave in place, goes to the autosave
    // folder, leaving any file of its own alone.
    if (!m_fileURL.isEmpty() && autosavesInPlace()) {
        url = m_fileURL;
    } else {
        Error error;
        url = autosaveElsewhereURL(m_fileType, &error);
        operation = SaveOperation::AutosaveElsewhere;
        if (url.isEmpty()) {
            if (completion)
                completion(error);
            return;
        }
    }
    std::weak_ptr<int> alive = m_alive;
    // Set before saveToURL(), because a synchronous save runs the completion, which resets this,
    // before saveToURL() returns.
    m_autosaveCancellable = cancellable;
    saveToURL(url, m_fileType, operation, [this, alive, completion](const Error& error) {
        if (alive.lock())
            m_autosaveCancellable = false;
        if (completion)
            completion(error);
    });
}

// --- Revert and versions ---

bool Document::revertToContentsOfURL(const QUrl& url, const QString& type, Error* error) {
    // Everything below depends on a successful read; on failure the undo history and the edited
    // state stay as they were.
    if (!readFromURL(url, type, error))
        return false;
    // The recorded steps apply to contents that are no longer there. The count is cleared
    // afterwards, so the document ends up unedited.
    if (m_undoManager)
        m_undoManager->removeAllActions();
    m_fileModificationDate = modificationDateOf(url);
    cancelScheduledAutosave();
    updateChangeCount(ChangeType::Cleared);
    synchronizeWindowTitlesWithDocumentName();
    return true;
}

QList<QUrl> Document::versionURLs() const {
    QList<QUrl> urls;
    if (m_fileURL.isEmpty())
        return urls;
    for (const auto& version : DocumentVersionStore::shared().versions(m_fileURL))
        urls.append(version.url);
    return urls;
}

// --- Serialised work ---

void Document::performActivityWithSynchronousWaiting(bool wait, FileAccess block) {
    // To wait for its turn without freezing the program, the caller spins a nested event loop
    // until the queue reaches its block. The wait ends once the block has been called and has
    // returned; its `done` may come later. Without `wait`, or with an idle queue, the block is
    // just queued and started as soon as possible.
    if (m_activityRunning && wait && isMainThread()) {
        QEventLoop loop;
        bool ended = false;
        // Capturing locals by reference works because this frame doesn't return before the block
        // has run.
        m_activities.push_back([&](std::function<void()> done) {
            ended = true;
            loop.quit();
            block(std::move(done));
        });
        NestedLoopScope scope;
        // exec() can return for another reason than the quit() above, hence the loop on `ended`.
        while (!ended)
            loop.exec();
        return;
    }
    m_activities.push_back(std::move(block));
    if (!m_activityRunning)
        startNextActivity();
}

void Document::startNextActivity() {
    if (m_activities.empty()) {
        m_activityRunning = false;
        return;
    }
    // The flag is set and the block taken off the queue before it runs, because a block may call
    // `done` at once and so come back into this method.
    m_activityRunning = true;
    FileAccess block = std::move(m_activities.front());
    m_activities.pop_front();
    std::weak_ptr<int> alive = m_alive;
    auto once = std::make_shared<bool>(false);
    block([this, alive, once] {
        // A second `done` from the same block is ignored; it would otherwise start another
        // activity while one is still running.
        if (*once || !alive.lock())
            return;
        *once = true;
        startNextActivity();
    });
}

void Document::performAsynchronousFileAccess(FileAccess block) {
    // A queue of its own, apart from the activities: a file access doesn't wait for an open sheet,
    // nor a sheet for a file access.
    m_fileAccesses.push_back(std::move(block));
    if (!m_fileAccessRunning)
        startNextFileAccess();
}

void Document::startNextFileAccess() {
    if (m_fileAccesses.empty()) {
        m_fileAccessRunning = false;
        return;
    }
    m_fileAccessRunning = true;
    FileAccess block = std::move(m_fileAccesses.front());
    m_fileAccesses.pop_front();
    std::weak_ptr<int> alive = m_alive;
    auto once = std::make_shared<bool>(false);
    // The same `done` rules as in startNextActivity(): a repeated call is ignored, and so is one
    // that comes after the document is gone. A block that never calls it holds up all later saves.
    block([this, alive, once] {
        if (*once || !alive.lock())
            return;
        *once = true;
        startNextFileAccess();
    });
}

// --- Closing ---

void Document::canCloseDocument(std::function<void(bool shouldClose)> completion) {
    // A second request while the first is undecided asks nothing again; both get the same answer
    // from finishClose().
    if (m_closePending) {
        m_closeCompletions.append(std::move(completion));
        return;
    }
    if (!isDocumentEdited()) {
        if (completion)
            completion(true);
        return;
    }
    m_closePending = true;
    m_closeCompletions = {std::move(completion)};
    std::weak_ptr<int> alive = m_alive;
    auto self = weak_from_this().lock();

    // An untitled document is asked about in any case, as there is no file its changes could go
    // to.
    const bool asksToKeep =
        !m_fileURL.isEmpty() && UserDefaults::standard().boolValue(QStringLiteral("AskToKeepChangesWhenClosing"));
    if (!m_fileURL.isEmpty() && !asksToKeep) {
        // A titled document keeps its changes: autosave in place, not cancellable.
        if (!hasUnautosavedChanges()) {
            // Edited since the last save, but already autosaved, so there is nothing left to
            // write.
            finishClose(true);
            return;
        }
        saveToURL(m_fileURL, m_fileType, SaveOperation::AutosaveInPlace, [this, self, alive](const Error& error) {
            if (!alive.lock())
                return;
            // Tested without leaving out cancellation: presentError() shows no alert for that but
            // still calls back. Each failure thus reaches finishClose(false); otherwise
            // m_closePending would stay set and later requests would wait forever.
            if (!error.isNull()) {
                presentError(error, [this, self, alive](bool) {
                    if (alive.lock())
                        finishClose(false);
                });
                return;
            }
            finishClose(true);
        });
        return;
    }

    auto alert = Alert::make();
    alert->setMessageText(
        localizedFormat(QStringLiteral("Do you want to save the changes made to the document “%@”?"), {displayName()}));
    if (m_fileURL.isEmpty()) {
        alert->setInformativeText(localized(QStringLiteral("Your changes will be lost if you don’t save them.")));
        // The button order is what the response handler goes by: first saves, second discards,
        // third cancels, whatever the titles say.
        alert->addButtonWithTitle(localized(QStringLiteral("Save…")));
        alert->addButtonWithTitle(localized(QStringLiteral("Delete")));
    } else {
        alert->addButtonWithTitle(localized(QStringLiteral("Save")));
        alert->addButtonWithTitle(localized(QStringLiteral("Revert Changes")));
    }
    alert->addButtonWithTitle(localized(QStringLiteral("Cancel")));
    const bool untitled = m_fileURL.isEmpty();
    performActivityWithSynchronousWaiting(false, [this, self, alive, alert, untitled](std::function<void()> done) {
        alert->beginSheetModalForWindow(windowForSheet(), [this, self, alive, untitled, done](int response) {
            // Ends this activity before acting on the answer, so that the save panel, itself an
            // activity, can open straight away.
            done();
            if (!alive.lock())
                return;
            if (response == ModalResponse::AlertFirstButton) {
                if (untitled) {
                    runModalSavePanel(SaveOperation::Save, [this, alive](Document&, bool saved) {
                        if (alive.lock())
                            finishClose(saved);
                    });
                } else {
                    saveToURL(m_fileURL, m_fileType, SaveOperation::Save, [this, self, alive](const Error& error) {
                        if (!alive.lock())
                            return;
                        if (!error.isNull() && !error.isUserCancelled())
                            presentError(error, {});
                        finishClose(error.isNull());
                    });
                }
            } else if (response == ModalResponse::AlertSecondButton) {
                if (untitled) {
                    // The user chose to discard the document, so its autosaved copy goes too.
                    if (!m_autosavedContentsFileURL.isEmpty()) {
                        FileSystem::removeItem(m_autosavedContentsFileURL.toLocalFile());
                        setAutosavedContentsFileURL({});
                    }
                    finishClose(true);
                } else {
                    Error error;
                    // If the file can't be read back, the document stays open with its changes.
                    const bool reverted = revertToContentsOfURL(m_fileURL, m_fileType, &error);
                    if (!reverted)
                        presentError(error, {});
                    finishClose(reverted);
                }
            } else {
                finishClose(false);
            }
        });
    });
}

void Document::finishClose(bool shouldClose) {
    // Both are reset before the completions run, so one that asks to close again starts a new
    // round. Nothing of the document is used after that, as a completion may close and release it.
    m_closePending = false;
    const auto completions = std::exchange(m_closeCompletions, {});
    for (const auto& completion : completions) {
        if (completion)
            completion(shouldClose);
    }
}

void Document::close() {
    if (m_closed)
        return;
    // Set first, so that closing the windows below can lead back here without doing the work
    // twice.
    m_closed = true;
    cancelScheduledAutosave();
    auto self = weak_from_this().lock(); // the controller may hold the last reference
    const auto controllers = windowControllers();
    for (WindowController* controller : controllers) {
        // Detached before it closes, so the controller no longer points at this document while its
        // window goes away. The loop runs over a copy, since removal changes m_windowControllers.
        removeWindowController(controller);
        controller->close();
    }
    // Asks exists() first, so that shared() isn't called just to take a document off its list.
    if (DocumentController::exists())
        DocumentController::shared().removeDocument(this);
}

// --- Duplicate ---

std::shared_ptr<Document> Document::duplicateAndReturnError(Error* error) {
    // The copy takes the same way as a save and an open: the current contents, unsaved changes
    // included, are written to a temporary folder and read back as a new untitled document. This
    // document's own URL and edited state don't change, since didWrite() is not involved.
    auto folder = TemporaryDirectory::make({}, QStringLiteral("tandrel-duplicate-XXXXXX"), error);
    if (!folder)
        return nullptr;
    QString name = displayName();
    if (!Paths::isSafeFilename(name))
        name = localized(QStringLiteral("Untitled"));
    const QString extension = fileNameExtensionForType(m_fileType, SaveOperation::AutosaveElsewhere);
    // "Untitled" with the extension "txt" becomes "Untitled.txt", while "Report.txt" stays as it
    // is.
    if (!extension.isEmpty() && Paths::pathExtension(name) != extension)
        name = Paths::appendingPathExtension(name, extension);
    const QUrl copyURL = QUrl::fromLocalFile(folder->filePath(name));
    if (!writeSafelyToURL(copyURL, m_fileType, SaveOperation::AutosaveElsewhere, error))
        return nullptr;
    auto& controller = DocumentController::shared();
    auto copy = controller.makeDocumentForURL({}, copyURL, m_fileType, error);
    if (!copy)
        return nullptr;
    // The temporary file is deleted on return. If the copy still pointed at it,
    // autosaveElsewhereURL() would hand out a path in a folder that no longer exists.
    copy->setAutosavedContentsFileURL({});
    QString baseName = displayName();
    const QString ownExtension = Paths::pathExtension(baseName);
    // Only the type's own extension is cut off: for "txt", "Report.txt" gives "Report copy" but
    // "Report.v2" gives "Report.v2 copy".
    if (!ownExtension.isEmpty() && ownExtension == extension)
        baseName = Paths::deletingPathExtension(baseName);
    copy->setDisplayName(localizedFormat(QStringLiteral("%@ copy"), {baseName}));
    controller.addDocument(copy);
    copy->makeWindowControllers();
    copy->showWindows();
    return copy; // the folder and the copy go with `folder`
}

// --- Windows ---

void Document::addWindowController(WindowController* controller) {
    if (!controller || windowControllers().contains(controller))
        return;
    // Kept as a QPointer, so the document doesn't own its controllers and one destroyed elsewhere
    // just drops out of windowControllers().
    m_windowControllers.append(controller);
    controller->setDocument(this);
}

void Document::removeWindowController(WindowController* controller) {
    if (!controller)
        return;
    m_windowControllers.removeAll(QPointer<WindowController>(controller));
    // The controller may belong to another document by now; that link is left alone.
    if (controller->document() == this)
        controller->setDocument(nullptr);
}

// Leaves out controllers that have been destroyed, so callers needn't test for null. The list is a
// copy and can be walked while controllers are added or removed.
QList<WindowController*> Document::windowControllers() const {
    QList<WindowController*> controllers;
    for (const auto& controller : m_windowControllers) {
        if (controller)
            controllers.append(controller.data());
    }
    return controllers;
}

void Document::showWindows() {
    const auto controllers = windowControllers();
    // Shown from last to first, so that the first controller's window is shown last, and is then
    // made key.
    for (int i = controllers.size() - 1; i >= 0; --i)
        controllers[i]->showWindow(nullptr);
    if (!controllers.isEmpty() && controllers.first()->window())
        controllers.first()->window()->makeKeyAndOrderFront(nullptr);
}

Window* Document::windowForSheet() const {
    const auto controllers = windowControllers();
    if (controllers.isEmpty())
        return nullptr;
    // Takes the first of this document's windows in the application's window order, so the sheet
    // appears where the user is working. If that finds none, the first visible window serves; the
    // result is null when there is none.
    if (Application::exists()) {
        for (Window* window : Application::shared().orderedWindows()) {
            for (WindowController* controller : controllers) {
                if (controller->isWindowLoaded() && controller->window() == window)
                    return window;
            }
        }
    }
    for (WindowController* controller : controllers) {
        if (controller->isWindowLoaded() && controller->window()->isVisible())
            return controller->window();
    }
    return nullptr;
}

void Document::synchronizeWindowTitlesWithDocumentName() {
    for (WindowController* controller : windowControllers()) {
        if (auto* documentController = qobject_cast<DocumentWindowController*>(controller))
            documentController->synchronizeWindowTitleWithDocumentName();
    }
}

void Document::restoreDocumentWindowWithIdentifier(const QString& identifier, const QVariantMap& state,
                                                   std::function<void(Window* window, const Error& error)> completion) {
    Q_UNUSED(state);
    if (windowControllers().isEmpty())
        makeWindowControllers();
    Window* found = nullptr;
    for (WindowController* controller : windowControllers()) {
        Window* window = controller->window();
        if (!window)
            continue;
        // The first window is the fallback, and a matching identifier replaces it. With windows
        // "a" and "b", asking for "b" gives the second, asking for "x" or for nothing gives "a".
        if (!found || (!identifier.isEmpty() && window->restorationIdentifier() == identifier))
            found = window;
        if (!identifier.isEmpty() && window->restorationIdentifier() == identifier)
            break;
    }
    // With no window at all the completion gets null together with a cancellation, which is not
    // shown as an alert.
    if (completion)
        completion(found, found ? Error() : userCancelledError());
}

QList<Window*> Document::restorableWindows() const {
    QList<Window*> windows;
    for (WindowController* controller : windowControllers()) {
        // Windows not yet loaded are left out rather than loaded for this.
        if (controller->isWindowLoaded())
            windows.append(controller->window());
    }
    return windows;
}

// --- Save panels ---

bool Document::prepareSavePanel(SavePanel& panel) {
    Q_UNUSED(panel);
    // Called when the panel is fully set up but not yet shown. Returning false calls the save off,
    // which is reported as not saved.
    return true;
}

QStringList Document::writableTypesForSaveOperation(SaveOperation operation) const {
    QStringList types = writableTypes();
    if (operation == SaveOperation::SaveTo) {
        // Export-only types: declared by this class with no role of their own.
        const auto& controller = DocumentController::shared();
        for (const QString& type : controller.readableTypesForClass(m_className)) {
            if (controller.roleForType(type) == QStringLiteral("None") && !types.contains(type))
                types.append(type);
        }
    }
    return types;
}

QString Document::fileNameExtensionForType(const QString& type, SaveOperation operation) const {
    Q_UNUSED(operation);
    // The extension declared with the document type wins; the registry is asked only when the type
    // is undeclared or declared without one.
    if (auto info = DocumentController::shared().typeInfo(type); info && !info->extensions.isEmpty())
        return info->extensions.first();
    return TypeIdentifierRegistry::shared().preferredFilenameExtension(type);
}

void Document::runModalSavePanel(SaveOperation operation,
                                 std::function<void(Document& document, bool didSave)> didSave) {
    auto panel = SavePanel::savePanel();
    const QStringList types = writableTypesForSaveOperation(operation);
    panel->setAllowedContentTypes(types);
    panel->setTitle(operation == SaveOperation::SaveTo   ? localized(QStringLiteral("Export"))
                    : operation == SaveOperation::SaveAs ? localized(QStringLiteral("Save As"))
                                                         : localized(QStringLiteral("Save")));
    // The document may have been read in a type it can't write; the first writable type is then
    // preselected. With no types at all the string is empty and nothing is preselected.
    const QString currentType = types.contains(m_fileType) ? m_fileType : types.value(0);
    if (!currentType.isEmpty())
        panel->setCurrentContentType(currentType);
    if (shouldRunSavePanelWithAccessoryView() && types.size() > 1) {
        // The format pop-up: choosing a format changes the name's extension at once.
        auto* formats = new QComboBox();
        formats->setObjectName(QStringLiteral("FileFormatPopUp"));
        for (const QString& type : types)
            formats->addItem(DocumentController::shared().displayNameForType(type), type);
        // indexOf() gives -1 for a type not in the list, hence the lower bound of 0. It is set
        // before the signal is connected, so preselecting doesn't count as the user's choice.
        formats->setCurrentIndex(qMax(0, types.indexOf(currentType)));
        // Weak, so that the pop-up's connection doesn't keep the panel alive.
        std::weak_ptr<SavePanel> weakPanel = panel;
        QObject::connect(formats, &QComboBox::currentIndexChanged, formats, [formats, weakPanel](int index) {
            if (auto shown = weakPanel.lock())
                shown->setCurrentContentType(formats->itemData(index).toString());
        });
        panel->setAccessoryView(formats);
    }
    QString name = displayName();
    if (!m_fileURL.isEmpty()) {
        // "Report.txt" is offered as "Report" in the file's own folder; the extension is left to
        // the chosen content type.
        name = Paths::deletingPathExtension(Paths::lastPathComponent(m_fileURL.toLocalFile()));
        panel->setDirectoryURL(QUrl::fromLocalFile(Paths::deletingLastPathComponent(m_fileURL.toLocalFile())));
    }
    if (m_fileURL.isEmpty())
        panel->setDirectoryURL(QUrl::fromLocalFile(FileSystem::documentsDirectory()));
    panel->setNameFieldStringValue(name);
    auto self = weak_from_this().lock();
    std::weak_ptr<int> alive = m_alive;
    auto called = std::make_shared<bool>(false);
    // Passes the outcome on at most once, whichever path ends the panel, and not at all once the
    // document is gone.
    auto report = [this, alive, didSave, called](bool saved) {
        if (*called || !alive.lock())
            return;
        *called = true;
        if (didSave)
            didSave(*this, saved);
    };
    if (!prepareSavePanel(*panel)) {
        report(false);
        return;
    }
    performActivityWithSynchronousWaiting(false, [this, self, panel, operation, report](std::function<void()> done) {
        panel->beginSheetModalForWindow(windowForSheet(), [this, self, panel, operation, report, done](int response) {
            if (response != ModalResponse::OK || panel->URL().isEmpty()) {
                report(false);
                done();
                return;
            }
            // The sheet's turn ends here, before the write, which waits in the file-access queue
            // instead.
            done();
            QString type = panel->currentContentType();
            if (type.isEmpty())
                type = m_fileType;
            // Stored first and then read back through fileTypeFromLastRunSavePanel(), so what that
            // returns decides the type written.
            setLastSavePanelType(type);
            saveToURL(panel->URL(), fileTypeFromLastRunSavePanel(), operation, [this, report](const Error& error) {
                if (!error.isNull() && !error.isUserCancelled())
                    presentError(error, {});
                // Also reported after a failure, since canCloseDocument() waits for this answer.
                report(error.isNull());
            });
        });
    });
}

void Document::revertDocumentToSavedWithCompletion(std::function<void(bool reverted)> reverted) {
    // An untitled document has no saved state to go back to.
    if (m_fileURL.isEmpty()) {
        if (reverted)
            reverted(false);
        return;
    }
    auto alert = Alert::make();
    alert->setMessageText(localizedFormat(
        QStringLiteral("Do you want to revert to the most recently saved version of the document “%@”?"),
        {displayName()}));
    alert->setInformativeText(localized(QStringLiteral("Your current changes will be lost.")));
    alert->addButtonWithTitle(localized(QStringLiteral("Revert")));
    alert->addButtonWithTitle(localized(QStringLiteral("Cancel")));
    std::weak_ptr<int> alive = m_alive;
    alert->beginSheetModalForWindow(windowForSheet(), [this, alive, reverted](int response) {
        if (!alive.lock())
            return;
        // Stays false when the user cancels or the file can't be read, so `reverted` is true only
        // if the contents were replaced.
        bool done = false;
        if (response == ModalResponse::AlertFirstButton) {
            Error error;
            done = revertToContentsOfURL(m_fileURL, m_fileType, &error);
            if (!done)
                presentError(error, {});
        }
        if (reverted)
            reverted(done);
    });
}

void Document::saveDocumentWithDelegate(std::function<void(Document& document, bool didSave)> didSave) {
    // With no file yet, saving means asking for a place first; the panel then reports through the
    // same didSave.
    if (m_fileURL.isEmpty()) {
        runModalSavePanel(SaveOperation::Save, std::move(didSave));
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    auto self = weak_from_this().lock();
    saveToURL(m_fileURL, m_fileType, SaveOperation::Save, [this, self, alive, didSave](const Error& error) {
        if (!alive.lock())
            return;
        if (!error.isNull() && !error.isUserCancelled())
            presentError(error, {});
        if (didSave)
            didSave(*this, error.isNull());
    });
}

// --- Actions ---

void Document::registerActions() {
    // The actions capture the document by plain pointer and pass empty callbacks, which is why the
    // methods they call test theirs before use.
    addAction(QStringLiteral("saveDocument:"), [this](QObject*) { saveDocumentWithDelegate({}); });
    addAction(QStringLiteral("saveDocumentAs:"), [this](QObject*) { runModalSavePanel(SaveOperation::SaveAs, {}); });
    addAction(QStringLiteral("saveDocumentTo:"), [this](QObject*) { runModalSavePanel(SaveOperation::SaveTo, {}); });
    addAction(QStringLiteral("revertDocumentToSaved:"), [this](QObject*) { revertDocumentToSavedWithCompletion({}); });
    addAction(QStringLiteral("duplicateDocument:"), [this](QObject*) {
        Error error;
        if (!duplicateAndReturnError(&error) && !error.isUserCancelled())
            presentError(error, {});
    });
    // The name follows from the action: "saveDocument:" is checked by
    // "validateSaveDocumentMenuItem:".
    addValidator(QStringLiteral("validateSaveDocumentMenuItem:"),
                 [this](UserInterfaceItem&) { return canSaveDocumentNow(); });
    addValidator(QStringLiteral("validateRevertDocumentToSavedMenuItem:"),
                 [this](UserInterfaceItem&) { return !m_fileURL.isEmpty() && isDocumentEdited(); });
}

// --- Errors ---

void Document::presentError(const Error& error, std::function<void(bool recovered)> completion) {
    // Neither a null error nor a cancellation shows an alert, but the completion still runs, so
    // callers can rely on it to carry on.
    if (error.isNull() || error.isUserCancelled()) {
        if (completion)
            completion(false);
        return;
    }
    // willPresentError() can put another error in its place before the user sees it.
    const Error shown = willPresentError(error);
    ModalPresenter::shared().presentError(shown, windowForSheet(), std::move(completion));
}

QString Document::responderName() const {
    // Uses displayName(), so for an untitled document not yet named this too takes a number.
    return QStringLiteral("Document(%1)").arg(displayName());
}

} // namespace kit

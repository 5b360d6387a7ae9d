#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Kit/SaveOperation.h"
#include "Platform/Kit/WindowController.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class SavePanel;
class UndoManager;
class Window;

// One document: a file (or none, when untitled), its type, its undo manager, its change count and its windows.
//
// Making a document is two steps: construct (no file work, no widget), then one of the init operations, which a
// subclass overrides and calls up from. Construction and reading may run off the main thread; everything else is
// main thread only except the writing steps (writeSafelyToURL, writeToURL, fileWrapperOfType, dataOfType), which
// run on the saving thread when canAsynchronouslyWriteToURL allows it.
//
// Ownership: documents are shared; the document controller holds the open ones. Window controllers are owned by
// whoever made them (usually the document's makeWindowControllers, through their Qt parent); the document only
// lists them, and forgets one when it is destroyed.
class Document : public Responder, public std::enable_shared_from_this<Document> {
public:
    // A null error means success. Runs once, on the main thread.
    using CompletionHandler = std::function<void(const Error& error)>;
    using FileAccess = std::function<void(std::function<void()> done)>;

    Document();
    ~Document() override;

    // --- Making ---
    // A new untitled document of the type.
    virtual bool initWithType(const QString& type, Error* error = nullptr);
    // A document read from a file.
    virtual bool initWithContentsOfURL(const QUrl& url, const QString& type, Error* error = nullptr);
    // A document reopened from other contents (an autosaved copy): reads contentsURL, takes url (may be empty)
    // as its file and, when the two differ, counts as edited.
    virtual bool initForURL(const QUrl& url, const QUrl& contentsURL, const QString& type, Error* error = nullptr);

    // --- Reading ---
    // Base: the item is read into a file wrapper and handed to readFromFileWrapper.
    virtual bool readFromURL(const QUrl& url, const QString& type, Error* error = nullptr);
    // Base: a regular file's contents go to readFromData; a folder fails.
    virtual bool readFromFileWrapper(const FileWrapper& wrapper, const QString& type, Error* error = nullptr);
    // Base: fails; a subclass reading flat files overrides it.
    virtual bool readFromData(const QByteArray& data, const QString& type, Error* error = nullptr);

    // --- Properties ---
    QUrl fileURL() const { return m_fileURL; }
    virtual void setFileURL(const QUrl& url);
    QString fileType() const { return m_fileType; }
    virtual void setFileType(const QString& type);
    // Of the file, after each read and write.
    QDateTime fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(const QDateTime& date) { m_fileModificationDate = date; }
    // The set name, else the file's last path component, else "Untitled", "Untitled 2", ...
    virtual QString displayName() const;
    void setDisplayName(const QString& name) { m_displayName = name; }
    // Names this document to scripts for the life of the process; never reused.
    const QString& scriptIdentifier() const { return m_scriptIdentifier; }
    // The document's own; shared by its windows. Undo is a main-thread affair: a document made on a worker thread
    // gets its undo manager on first use on the main thread, and none before. Null after setHasUndoManager(false).
    UndoManager* undoManager() const;
    bool hasUndoManager() const { return m_wantsUndoManager; }
    void setHasUndoManager(bool has);
    QUrl autosavedContentsFileURL() const { return m_autosavedContentsFileURL; }
    virtual void setAutosavedContentsFileURL(const QUrl& url) { m_autosavedContentsFileURL = url; }
    // The class name the document controller made the document for (its Info table's document class).
    QString documentClassName() const { return m_className; }
    void setDocumentClassName(const QString& name) { m_className = name; }
    // The types a class of this document reads and writes (its declared types, its editor types).
    virtual QStringList readableTypes() const;
    virtual QStringList writableTypes() const;
    virtual bool isEntireFileLoaded() const { return true; }
    // A copy of the shared print info until one is set.
    PrintInfo printInfo() const { return m_printInfo ? *m_printInfo : PrintInfo::sharedPrintInfo(); }
    // None leaves the document without a print info of its own (the shared one answers).
    virtual void setPrintInfo(const std::optional<PrintInfo>& printInfo) { m_printInfo = printInfo; }
    bool hasPrintInfo() const { return m_printInfo.has_value(); }

    // --- Change count ---
    // One of ChangeType, optionally or-ed with ChangeType::Discardable. Every change of the edited state tells
    // the window controllers (setDocumentEdited); a non-discardable change may schedule an autosave.
    virtual void updateChangeCount(int changeType);
    virtual bool isDocumentEdited() const;
    virtual bool hasUnautosavedChanges() const;
    int changeCount() const { return m_changeCount; }
    // A version opened for viewing: not editable, never autosaved.
    virtual bool isInViewingMode() const { return m_viewingMode; }
    void setInViewingMode(bool viewing) { m_viewingMode = viewing; }

    // --- Saving ---
    virtual bool autosavesInPlace() const { return false; }
    virtual bool preservesVersions() const { return false; }
    virtual bool canAsynchronouslyWriteToURL(const QUrl& url, const QString& type, SaveOperation operation) const;
    // Runs as a file access: an autosave in place asks checkAutosavingSafety first; the write runs on the saving
    // thread (main parked until unblockUserInteraction or the write's end) or on main; then on main the
    // operation's effects are applied and completion runs once. Does not run the save check (canSaveToURL of the
    // layer above).
    virtual void saveToURL(const QUrl& url, const QString& type, SaveOperation operation, CompletionHandler completion);
    // Has writeToURL write a fresh item beside the target, keeps a version for Save and AutosaveInPlace, then puts
    // the new item in place atomically. On failure the target is untouched and the fresh item removed.
    virtual bool writeSafelyToURL(const QUrl& url, const QString& type, SaveOperation operation,
                                  Error* error = nullptr);
    // Base: fileWrapperOfType written to url.
    virtual bool writeToURL(const QUrl& url, const QString& type, SaveOperation operation,
                            const QUrl& originalContentsURL, Error* error = nullptr);
    // Base: dataOfType as a regular file.
    virtual std::shared_ptr<FileWrapper> fileWrapperOfType(const QString& type, Error* error = nullptr);
    // Base: fails; a subclass writing flat files overrides it.
    virtual QByteArray dataOfType(const QString& type, Error* error = nullptr);
    // Saving thread: lets the main thread run on while the write finishes. Idempotent; a no-op elsewhere.
    void unblockUserInteraction();
    virtual bool checkAutosavingSafety(Error* error = nullptr);
    // The operation of the save running now, if any.
    bool isSaving() const { return m_saving; }

    // --- Autosave ---
    // Autosaves now when something is unautosaved: in place when titled and autosaving in place, else elsewhere.
    virtual void autosaveWithImplicitCancellability(bool cancellable, CompletionHandler completion);
    // True only while an implicitly cancellable autosave runs.
    bool autosavingIsImplicitlyCancellable() const { return m_autosaveCancellable; }
    // An autosave is scheduled and has not yet run.
    bool hasScheduledAutosave() const { return m_autosaveScheduled; }
    // Drops a scheduled, not yet running, implicitly cancellable autosave (user input arrived).
    void cancelScheduledAutosave();

    // --- Revert and versions ---
    // Reads the file again; success clears the change count and every undo action.
    virtual bool revertToContentsOfURL(const QUrl& url, const QString& type, Error* error = nullptr);
    // The kept earlier contents of the document's file, oldest first.
    QList<QUrl> versionURLs() const;

    // --- Serialised work ---
    // Activities run one at a time in order; block gets done() to call when it ends. With wait, a call during
    // another activity turns a nested loop until that one ends and then runs the block.
    void performActivityWithSynchronousWaiting(bool wait, FileAccess block);
    // File accesses (saves, autosaves, reverts) run one at a time in order.
    void performAsynchronousFileAccess(FileAccess block);

    // --- Closing ---
    // Whether the document may close now; asks the user when needed. completion runs once per call; a request
    // made while another waits for the user joins it instead of asking again.
    virtual void canCloseDocument(std::function<void(bool shouldClose)> completion);
    // Closes the window controllers and removes the document from the document controller.
    virtual void close();
    bool isClosed() const { return m_closed; }

    // --- Duplicate ---
    // An untitled copy named "<name> copy", added to the document controller with its windows shown.
    virtual std::shared_ptr<Document> duplicateAndReturnError(Error* error = nullptr);

    // --- Windows ---
    virtual void makeWindowControllers() {}
    virtual void addWindowController(WindowController* controller);
    virtual void removeWindowController(WindowController* controller);
    QList<WindowController*> windowControllers() const;
    void showWindows();
    // The frontmost window of the document's controllers, or none.
    Window* windowForSheet() const;
    // Each controller takes its title from the display name (DocumentWindowController).
    void synchronizeWindowTitlesWithDocumentName();
    // Reopening at launch: the window with that restoration identifier (the controllers are made when there are
    // none). Base: the first window whose restoration identifier matches, else the first window; none gives a
    // user-cancelled error. completion runs once.
    virtual void
    restoreDocumentWindowWithIdentifier(const QString& identifier, const QVariantMap& state,
                                        std::function<void(Window* window, const Error& error)> completion);
    // The windows reopened with the document at the next launch (their restoration identifiers are kept). Base: the
    // loaded windows of the window controllers.
    virtual QList<Window*> restorableWindows() const;

    // --- Save panels ---
    // Runs the save panel for the operation as a sheet on windowForSheet (else application-modal) after
    // prepareSavePanel; on confirmation saves to the chosen place. didSave runs once (false on cancel).
    virtual void runModalSavePanel(SaveOperation operation,
                                   std::function<void(Document& document, bool didSave)> didSave);
    virtual bool prepareSavePanel(SavePanel& panel);
    virtual bool shouldRunSavePanelWithAccessoryView() const { return true; }
    virtual QString fileTypeFromLastRunSavePanel() const { return m_lastSavePanelType; }
    // Editor types, plus the export-only ones (writable but not editable) for SaveTo.
    virtual QStringList writableTypesForSaveOperation(SaveOperation operation) const;
    virtual QString fileNameExtensionForType(const QString& type, SaveOperation operation) const;

    // --- Errors ---
    // As a sheet on windowForSheet when there is one, else modally; user-cancelled errors show nothing.
    void presentError(const Error& error, std::function<void(bool recovered)> completion);
    using Responder::presentError;

    // Test and debugging aid.
    QString responderName() const override;
    static void resetUntitledNumbersForTesting();

protected:
    // revertDocumentToSaved: asks first, then reverts; reverted(true) runs after a revert that succeeded,
    // reverted(false) after a cancel or a failure (presented).
    void revertDocumentToSavedWithCompletion(std::function<void(bool reverted)> reverted);
    // What validates saveDocument: here.
    bool canSaveDocumentNow() const { return !isInViewingMode(); }
    // The effects of a finished write: D3's bookkeeping per operation.
    virtual void didWrite(const QUrl& url, const QString& type, SaveOperation operation);
    // The save actions' shared path: a titled Save, else the panel.
    void saveDocumentWithDelegate(std::function<void(Document& document, bool didSave)> didSave);
    void setLastSavePanelType(const QString& type) { m_lastSavePanelType = type; }

private:
    friend class DocumentController; // gives documents made off the main thread their undo manager
    struct PendingActivity {
        bool isFileAccess;
        FileAccess block;
    };
    void registerActions();
    void noteEditedStateMaybeChanged(bool wasEdited);
    void tellWindowControllersEdited();
    void scheduleAutosaving();
    void runScheduledAutosave();
    void startNextActivity();
    void startNextFileAccess();
    void finishClose(bool shouldClose);
    void runSaveSequence(const QUrl& url, const QString& type, SaveOperation operation, CompletionHandler completion,
                         std::function<void()> done);
    QUrl autosaveElsewhereURL(const QString& type, Error* error);
    void observeUndoManager();
    void watchUndoManager() const;

    QUrl m_fileURL;
    QString m_fileType;
    QDateTime m_fileModificationDate;
    QString m_displayName;
    const QString m_scriptIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    mutable QString m_untitledName;
    QString m_className;
    QUrl m_autosavedContentsFileURL;
    mutable std::shared_ptr<UndoManager> m_undoManager;
    bool m_wantsUndoManager = true;

    int m_changeCount = 0;
    bool m_savedStateUnreachable = false;
    bool m_readOtherContents = false;
    bool m_unautosaved = false;
    bool m_viewingMode = false;

    bool m_saving = false;
    std::atomic<void*> m_park{nullptr};
    bool m_autosaveScheduled = false;
    bool m_autosaveCancellable = false;
    QDateTime m_lastAutosaveVersion;

    bool m_activityRunning = false;
    std::deque<FileAccess> m_activities;
    bool m_fileAccessRunning = false;
    std::deque<FileAccess> m_fileAccesses;

    bool m_closePending = false;
    QList<std::function<void(bool)>> m_closeCompletions;
    bool m_closed = false;

    QList<QPointer<WindowController>> m_windowControllers;
    // The undo manager's notices: a closed step, an undo, a redo each become a change.
    mutable std::vector<ObserverToken> m_undoObservers;
    QString m_lastSavePanelType;
    std::optional<PrintInfo> m_printInfo;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kit

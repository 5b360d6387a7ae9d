#pragma once

#include "App/Documents/TLOutlineDocument.h"
#include "App/Documents/TLSavePanelAccessoryView.h"
#include "Frameworks/LinkBack/LinkBack.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLItemLocation.h"
#include "Frameworks/VeskCollaboration/CollaborationDelegate.h"
#include "Frameworks/VeskFoundation/VFAddScriptCommandContainer.h"
#include "Frameworks/VeskJS/ConsoleWindowController.h"
#include "Frameworks/VeskJS/VJSSecurityScopedBookmarkProvider.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;
class TLEditorState;
class TLPageAdornment;
class TLPrintingOutlineView;
class TLTextStorage;
class Collaboration;
class TLCollaborationItemMap;
class TLColumn;
class TLItem;
class TLOutline;
class TLWindowController;
class VJSContext;
class VJSEnvironment;

// Recovers from the missing-templates-folder error: option 0 ("Connect Folder…") opens the connected-folders window
// proposing the templates use, later on the main thread; the save itself is not resumed. Answers true for every option.
struct MissingTemplateFolderErrorRecoveryAttempter {
    static bool attemptRecoveryFromError(const kit::Error& error, int optionIndex);
};
namespace kit {
class Button;
class DocumentController;
class FileWrapper;
class MenuItem;
class PopUpButton;
class PrintOperation;
class ScriptCommand;
class SavePanel;
class TextAttachment;
class ToolbarItem;
} // namespace kit

// Posted (object: the document) in saveToURL once the save check passed and the windows' state was taken, before
// the write starts; window controllers write their view state into their editor states on it.
inline const QString TLDocumentWillSaveNotification = QStringLiteral("TLDocumentWillSaveNotification");
// Posted (object: the document, no user info) when setFileURL changes the file's path.
inline const QString TLDocumentNameDidChangeNotification = QStringLiteral("TLDocumentNameDidChangeNotification");

// The application's document: one outline file (or untitled outline) read and written through its TLBook, with the
// windows' editor states and a preview picture stored by each save, the type rules of the save operations, the
// script save's type, autosave in place with versions, the password prompt of encrypted files, the encryption
// panel and the format-upgrade question.
//
// Ownership: the document owns its book (until close) and the window controllers makeWindowControllers made (each
// deleted once it has left the document); the book's outline is replaced by each read. Main thread only, except the
// writing steps (writeSafelyToURL, writeToURL, withFileWrapperForURL and the preview step), which run on the saving
// thread while the main thread waits, and the password prompt, which hops to the main thread itself.
class TLDocument : public TLOutlineDocument,
                   public TLBookEncryptionDelegate,
                   public ConsoleDocument,
                   public TLSavePanelAccessoryViewDelegate,
                   public CollaborationDelegate,
                   public LinkBackDelegate,
                   public VJSSecurityScopedBookmarkProvider,
                   public VFAddScriptCommandContainer,
                   public VSScriptTextOwner,
                   public VSTextStorageDelegate {
public:
    TLDocument();
    ~TLDocument() override;

    // Makes TLDocument the controller's "TLDocument" class.
    static void registerDocumentClass(kit::DocumentController& controller);

    // --- Class operations ---
    static std::shared_ptr<TLDocument> documentWithBook(const TLBook* book);
    static std::shared_ptr<TLDocument> documentWithOutline(const TLOutline* outline);
    // The main window's document when it holds the row (or for an empty identifier), else the first open document
    // that holds it; null when none does.
    static std::shared_ptr<TLDocument> documentContainingIdentifier(const QString& identifier);
    static bool isTemplateExtention(const QString& extension);
    static bool promptOnFileFormatUpgrade();
    static void setPromptOnFileFormatUpgrade(bool prompt);
    // The type of the last export ("TLLastExportedType"); empty when none was recorded.
    static QString lastExportedType();
    static void setLastExportedType(const QString& type);
    // The folder of the last document that ran a normal save panel ("TLSaveDirectory"); by default the user's
    // documents folder, made when missing, else the home folder's "Documents".
    static QString defaultSaveDirectory();
    static void setDefaultSaveDirectory(const QString& path);
    // The error a template save raises when no connected folder serves templates; its first recovery option opens
    // the connected-folders window. Made anew on each call.
    static kit::Error missingTemplateFolderError();
    // File > Save as Template…: a Save As that goes to the predetermined save location sheet, which offers the
    // connected templates folders (without one it shows the error above and writes nothing).
    void saveDocumentAsTemplate(QObject* sender);
    // Saves a copy into the personal clippings folder through the same sheet; didSave hears the outcome once.
    void saveDocumentAsClippingFileWithDelegate(std::function<void(kit::Document& document, bool didSave)> didSave);

    // --- Predetermined save location sheet ---
    // A name field, a pop-up of the folders a template (or clipping) may go to, Save, Cancel and, while closing,
    // a button that closes without saving. Built by the scene PredeterminedSaveLocationSceneName.
    static inline const QString PredeterminedSaveLocationSceneName =
        QStringLiteral("PredeterminedSaveLocationSavePanel");
    static void registerPredeterminedSaveLocationScene();
    // The connected templates folders in the registry's order, each followed by its subfolders (indentation 1).
    static QList<kit::MenuItem*> templateFolderMenuItems();
    bool updatePredeterminedSaveLocationPopUpAndReturnError(kit::Error* error = nullptr);
    void predeterminedSaveLocationSave(QObject* sender);
    void cancelPredeterminedSaveLocationSave(QObject* sender);
    void abortPredeterminedSaveLocationSave(QObject* sender);
    void _clearPredeterminedSaveLocationWindow();
    kit::Window* predeterminedSaveLocationWindow() const;
    QLineEdit* predeterminedSaveLocationSaveName() const;
    kit::PopUpButton* predeterminedSaveLocationPopUp() const;
    kit::Button* predeterminedAbortButton() const;
    // The scene's builder fills these (the window is the document's until the sheet ends).
    void setPredeterminedSaveLocationOutlets(kit::Window* window, QLineEdit* name, kit::PopUpButton* popUp,
                                             kit::Button* abortButton);

    // --- Making ---
    bool initWithType(const QString& type, kit::Error* error = nullptr) override;
    bool initWithContentsOfURL(const QUrl& url, const QString& type, kit::Error* error = nullptr) override;
    bool initForURL(const QUrl& url, const QUrl& contentsURL, const QString& type,
                    kit::Error* error = nullptr) override;
    // A document opened only to picture it: no user interaction.
    bool initWithContentsOfURLForPreviewGeneration(const QUrl& url, const QString& type, bool forPreviewGeneration,
                                                   kit::Error* error = nullptr);
    bool isUserInteractionAllowed() const { return !m_forPreviewGeneration; }

    // --- Reading ---
    bool readFromURL(const QUrl& url, const QString& type, kit::Error* error = nullptr) override;

    // --- Saving ---
    void saveToURL(const QUrl& url, const QString& type, kit::SaveOperation operation,
                   CompletionHandler completion) override;
    bool writeSafelyToURL(const QUrl& url, const QString& type, kit::SaveOperation operation,
                          kit::Error* error = nullptr) override;
    bool writeToURL(const QUrl& url, const QString& type, kit::SaveOperation operation, const QUrl& originalContentsURL,
                    kit::Error* error = nullptr) override;
    using FileWrapperPerform =
        std::function<bool(const std::shared_ptr<kit::FileWrapper>& wrapper,
                           const QList<std::shared_ptr<TLEditorState>>& editorStates, kit::Error* error)>;
    bool withFileWrapperForURL(const QUrl& url, const QString& type, kit::SaveOperation saveType, kit::Error* error,
                               const FileWrapperPerform& perform);
    // The document in the type, as an export would write it; nothing is written. Null on failure.
    std::shared_ptr<kit::FileWrapper> scriptingFileWrapperOfType(const QString& type, kit::Error* error = nullptr);
    // A script's save: "File" (a URL; none saves in place) and "FileType" (a type identifier). Answers no value;
    // a failed save sets the command's script error and is given in *error.
    QVariant handleSaveScriptCommand(kit::ScriptCommand& command, kit::Error* error = nullptr);

    void _updateSavingEditorStates();
    void _updateSavingPreviewImage();
    // The picture's rectangle for an outline view's bounds and its scroll view's side insets: at most 768 wide,
    // 1.3 times as high (rounded up).
    static QRectF previewRectForBounds(const QRectF& bounds, double leftInset = 0, double rightInset = 0);

    bool autosavesInPlace() const override { return true; }
    // Versions are copies kept in the clear: an encrypted document keeps none.
    bool preservesVersions() const override { return !isEncrypted(); }
    bool canAsynchronouslyWriteToURL(const QUrl&, const QString&, kit::SaveOperation) const override { return true; }

    // --- Types ---
    QStringList readableTypes() const override;
    QStringList writableTypes() const override;
    // The same for a document class, without a document: the platform's types of the class and the book's.
    static QStringList classReadableTypes(const QString& className);
    static QStringList classWritableTypes(const QString& className);

    // --- Scripting (App/AppleScript/TLDocument-Scriptability.cpp) ---
    // Front-window state answers none, NO or 'Vnd2' without a window, and its setters then do nothing.
    TLEditorState* _scriptEditorState() const;
    bool childrenAreSections() const { return true; }
    bool hasChildren() const;
    // Missing value clears a colour; a value that is no colour raises kit::InvalidArgumentException.
    void setScriptBackgroundColor(const kit::ScriptValue& value);
    void setScriptAlternateColor(const kit::ScriptValue& value);
    void setScriptHorizontalGridColor(const kit::ScriptValue& value);
    void setScriptVerticalGridColor(const kit::ScriptValue& value);
    void setScriptColor(void (TLOutline::*setter)(const QColor&), const kit::ScriptValue& value,
                        const char* reasonFormat, const char* actionName);
    bool isStatusVisible() const;
    void setIsStatusVisible(bool visible);
    quint32 notesDisplayedInline() const; // 'Vnd1' inline, 'Vnd2' in the note pane
    void setNotesDisplayedInline(quint32 code);
    bool foldedEditingEnabled() const;
    void setFoldedEditingEnabled(bool enabled);
    bool storeCompressed() const;
    void setStoreCompressed(bool value);
    void setScriptTitleTextStorage(const kit::ScriptValue& value); // always error 4
    bool canUndo() const;
    bool canRedo() const;
    bool scriptIsUndoEnabled() const;
    void setScriptIsUndoEnabled(bool enabled);
    bool scriptIsVisible() const;
    bool scriptIsEditable() const;
    bool scriptShouldWriteAsWrapper() const;
    void setScriptShouldWriteAsWrapper(bool value);
    bool deprecatedAutomaticLevelStyles() const { return false; }
    void setDeprecatedAutomaticLevelStyles(bool value); // YES: error 4
    kit::ScriptValue handleUndoCommand(kit::ScriptCommand& command);
    kit::ScriptValue handleRedoCommand(kit::ScriptCommand& command);
    kit::ScriptValue handleUnhoistScriptCommand(kit::ScriptCommand& command);
    // Saves a copy to "To" in "As" (or the type of its extension); answers later.
    kit::ScriptValue handleExportScriptCommand(kit::ScriptCommand& command);
    // The title as rich text (null without an outline); text sets it in the current title's first attributes,
    // missing value empties it, anything else is error 6.
    std::shared_ptr<VSScriptText> scriptTitle();
    void setScriptTitle(const kit::ScriptValue& value);
    // VSScriptTextOwner: the title's text storage, of the row text's class.
    std::shared_ptr<VSStyledTextStorage> newTextStorageForScriptText(const VSScriptText& text,
                                                                     const QByteArray& xmlPasteboardData) const override;
    std::shared_ptr<VSStyledTextStorage> lendScriptTextStorage(const QString& key) override;
    void textStorageDidProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                      int changeInLength) override;
    bool scriptSortingPostponed() const;
    void setScriptSortingPostponed(bool postponed);
    // The status column's sort order code.
    quint32 scriptStatusSortOrder() const;
    void setScriptStatusSortOrder(quint32 code);
    bool scriptSaveIdentifierEnabled() const;
    void setScriptSaveIdentifierEnabled(bool enabled);
    // Missing value when no save recorded one.
    kit::ScriptValue scriptSaveIdentifier() const;
    // The place of the row at that index of "descendents" (the root row's answer).
    std::optional<TLItemLocation> convertDescendentIndexToItemLocation(int index) const;
    // Named styles: index -1 appends. Each names its undo action.
    void insertInNamedStyles(const kit::ScriptObject& value, int index);
    void replaceInNamedStyles(const kit::ScriptObject& value, int index);
    void removeFromNamedStylesAtIndex(int index);
    // The front window's focused rows, top rows only, in outline order.
    QList<TLItem*> scriptFocusedItems() const;
    // The front window's selected rows, in view order.
    QList<TLItem*> scriptSelectedRows() const;
    // Selects exactly the rows among the objects (others are ignored).
    void setScriptSelectedRows(const QList<kit::ScriptObject>& objects);
    QList<TLColumn*> scriptSelectedColumns() const;
    // "scriptSelectedRows" and "scriptSelectedColumns" only; another key raises kit::InvalidArgumentException.
    void addObjects(const QList<kit::ScriptObject>& objects, const QString& key, kit::ScriptCommand* command) override;
    void removeObjects(const QList<kit::ScriptObject>& objects, const QString& key) override;
    // The first object's kind decides: rows, columns, or a cell opened for editing; others raise.
    void selectObjects(const QList<kit::ScriptObject>& objects, bool extending);
    // select: rows or columns (ExtendSelection keeps the current ones); mixed kinds are error 6.
    kit::ScriptValue handleSelectScriptCommand(kit::ScriptCommand& command);
    // Rows inserted into the document go to its root row (key and index stay); always true.
    bool getAlternateInsertionContainer(kit::ScriptObject* container, QString* key, int* index) const;
    QString noteColumnId() const;
    QString topicColumnId() const;
    QStringList writableTypesForSaveOperation(kit::SaveOperation operation) const override;
    QStringList _writableTypesForSavePanelForSaveOperation(kit::SaveOperation operation) const;

    // --- Save panels ---
    // Every Save, Save As and Export: keeps the default save folder, then runs the kit's panel with the file-format
    // accessory. The two panel flags are reset when the kit's call returns or throws.
    void runModalSavePanel(kit::SaveOperation operation,
                           std::function<void(kit::Document& document, bool didSave)> didSave) override;
    // Installs the accessory with the preselected type; a document without a file starts in the default save folder.
    bool prepareSavePanel(kit::SavePanel& panel) override;
    bool shouldRunSavePanelWithAccessoryView() const override { return false; }
    QString fileTypeFromLastRunSavePanel() const override { return m_fileTypeFromLastRunSavePanel; }
    // Records the type and makes it the panel's content type (through fallbacks for types the registry lacks).
    void _setFileTypeFromLastRunSavePanel(const QString& type, kit::SavePanel* panel);
    // The first preferred extension of the types; plug-in types ask their XSL plug-in.
    static QString _fileExtensionForUTIs(const QStringList& types, bool checkPlugins);
    std::optional<QString> savePanelAccessoryViewDisplayNameForFileType(TLSavePanelAccessoryView& accessory,
                                                                        const QString& type) override;
    void savePanelAccessoryViewDidChangeFromFileType(TLSavePanelAccessoryView& accessory, const QString& oldType,
                                                     const QString& newType) override;

    // --- Edited state ---
    bool isDocumentEdited() const override;
    bool hasUnautosavedChanges() const override;
    bool _hasMetadataChanges() const;
    bool isDocumentEditedOrHasPendingEdits() const;
    bool isInViewingMode() const override;
    bool checkAutosavingSafety(kit::Error* error = nullptr) override;
    void updateChangeCount(int changeType) override;

    // --- File, type and name ---
    void setFileType(const QString& type) override;
    void setFileURL(const QUrl& url) override;
    void becomeUntitledWithType(const QString& type) override;
    bool shouldSaveAsTemplate() const { return m_shouldSaveAsTemplate || m_savingAsTemplate; }
    void setShouldSaveAsTemplate(bool value) { m_shouldSaveAsTemplate = value; }
    QString displayNameSansFilenameExtension() const;
    QString filenameToOpen() const;
    QVariantMap debugDictionary() const;

    // --- Windows ---
    // One window per imported editor state (one new state when none was imported); the list is emptied.
    void makeWindowControllers() override;
    // The document's window controllers of class TLWindowController, front to back.
    QList<TLWindowController*> tlWindowControllers() const;
    // The front one; null when none.
    TLWindowController* windowController() const;
    void addWindowController(kit::WindowController* controller) override;
    void removeWindowController(kit::WindowController* controller) override;
    // The Qt parent of the window controllers this document owns: one parented to it goes once it has left.
    QObject* windowControllerOwner();
    // Shows the front window and hands it the link's "focus" and "row" queries.
    bool openDocumentURL(const QUrl& url, kit::Error* error = nullptr);
    void restoreDocumentWindowWithIdentifier(
        const QString& identifier, const QVariantMap& state,
        std::function<void(kit::Window* window, const kit::Error& error)> completion) override;
    QList<kit::Window*> restorableWindows() const override;
    bool validateUserInterfaceItem(kit::UserInterfaceItem& item) override;
    // A copy in an older native format becomes a copy in the native format.
    std::shared_ptr<kit::Document> duplicateAndReturnError(kit::Error* error = nullptr) override;
    void showScriptConsole(QObject* sender = nullptr);
    TLWindowController* consoleToolbarHelperDelegate() const { return windowController(); }
    // This document is the one audio is being recorded into.
    bool isRecordingDocument() const;
    // Toolbar items of the document's commands (recording, theme) follow its state.
    bool validateToolbarItem(kit::ToolbarItem& item) override;

    // --- Audio recording (App/Documents/TLDocumentRecording.cpp) ---
    // Stops this document's recording, or starts one in it.
    void startStopAudioRecording(QObject* sender = nullptr);
    void toggleRecordingPaused(QObject* sender = nullptr);
    void stopRecording(QObject* sender = nullptr);
    bool isRecordingPaused() const { return m_recordingPaused; }
    // "End Recording" with the stop image while recording, else "Start Recording" with the microphone; the label
    // and image change only when the label does.
    static void setUpRecordingToolbarItem(kit::ToolbarItem* item, bool isRecording);
    // From the document controller, as the audio controller reports.
    void didBeginRecording();
    void beginRecordingFailedWithError(const kit::Error& error);
    void recordingDidStopWithReason(int reason, const kit::Error& error);
    // Puts the audio into the front window's outline as an attachment, then autosaves; completion(inserted and
    // saved).
    void saveAudioFileWrapper(std::shared_ptr<kit::FileWrapper> fileWrapper, const QString& attachmentName,
                              std::function<void(bool success)> completion);
    // Apply Theme aimed at the document goes to its front window, which shows the theme picker.
    void chooseTemplateThemeForDocument(QObject* sender = nullptr);

    // --- ConsoleDocument ---
    ConsoleWindowController* consoleWindowController() const override { return m_consoleWindowController.get(); }
    void setConsoleWindowController(std::unique_ptr<ConsoleWindowController> console) override;
    QString consoleDisplayName() const override { return displayName(); }

    // --- Revert and close ---
    // The windows keep their places: the old ones stay (transparent) until new ones, made from the editor states
    // read, stand in for them on the next turn of the main queue.
    bool revertToContentsOfURL(const QUrl& url, const QString& type, kit::Error* error = nullptr) override;
    void _finishRevertingForClosing(bool closing, const QList<QPointer<kit::Window>>& previousWindows);
    void revertDocumentToSaved(QObject* sender = nullptr);
    // closing() holds from the request until its answer; a request made while one is pending gets that one's
    // answer too, each exactly once.
    void canCloseDocument(std::function<void(bool shouldClose)> completion) override;
    // Ends what the document has open (undo, links to other applications), closes it and drops the book.
    void close() override;
    // The answer of the pending close requests (the review of open links gives it).
    void answerCloseRequests(bool shouldClose);

    // --- LinkBack links (attachments being edited in the programs that made them) ---
    // Each open link is stored under its item key with the text storage holding its attachment; a storage is
    // observed for modifications exactly while some link's key names it.
    bool supportsLinkBack() const { return true; }
    int numberOfOpenLinkBacks() const override { return int(m_linkBacksByItemKey.size()); }
    // An open link for the attachment is revealed and answered; otherwise one is opened (null when none can be).
    std::shared_ptr<LinkBack> openLinkBackForAttachment(const kit::TextAttachment& attachment,
                                                        const std::shared_ptr<TLTextStorage>& storage);
    std::shared_ptr<LinkBack> linkBackForAttachment(const kit::TextAttachment& attachment) const;
    static kit::TextAttachment attachmentForLinkBack(const LinkBack& link);
    void revealLinkBack(LinkBack& link);
    void revealAllOpenLinkBackAttachments();
    void closeLinkBackForAttachment(const kit::TextAttachment& attachment);
    void closeAllLinkBackAttachments();
    void closeLinkBacksForTextStorages(const QList<const TLTextStorage*>& storages);
    void linkBackDidClose(LinkBack& link) override;
    void linkBackServerDidSendEdit(LinkBack& link) override;
    // Asks (as a sheet) whether to close, keep or reveal the open links; answers a pending close request.
    void reviewOpenLinkBackAttachments() override;
    // The item keys of the open links, in the order they opened; the storage stored under a key.
    QStringList linkBackItemKeys() const;
    std::shared_ptr<TLTextStorage> textStorageForLinkBackItemKey(const QString& key) const;
    // A linked file reachable by scripts; empty when the bookmark cache has no usable one.
    QUrl provideSecurityScopedURLForFileURL(const QUrl& fileURL) const override;

    // --- Model ---
    TLBook* book() const { return m_book.get(); }
    TLOutline* outline() const;
    TLItem* rootItem() const;
    // The book's outline's script environment; null without a book.
    VJSEnvironment* scriptingEnvironment() const;
    // The outline's environment when one was made; never makes one.
    VJSEnvironment* scriptingEnvironmentIfConfigured() const;
    // The context of scriptingEnvironment(); null without one.
    VJSContext* consoleScriptingContext() const;
    const QList<std::shared_ptr<TLEditorState>>& importedEditorStates() const { return m_importedEditorStates; }
    void setImportedEditorStates(const QList<std::shared_ptr<TLEditorState>>& states) {
        m_importedEditorStates = states;
    }

    // --- Encryption ---
    bool supportsEncryption() const override;
    VFDocumentEncryptionSettings::Ptr encryptionSettings() const override;
    void setEncryptionSettings(const VFDocumentEncryptionSettings::Ptr& settings) override;
    void showEncryptionPanelAllowingEdits(bool allowEdits, std::function<void()> completion) override;

    // --- Questions of reading (any thread) ---
    std::optional<QString> promptForPasswordWithCount(int count, const QString& hint, kit::Error* error) override;
    void performKeyDerivation(const std::function<void()>& work) override;
    bool performUpgradeToType(const QString& type, bool* openReadOnly, kit::Error* error) override;
    bool performUpgradeTo(const QString& newPath, const QString& fileType, const QString& backupPath,
                          const QString& currentPath, const QString& displayName, const QString& containingDirectory,
                          bool* openReadOnly, kit::Error* error);
    bool shouldLoadFileWrittenByNewerVersion(const QString& fileName, const QString& fileVersion,
                                             const QString& appVersion) override;
    static bool shouldLoadFile(const QString& fileName, const QString& fileVersion, const QString& appVersion);
    // The paths of an upgrade of the file at path to type.
    struct UpgradePaths {
        QString newPath;
        QString containingDirectory;
        QString backupName; // without extension
        QString backupPath;
    };
    static UpgradePaths upgradePathsForPath(const QString& path, const QString& type);

    // --- Printing (App/Interface/Printing/TLDocumentPrinting.cpp) ---
    // Fills the transient column entries and the column-title default before a printing view is made.
    void writePrintInfo(kit::PrintInfo& printInfo) const;
    // Copies the column entries onto the columns (not while reading, never for a read-only outline), drops them,
    // stores the element in the outline (a changed element is a change of the document) and keeps the print info.
    void setPrintInfo(const std::optional<kit::PrintInfo>& printInfo) override;
    void runPageLayout(QObject* sender = nullptr);
    // A printing view of the front window's outline in paperView, owned by the caller; null without a window.
    // Without a print info a prepared copy of the document's is used. pageSize gets the printable size.
    std::unique_ptr<TLPrintingOutlineView> newPrintingOutlineViewWithPaperView(
        QWidget* paperView, const std::optional<kit::PrintInfo>& printInfo,
        std::shared_ptr<TLPageAdornment> pageAdornment, QSizeF* pageSize);
    void _resetVariablesForNewPrintJob();
    // The first of the rows in the window's tree order; null for none.
    TLItem* _topmostItem(const QList<TLItem*>& items) const;
    // File > Print…: the print panel (when asked) with its Content, headers-and-footers, margins and preview tabs,
    // then the job. A document without a window presents an error and prints nothing. The settings are not used.
    void printDocumentWithSettings(const QVariantMap& settings, bool showPrintPanel);
    void _printOperationDidRun(kit::PrintOperation& operation, bool success, TLPrintingOutlineView* view);
    void printDocument(QObject* sender = nullptr);
    // The widget that holds the printing view during a job (never shown); null between jobs.
    QWidget* printWindow() const { return m_printWindow.get(); }
    void setPrintWindow(std::unique_ptr<QWidget> window) { m_printWindow = std::move(window); }
    // The outline's headers and footers (a fresh, empty one when it has none).
    std::shared_ptr<TLPageAdornment> pageAdornment() const;
    void setPageAdornment(const std::shared_ptr<TLPageAdornment>& adornment);

    // --- Live collaboration (App/Documents/TLDocumentCollaboration.cpp) ---
    // The session the document takes part in, as host or client; none when it is on its own.
    const std::shared_ptr<Collaboration>& collaboration() const { return m_collaboration; }
    void setCollaboration(std::shared_ptr<Collaboration> collaboration) { m_collaboration = std::move(collaboration); }
    // The map of the outline into the session's shared state, made when edit tracking begins.
    const std::shared_ptr<TLCollaborationItemMap>& collaborationItemMap() const { return m_collaborationItemMap; }
    void setCollaborationItemMap(std::shared_ptr<TLCollaborationItemMap> map) {
        m_collaborationItemMap = std::move(map);
    }
    // This document as the session's delegate (shares the document's ownership).
    std::shared_ptr<CollaborationDelegate> collaborationDelegate();
    void receivedDocument(const QByteArray&, std::function<void()>) override {}
    void beganEditTracking(Collaboration& collaboration) override;
    CRDTRegistry* crdtRegistry(Collaboration& collaboration) override;
    void remoteEdit(Collaboration& collaboration, const EditPath& path, Changes changes) override;
    void editorVectorDidChange(Collaboration&, const QList<qint64>&) override {}
    // Ends the session, first thing of close.
    void endCollaboration();
    // The remote-edit step on the main thread (the session may have ended meanwhile).
    void applyRemoteEdit(const std::shared_ptr<Collaboration>& collaboration, const EditPath& path,
                         const Changes& changes);

    // --- TLOutlineDocument ---
    bool isOutlineEditable() const override;
    void setOutlineEditable(bool editable) override;
    void editFirstRow() override;
    void clearMetadataChanges() override;
    void prepareForScripting() override;
    int supportedFeaturesType() const override;

    // --- State the save panels, close, recording and scripting keep in the document ---
    bool savingAsTemplate() const { return m_savingAsTemplate; }
    void setSavingAsTemplate(bool value) { m_savingAsTemplate = value; }
    bool savingAsClippingFile() const { return m_savingAsClippingFile; }
    void setSavingAsClippingFile(bool value) { m_savingAsClippingFile = value; }
    bool normalSaveOperation() const { return m_normalSaveOperation; }
    void setNormalSaveOperation(bool value) { m_normalSaveOperation = value; }
    bool predeterminedSaveDidCancel() const { return m_predeterminedSaveDidCancel; }
    void setPredeterminedSaveDidCancel(bool value) { m_predeterminedSaveDidCancel = value; }
    // Hears once how the sheet's choice ended (written or not), then is dropped.
    std::function<void(bool written)> continueAfterFinishingPredeterminedSaveChoice() const {
        return m_continueAfterFinishingPredeterminedSaveChoice;
    }
    void setContinueAfterFinishingPredeterminedSaveChoice(std::function<void(bool written)> step) {
        m_continueAfterFinishingPredeterminedSaveChoice = std::move(step);
    }
    bool forPreviewGeneration() const { return m_forPreviewGeneration; }
    void setForPreviewGeneration(bool value) { m_forPreviewGeneration = value; }
    bool closing() const { return m_closing; }
    void setClosing(bool value) { m_closing = value; }
    kit::SaveOperation saveOperation() const { return m_saveOperation; }
    void setSaveOperation(kit::SaveOperation operation) { m_saveOperation = operation; }
    bool lastSaveOperationSucceeded() const { return m_lastSaveOperationSucceeded; }
    void setLastSaveOperationSucceeded(bool value) { m_lastSaveOperationSucceeded = value; }
    kit::ScriptCommand* pendingSaveScriptCommand() const { return m_pendingSaveScriptCommand; }
    void setPendingSaveScriptCommand(kit::ScriptCommand* command) { m_pendingSaveScriptCommand = command; }
    bool recordingPaused() const { return m_recordingPaused; }
    void setRecordingPaused(bool value) { m_recordingPaused = value; }

    // Test aids: what the last save took, on the main thread.
    QImage savingPreviewImageForTesting() const { return m_savingPreviewImage; }
    int savingEditorStateCountForTesting() const {
        return m_savingEditorStates ? int(m_savingEditorStates->size()) : -1;
    }

private:
    struct PendingUpgrade {
        QString newPath;
        QString fileType;
        QString backupPath;
        QString currentPath;
    };
    // What a read decided that the platform's titling after the read must not undo.
    struct ReadOutcome {
        std::optional<QString> untitledType;
        std::optional<QUrl> upgradedURL;
        QString upgradedType;
    };
    QString readingDisplayName() const;
    void decideClose();
    void runPredeterminedSaveLocationSheet(std::function<void(kit::Document& document, bool didSave)> didSave);
    void reportPredeterminedSaveChoice(bool written);
    void endPredeterminedSaveLocationSheet(int response);
    void writeToPredeterminedLocation(const QUrl& target, const QString& type, bool replacing);
    bool finishUpgrade(const PendingUpgrade& upgrade, kit::Error* error);
    void runEncryptionPasswordPrompt(const VFDocumentEncryptionSettings::Ptr& settings,
                                     std::function<void(int response)> choice);
    std::shared_ptr<TLDocument> sharedSelf();

    std::unique_ptr<TLBook> m_book;
    QList<std::shared_ptr<TLEditorState>> m_importedEditorStates;
    std::optional<QList<std::shared_ptr<TLEditorState>>> m_savingEditorStates;
    QImage m_savingPreviewImage;
    bool m_shouldSaveAsTemplate = false;
    std::unique_ptr<QWidget> m_printWindow;
    bool m_savingAsTemplate = false;
    bool m_savingAsClippingFile = false;
    bool m_normalSaveOperation = false;
    QString m_fileTypeFromLastRunSavePanel;
    std::weak_ptr<kit::SavePanel> m_savePanel; // the panel being prepared or shown
    bool m_predeterminedSaveDidCancel = false;
    bool m_predeterminedSaveDidAbort = false; // while an abort of the sheet reports back
    std::function<void(bool written)> m_continueAfterFinishingPredeterminedSaveChoice;
    std::unique_ptr<kit::Window> m_predeterminedSaveLocationWindow;
    QPointer<QLineEdit> m_predeterminedSaveLocationSaveName;
    QPointer<kit::PopUpButton> m_predeterminedSaveLocationPopUp;
    QPointer<kit::Button> m_predeterminedAbortButton;
    std::function<void()> m_predeterminedSaveActivityDone; // ends the sheet's document activity
    enum class PredeterminedSaveKind { Template, Clipping, Other };
    PredeterminedSaveKind m_predeterminedSaveKind = PredeterminedSaveKind::Other;
    bool m_forPreviewGeneration = false;
    bool m_closing = false;
    kit::SaveOperation m_saveOperation = kit::SaveOperation::Save;
    std::atomic<bool> m_lastSaveOperationSucceeded{false};
    kit::ScriptCommand* m_pendingSaveScriptCommand = nullptr;
    std::shared_ptr<TLTextStorage> m_lentTitle; // the title a script's rich text edits
    bool m_writingBackTitle = false;
    bool m_recordingPaused = false;
    std::optional<PendingUpgrade> m_pendingUpgrade;
    ReadOutcome m_readOutcome;
    QUrl m_readingURL;
    std::vector<kit::ObserverToken> m_observers;
    std::unique_ptr<ConsoleWindowController> m_consoleWindowController;
    std::shared_ptr<Collaboration> m_collaboration;
    std::shared_ptr<TLCollaborationItemMap> m_collaborationItemMap;
    // Parent of the window controllers this document made; made on the main thread with the first of them (a document
    // may be made on another thread).
    std::unique_ptr<QObject> m_windowControllerOwner;
    // Old window controllers kept (transparent) while a revert makes their successors.
    QList<QPointer<kit::WindowController>> m_revertingControllers;
    QList<std::function<void(bool)>> m_canCloseCompletions;
    // Open links in opening order, and the storages holding their attachments, by item key.
    std::vector<std::pair<QString, std::shared_ptr<LinkBack>>> m_linkBacksByItemKey;
    std::map<QString, std::shared_ptr<TLTextStorage>> m_textStoragesByLinkBackItemKey;
    std::map<const TLTextStorage*, kit::ObserverToken> m_linkBackStorageObservations;
    std::shared_ptr<class TLDocumentLinkBackOutlineWatch> m_linkBackOutlineWatch; // (shared: an incomplete type)
    bool m_linkBackSweepPending = false;
    void storeLinkBack(const QString& key, const std::shared_ptr<LinkBack>& link,
                       const std::shared_ptr<TLTextStorage>& storage);
    void releaseLinkBackStorage(const QString& key);
    void forgetLinkBackKey(const QString& key);
    void closeLinkBack(const std::shared_ptr<LinkBack>& link);
    void linkBackTextStorageWasModified(const TLTextStorage* storage);
    void sweepLinkBacksAfterOutlineChange();
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

#pragma once

#include "Frameworks/VeskAV/VAVAudioController.h"
#include "Frameworks/VeskUI/VUIConnectedFolderResourcePicker.h"
#include "Frameworks/VeskUI/VUIDocumentController.h"

#include "Platform/Kit/Appearance.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class TLDocument;
class TLOutlineDocument;

namespace kit {
class Alert;
class OpenPanel;
class Window;
} // namespace kit

class VUIConnectedFolderRegistry;
class OutlinerResourcePickerSourceProvider;
class TLDocument;
class TLGeneralPreferences;

// The application's document controller: which class and type a file gets, untitled documents from nothing, a
// file or a template, documents for scripts, the open panel while it is up, type names, the per-user folders
// (export plug-ins, clippings) and plug-in installation. Made early at launch and kept for the process.
//
// Documents are made by the factories registered for class names in the Info table ("TLDocument"). Main thread
// only.
//
// New documents start from templates: New shows the template picker (one window for the process, this controller
// its delegate and preview provider) unless the template settings say to use the default template.
class TLDocumentController : public VUIDocumentController,
                             public VUIConnectedFolderResourcePickerDelegate,
                             public VUIConnectedFolderResourcePickerPreviewProvider,
                             public VAVAudioControllerDelegate {
public:
    static inline const QString DocumentDidAddNotification = QStringLiteral("TLDocumentDidAddNotification");
    static inline const QString DocumentDidRemoveNotification = QStringLiteral("TLDocumentDidRemoveNotification");
    static inline const QString DocumentClassName = QStringLiteral("TLDocument");

    TLDocumentController();
    ~TLDocumentController() override;

    // The shared controller when it is one of these, else null.
    static TLDocumentController* sharedDocumentController();
    // The application's connected-folder registry (templates and linked documents).
    VUIConnectedFolderRegistry* folderRegistry() const;

    // --- Type tests ---
    static bool isDocumentFileType(const QString& type);
    static bool isTemplateFileType(const QString& type);
    // No type this program reads is a legacy type; tests name some to exercise the read-only path.
    static bool isLegacyFileType(const QString& type);
    static void setLegacyFileTypesForTesting(const QStringList& types);
    static bool isNotFullSupportedNativeFileType(const QString& type);
    static bool isFullSupportedNativeFileType(const QString& type);

    // --- Types ---
    QString defaultType() const override;
    QString defaultTemplateType() const;
    QString templateFileExtension() const;
    // The Info table's class, else TLDocument when a file-format plug-in reads the type, else empty.
    QString documentClassForType(const QString& type) const;
    QString displayNameForType(const QString& type) const override;
    // What the book reads, its importers' types included.
    QStringList typesForOpenPanel() const override;
    // The name of the application's built-in template set (a folder of the main bundle's resources).
    QString applicationTemplatesName() const { return QStringLiteral("Templates"); }

    // --- Documents ---
    QList<std::shared_ptr<TLOutlineDocument>> outlineDocuments() const;
    // The key window's outline document, else the main window's.
    std::shared_ptr<TLOutlineDocument> activeDocument() const;
    void addDocument(const std::shared_ptr<kit::Document>& document) override;
    void removeDocument(kit::Document* document) override;

    // --- Making documents ---
    std::shared_ptr<kit::Document> makeUntitledDocumentOfType(const QString& type,
                                                              kit::Error* error = nullptr) override;
    std::shared_ptr<kit::Document> makeUntitledDocumentOfType(const QString& type, bool useTemplate,
                                                              kit::Error* error = nullptr);
    std::shared_ptr<kit::Document> makeDocumentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                 kit::Error* error = nullptr) override;
    std::shared_ptr<kit::Document> makeDocumentForURL(const QUrl& url, const QUrl& contentsURL, const QString& type,
                                                      kit::Error* error = nullptr) override;
    std::shared_ptr<TLOutlineDocument> makeUntitledDocumentWithContentsOfURL(const QUrl& url,
                                                                             kit::Error* error = nullptr);
    std::shared_ptr<TLOutlineDocument> makeUntitledDocumentWithContentsOfURL(const QUrl& url, bool keepOriginalFileType,
                                                                             kit::Error* error = nullptr);
    std::shared_ptr<TLOutlineDocument> openUntitledDocumentWithContentsOfURL(const QUrl& url, bool display,
                                                                             kit::Error* error = nullptr);
    std::shared_ptr<kit::Document> openUntitledDocumentAndDisplay(bool display, kit::Error* error = nullptr) override;
    void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) override;
    std::shared_ptr<TLOutlineDocument> createDocumentForScriptingAndDisplay(bool display, kit::Error* error = nullptr);

    // --- Templates and themes ---
    // The theme every OPML document is read with (the template provider's); empty for none.
    QUrl defaultOPMLThemeURL() const;
    // The template new documents start from (the template provider's); empty for none.
    QUrl defaultDocumentTemplateURL() const;
    // New: the default template at once when the settings say so and one is known, else the picker (later, from
    // the main queue). The sender plays no part.
    void newDocument(QObject* sender);
    // The automation entry of New: sends this controller the same command, newDocument:, with no sender of its own.
    void newDocumentForAppIntent(QObject* sender = nullptr);
    // An untitled, editable copy of the template, added and shown; a failure is presented.
    void newDocumentFromTemplate(const QUrl& templateURL);
    // An untitled copy of the default template that stays a template (its first save offers the template format).
    void newTemplate();
    // The template's styles on the document, after a cell being edited is stored; undoable as "Theme". A failure
    // is presented and leaves the document as it was. Answers whether the theme was applied.
    bool applyTemplateForDocument(const QUrl& templateURL, TLDocument* document);
    // For the General settings pane (model: the pane) the template becomes the OPML theme of every open and later
    // OPML document; for a document it is its theme. OPML templates are ignored; OPML documents are themed without
    // undo.
    void applyTemplateForModel(const QUrl& templateURL, TLGeneralPreferences& pane);
    void applyTemplateForModel(const QUrl& templateURL, TLDocument& document);

    // --- Template picker ---
    // The menu command: shows the picker from the main queue.
    void newResourceBrowser(QObject* sender);
    // Cancels an open panel, then shows the picker (made once; later shows bring the same window to front).
    void showTemplatePicker();
    kit::Window* templatePickerWindow() const { return m_templatePicker; }
    VUIConnectedFolderResourcePickerSourceProvider& pickerSourceProvider() override;
    VUIConnectedFolderResourcePickerPreviewProvider& pickerPreviewProvider() override { return *this; }
    QString pickerTitle() const override;
    bool canChoose(VUIPickerUserSetting) const override { return true; }
    bool canPerformPickerAction(VUIPickerAction, const PickerItem&) const override { return true; }
    void choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings& settings) override;
    // Open (the file itself, for editing) or Duplicate (an untitled copy), from the main queue.
    void performPickerAction(VUIPickerAction action, const PickerItem& item) override;
    void openConnectedFolders() override;
    void dismiss() override;

    // --- Previews for the picker ---
    // The file's stored preview, else a rendering of its outline, made one at a time on the preview queue; the
    // completion comes on the main thread: the picture, the error of a file that is gone or unreadable, or the
    // fallback picture when there is neither.
    void generatePreview(const QUrl& url, const QSize& size, VUIPickerColorScheme colorScheme,
                         PreviewCompletion completion) override;
    // Off the main thread only (it waits for the main thread to render): the top-left square of the stored preview,
    // else of the outline drawn in the appearance, min(240, width) on a side. Null when the file cannot be opened.
    static QImage fullSizeDocumentPreviewForResource(const QUrl& url, kit::Appearance appearance,
                                                     bool ignoreCachedPreview);
    // The preview image saved in the document, unscaled; null for an encrypted file or none stored.
    static QImage _embeddedDocumentPreviewForResource(const QUrl& url);
    // The top-left square of an image, min(240, width) on a side.
    static QImage squarePreviewOfImage(const QImage& image);
    static constexpr int PreviewSide = 240;

    // --- Open panel ---
    void beginOpenPanel(kit::OpenPanel& panel, const QStringList& types,
                        std::function<void(int result, const QList<QUrl>& urls)> completion) override;
    // The innermost panel still running.
    kit::OpenPanel* openPanelInProgress() const { return m_openPanels.isEmpty() ? nullptr : m_openPanels.last(); }
    // When the running panel ends without a file and no document is open, an untitled document opens: on this
    // desktop there is no menu bar without a window, so a cancelled start-up panel would leave nothing to go on from.
    void openUntitledDocumentIfPanelEndsWithoutDocument(kit::OpenPanel* panel) { m_untitledUnlessOpened = panel; }
    // The template picker's window while it exists; an open panel closes it.
    void setTemplatePickerWindow(kit::Window* window) { m_templatePicker = window; }
    // Between tests: the picker window goes.
    void resetTemplatePickerForTesting();

    // --- Alerts ---
    // Unshown: "Replace" (1000) and "Cancel" (1001).
    static std::shared_ptr<kit::Alert> fileReplaceAlert(const QString& folderPath, const QString& fileName);

    // --- Folders ---
    // The user's data folder (XDG), where the platform's application support folder would be.
    static QString libraryFolder();
    static QStringList _pluginsPathRelativeToLibraryFolder();
    static QStringList _clippingsPathRelativeToLibraryFolder();
    // The application's own folder in the library folder; made when asked.
    static QString applicationFolderPath(bool create, kit::Error* error = nullptr);
    static QString pluginsFolderPath();
    QString personalClippingsFolderPath() const { return personalClippingsFolderPathCreateIfNecessary(false); }
    QString personalClippingsFolderPathCreateIfNecessary(bool create) const;

    // --- Export plug-ins ---
    // Moves the plug-in into the Plug-Ins folder, asking first when one of that name is there. completion(installed)
    // runs once, after any question was answered; every failure is presented.
    void copyXSLPluginToPluginsDirectory(const QUrl& url, std::function<void(bool installed)> completion = {});

    // --- Audio recording: one recording in the whole application, into the row being edited ---
    // The document audio is being recorded into; null while nothing records.
    std::shared_ptr<TLOutlineDocument> recordingDocument() const { return m_recordingDocument.lock(); }
    virtual bool isRecordingDeviceAvailable() const;
    // Starts recording into the document, or, while another recording runs, says so in a sheet on its window.
    void startRecordingInDocument(TLDocument* document);
    void _reallyStartRecordingInDocument(TLDocument* document);
    void toggleRecordPause();
    // Ends the running recording; `completion` runs once, after the audio was handed to its document (or the
    // recording ended without audio), at once when nothing records. A later request replaces a stored one.
    void stopRecordingWithCompletionBlock(std::function<void()> completion);
    void stopRecording() { stopRecordingWithCompletionBlock({}); }
    // <caches>/<bundle identifier>/AudioRecordings; with `create` made when missing. Failures are presented and
    // give an empty path.
    QString temporaryAudioRecordingPathCreateIfNecessary(bool create);
    QString temporaryAudioRecordingPath() { return temporaryAudioRecordingPathCreateIfNecessary(false); }
    // Made on the first recording and kept.
    VAVAudioController* audioController() const { return m_audioController.get(); }
    static QVariantMap audioExportSettings();

    // VAVAudioControllerDelegate
    void audioControllerDidBeginRecording(VAVAudioController* controller) override;
    void audioControllerDidBeginRecordingFailed(VAVAudioController* controller, const kit::Error& error) override;
    void audioControllerDidReturnToIdleState(VAVAudioController* controller, int reason,
                                             const kit::Error& error) override;
    QString audioControllerTemporaryRecordingPath(VAVAudioController* controller) override;
    QVariantMap audioControllerExportSettings(VAVAudioController* controller) override;
    void audioControllerSaveAudioFileWrapper(VAVAudioController* controller,
                                             std::shared_ptr<kit::FileWrapper> fileWrapper,
                                             const QString& attachmentName,
                                             std::function<void(bool success)> completion) override;

    // --- LinkBack review at quit ---
    QList<std::shared_ptr<TLOutlineDocument>> documentsWithOpenLinkBacks() const;
    // The document of each window, front to back, then of the application's other windows; a document with
    // several windows is listed once per window.
    QList<std::shared_ptr<kit::Document>> documentsInZOrder() const;
    bool hasOpenLinkBacks() const { return !documentsWithOpenLinkBacks().isEmpty(); }
    // Asks whether to review the documents with open links: true to go on quitting.
    bool reviewOpenLinkBacks();
    void _makeDocumentsReviewOpenLinkBacks();

private:
    std::shared_ptr<kit::Document> makeDocumentObject(const QString& type, kit::Error* error) const;
    void registerTemplateActions();

    QPointer<kit::Window> m_templatePicker;
    QList<kit::OpenPanel*> m_openPanels; // running, innermost last
    kit::OpenPanel* m_untitledUnlessOpened = nullptr;
    std::unique_ptr<VAVAudioController> m_audioController;
    std::weak_ptr<TLOutlineDocument> m_recordingDocument;
    std::function<void()> m_stopRecordingCompletionBlock;
    std::shared_ptr<kit::Alert> m_recordingAlert;
};

#pragma once

#include "Platform/Kit/ModalResponse.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit {

class Window;

// One entry of a panel's type list: its title and its filename patterns ("*.txt"); no patterns matches every file.
struct FileTypeFilter {
    QString title;
    QStringList patterns;
    bool operator==(const FileTypeFilter& other) const = default;
};

// The folder of a package type that holds the path (the path itself when it is one), following no links; empty
// when none does.
QString enclosingPackagePath(const QString& path);

// The save panel (S7): allowed content types, the current type setting the name field's extension (even while shown),
// accessory widget, folder and name; runs application-modally, as a sheet or begun on its own. OK answers 1, cancel 0.
// Package folders of known types are chosen as single files unless treatsFilePackagesAsDirectories.
//
// Ownership: make panels with savePanel()/openPanel() when they run as sheets or begun, so the run keeps them alive
// until the completion has run. The accessory widget is owned by the panel.
class SavePanel : public std::enable_shared_from_this<SavePanel> {
public:
    SavePanel();
    virtual ~SavePanel();
    SavePanel(const SavePanel&) = delete;
    SavePanel& operator=(const SavePanel&) = delete;

    static std::shared_ptr<SavePanel> savePanel() { return std::make_shared<SavePanel>(); }
    virtual bool isOpenPanel() const { return false; }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt) { m_prompt = prompt; }
    QString nameFieldLabel() const { return m_nameFieldLabel; }
    void setNameFieldLabel(const QString& label) { m_nameFieldLabel = label; }

    // --- Types ---
    // Type identifiers; empty allows every type.
    QStringList allowedContentTypes() const { return m_allowedContentTypes; }
    void setAllowedContentTypes(const QStringList& types);
    bool allowsOtherFileTypes() const { return m_allowsOtherFileTypes; }
    void setAllowsOtherFileTypes(bool allows) { m_allowsOtherFileTypes = allows; }
    // The type the name field's extension follows: the one set, else the first allowed type.
    QString currentContentType() const;
    // Replaces the name field's extension with the type's preferred one, at once (also while the panel is shown).
    void setCurrentContentType(const QString& type);
    // The list the dialog offers to filter by. Empty: one entry per allowed type (a save panel with an accessory
    // view shows only the current type's, the accessory being the format choice).
    QList<FileTypeFilter> fileTypeFilters() const { return m_filters; }
    void setFileTypeFilters(const QList<FileTypeFilter>& filters) { m_filters = filters; }

    // --- Folder and name ---
    QUrl directoryURL() const { return m_directoryURL; }
    void setDirectoryURL(const QUrl& url);
    QString nameFieldStringValue() const { return m_nameField; }
    void setNameFieldStringValue(const QString& name);
    // The chosen file: folder and name, the name carrying the current type's extension unless it already has an
    // extension of an allowed type (or any extension, when other types are allowed). Empty before OK.
    QUrl URL() const;

    // --- Behaviour ---
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }
    bool treatsFilePackagesAsDirectories() const { return m_treatsPackagesAsDirectories; }
    void setTreatsFilePackagesAsDirectories(bool treats) { m_treatsPackagesAsDirectories = treats; }
    bool showsHiddenFiles() const { return m_showsHiddenFiles; }
    void setShowsHiddenFiles(bool shows) { m_showsHiddenFiles = shows; }

    QWidget* accessoryView() const { return m_accessory.data(); }
    void setAccessoryView(QWidget* view); // takes ownership

    // --- Running ---
    int runModal();
    // As a sheet on the window (the panel's window is then the window's attached sheet), or application-modally
    // when window is null. The completion runs exactly once.
    void beginSheetModalForWindow(Window* window, std::function<void(int response)> completion);
    // Shown on its own, without blocking; the completion runs exactly once.
    void begin(std::function<void(int response)> completion);
    // Ends a running panel with Cancel; nothing when none runs.
    void cancel();
    bool isRunning() const { return m_running; }
    // The window the panel shows in as a sheet (made on first use).
    Window* window();

    // Who answers a panel (the dialog or the test responder) ends a begun or sheet run with the chosen files.
    void finish(int response, const QList<QUrl>& urls);
    // The file dialog, when one is shown: setCurrentContentType updates its name field.
    void setVisibleNameFieldSink(std::function<void(const QString& name)> sink) { m_nameSink = std::move(sink); }
    // The same for the current content type.
    void setVisibleContentTypeSink(std::function<void(const QString& type)> sink) { m_typeSink = std::move(sink); }

protected:
    QList<QUrl> m_urls; // the chosen files, set on OK

private:
    void runEnded(int response);
    void replaceExtension();

    QString m_title;
    QString m_message;
    QString m_prompt;
    QString m_nameFieldLabel;
    QStringList m_allowedContentTypes;
    QString m_currentContentType;
    bool m_allowsOtherFileTypes = false;
    QUrl m_directoryURL;
    QString m_nameField;
    bool m_canCreateDirectories = true;
    bool m_treatsPackagesAsDirectories = false;
    bool m_showsHiddenFiles = false;
    QPointer<QWidget> m_accessory;
    QPointer<Window> m_window;
    bool m_running = false;
    bool m_asSheet = false;
    std::function<void(int)> m_completion;
    std::function<void(const QString&)> m_nameSink;
    std::function<void(const QString&)> m_typeSink;
    QList<FileTypeFilter> m_filters;
    std::shared_ptr<SavePanel> m_keepAlive; // held while begun or shown as a sheet
};

// The open panel: files and folders to choose, one or many. URLs() holds every chosen file; a file chosen inside a
// package folder stands for the package (unless treatsFilePackagesAsDirectories).
class OpenPanel : public SavePanel {
public:
    static std::shared_ptr<OpenPanel> openPanel() { return std::make_shared<OpenPanel>(); }
    bool isOpenPanel() const override { return true; }

    bool canChooseFiles() const { return m_canChooseFiles; }
    void setCanChooseFiles(bool can) { m_canChooseFiles = can; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool can) { m_canChooseDirectories = can; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

    QList<QUrl> URLs() const { return m_urls; }

private:
    bool m_canChooseFiles = true;
    bool m_canChooseDirectories = false;
    bool m_allowsMultipleSelection = false;
};

} // namespace kit

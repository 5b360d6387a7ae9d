/*
 * Holds the settings and the result of a file panel and controls its run; showing it is left to
 * the modal presenter's responder. A sheet or begun run stores its completion, shows the panel and
 * waits for finish, which records the files and reaches runEnded, directly or through the sheet's
 * own completion. There the run's state is cleared before the completion is called. A modal run
 * blocks instead, and uses finish just to record the result.
 */
#include "Platform/Kit/SavePanel.h"

#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QDir>
#include <QFileInfo>

namespace kit {

QString enclosingPackagePath(const QString& path) {
    const TypeIdentifierRegistry& registry = TypeIdentifierRegistry::shared();
    QString current = QFileInfo(path).absoluteFilePath();
    while (!current.isEmpty() && current != QStringLiteral("/")) {
        const QFileInfo info(current);
        // Climbing from the path upwards, the innermost package wins. A link to a package is
        // passed over and the climb goes on with its parent folder.
        if (info.isDir() && !info.isSymLink() &&
            registry.isPackage(registry.typeForFileURL(QUrl::fromLocalFile(current))))
            return current;
        const QString parent = info.absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    return {};
}

SavePanel::SavePanel() = default;

SavePanel::~SavePanel() {
    // The window goes first: an accessory placed inside it is deleted with it, which turns
    // m_accessory null. One with another parent is left to that parent.
    delete m_window.data();
    if (m_accessory && !m_accessory->parent())
        delete m_accessory.data();
}

void SavePanel::setAllowedContentTypes(const QStringList& types) {
    m_allowedContentTypes = types;
    replaceExtension();
}

QString SavePanel::currentContentType() const {
    if (!m_currentContentType.isEmpty())
        return m_currentContentType;
    return m_allowedContentTypes.value(0);
}

void SavePanel::setCurrentContentType(const QString& type) {
    m_currentContentType = type;
    replaceExtension();
    if (m_typeSink)
        m_typeSink(currentContentType());
}

void SavePanel::setDirectoryURL(const QUrl& url) {
    m_directoryURL = url;
}

void SavePanel::setNameFieldStringValue(const QString& name) {
    m_nameField = name;
    if (m_nameSink)
        m_nameSink(m_nameField);
}

void SavePanel::replaceExtension() {
    if (isOpenPanel() || m_nameField.isEmpty())
        return;
    const QString extension = TypeIdentifierRegistry::shared().preferredFilenameExtension(currentContentType());
    if (extension.isEmpty())
        return;
    const QFileInfo info(m_nameField);
    // Only the last suffix is replaced: with "txt" preferred, "report.tar.gz" becomes
    // "report.tar.txt", and a plain "report" becomes "report.txt".
    const QString base = info.suffix().isEmpty() ? m_nameField : info.completeBaseName();
    setNameFieldStringValue(base + QLatin1Char('.') + extension);
}

QUrl SavePanel::URL() const {
    if (isOpenPanel())
        return m_urls.value(0);
    if (m_nameField.isEmpty() || !m_directoryURL.isLocalFile())
        return m_urls.value(0);
    QString name = m_nameField;
    const QString suffix = QFileInfo(name).suffix();
    const TypeIdentifierRegistry& registry = TypeIdentifierRegistry::shared();
    bool keeps = !suffix.isEmpty() && m_allowsOtherFileTypes;
    if (!suffix.isEmpty() && !keeps) {
        keeps = m_allowedContentTypes.isEmpty();
        for (const QString& type : m_allowedContentTypes)
            keeps = keeps || !registry.typesForFilenameExtension(suffix, type).isEmpty();
    }
    // Here the extension is appended, not replaced: "plot.v2" with "png" preferred gives
    // "plot.v2.png" when no allowed type knows "v2".
    if (!keeps) {
        const QString extension = registry.preferredFilenameExtension(currentContentType());
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
    }
    return QUrl::fromLocalFile(QDir(m_directoryURL.toLocalFile()).filePath(name));
}

void SavePanel::setAccessoryView(QWidget* view) {
    if (m_accessory && m_accessory != view && !m_accessory->parent())
        delete m_accessory.data();
    m_accessory = view;
}

int SavePanel::runModal() {
    ModalPresenter& presenter = ModalPresenter::shared();
    m_running = true;
    const PanelResult result = presenter.runModal([&] { return presenter.responder().runPanel(*this); });
    // Cleared before finish, which then stores the files and returns without ending a run.
    m_running = false;
    m_completion = nullptr;
    finish(result.response, result.urls); // stores the files; no run is pending, so nothing else happens
    return result.response;
}

void SavePanel::beginSheetModalForWindow(Window* window, std::function<void(int response)> completion) {
    if (!window) {
        const int response = runModal();
        if (completion)
            completion(response);
        return;
    }
    std::shared_ptr<SavePanel> self = retainedOrBorrowed(this);
    m_running = true;
    m_asSheet = true;
    // Stored before the sheet is shown, so that an answer given at once already finds the run and
    // its completion.
    m_completion = std::move(completion);
    Window* sheet = this->window();
    QPointer<Window> guardedSheet(sheet);
    detail::beginSheetShowing(
        *window, *sheet, [self](int response) { self->runEnded(response); },
        [self, guardedSheet] {
            if (guardedSheet)
                ModalPresenter::shared().responder().showPanel(self, guardedSheet.data());
        });
}

void SavePanel::begin(std::function<void(int response)> completion) {
    m_keepAlive = retainedOrBorrowed(this);
    m_running = true;
    m_asSheet = false;
    m_completion = std::move(completion);
    ModalPresenter::shared().responder().showPanel(m_keepAlive, nullptr);
}

void SavePanel::cancel() {
    if (!m_running)
        return;
    ModalPresenter::shared().responder().dismissPanel(*this);
    // Does nothing more if dismissing has already ended the run. Files chosen in an earlier run
    // are kept, as Cancel does not touch m_urls.
    finish(ModalResponse::Cancel, {});
}

void SavePanel::finish(int response, const QList<QUrl>& urls) {
    // OK without files leaves the earlier choice in place but still ends the run.
    if (response == ModalResponse::OK && !urls.isEmpty()) {
        m_urls.clear();
        for (const QUrl& url : urls) {
            QUrl chosen = url;
            if (isOpenPanel() && !m_treatsPackagesAsDirectories && url.isLocalFile()) {
                const QString package = enclosingPackagePath(url.toLocalFile());
                if (!package.isEmpty())
                    chosen = QUrl::fromLocalFile(package);
            }
            // Two files inside the same package both turn into the package's URL, which is listed
            // once.
            if (!m_urls.contains(chosen))
                m_urls.append(chosen);
        }
        // URL() of a save panel is built from folder and name, so the chosen file must be split
        // back into them. The name is set directly, without calling the name sink.
        if (!isOpenPanel() && urls.first().isLocalFile()) {
            const QFileInfo info(urls.first().toLocalFile());
            m_directoryURL = QUrl::fromLocalFile(info.absolutePath());
            m_nameField = info.fileName();
        }
    }
    if (!m_running)
        return;
    if (m_asSheet && m_window)
        endSheet(*m_window, response); // runEnded through the sheet's completion
    else
        runEnded(response);
}

void SavePanel::runEnded(int response) {
    // Makes a second ending of the same run harmless, so the completion is called once.
    if (!m_running)
        return;
    m_running = false;
    m_asSheet = false;
    m_nameSink = nullptr;
    m_typeSink = nullptr;
    // Moved out first, so the completion finds the panel idle and may start a new run on it
    // without its own callback being overwritten.
    std::function<void(int)> completion = std::move(m_completion);
    m_completion = nullptr;
    std::shared_ptr<SavePanel> keepAlive = std::move(m_keepAlive); // released after the completion
    if (completion)
        completion(response);
}

Window* SavePanel::window() {
    // Made again if the earlier window was destroyed. The title is the one set at this moment.
    if (!m_window) {
        m_window = new Window();
        m_window->setTitle(m_title);
    }
    return m_window.data();
}

} // namespace kit

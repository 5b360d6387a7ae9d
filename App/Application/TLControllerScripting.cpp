/*
 * Chooses the document that scripts act on, builds the contexts and environments they run in, and
 * opens documents by path or by bundled name. Lookups go through the shared document controller
 * and are skipped while none exists. A bundled document passes from resource lookup to a writable
 * copy if it lives inside the program, and then through the same open-or-reuse path as a file on
 * disk. Results of an open arrive through a callback, which may run before the call returns.
 */
#include "App/Application/TLController.h"

#include "App/Automation/TLScriptingContext.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

std::shared_ptr<TLDocument> TLController::mainDocument() {
    if (!kit::DocumentController::exists())
        return nullptr;
    // A current document of another class fails the cast and falls through to the window search.
    if (auto current = std::dynamic_pointer_cast<TLDocument>(kit::DocumentController::shared().currentDocument()))
        return current;
    for (kit::Window* window : kit::Application::shared().orderedWindows()) {
        if (!window->canBecomeMainWindow())
            continue;
        auto* controller = qobject_cast<TLWindowController*>(window->windowController());
        if (!controller)
            continue;
        // The window's controller gives a plain pointer, so the list of open documents is searched
        // for the shared pointer that owns it. A window whose document is not in that list is
        // passed over and the next window is tried.
        for (const auto& document : kit::DocumentController::shared().documents())
            if (document.get() == controller->typedDocument())
                return std::dynamic_pointer_cast<TLDocument>(document);
    }
    return nullptr;
}

std::unique_ptr<VJSContext> TLController::makeScriptingContextForOutline(TLOutline* outline) {
    return TLScriptingContext::makeContextWithOutline(outline);
}

std::unique_ptr<VJSContext> TLController::menuControllerDocumentationContext() {
    return TLScriptingContext::makeContextWithOutline(nullptr);
}

// The local reference to the document ends on return, so the result does not keep the document
// alive.
VJSEnvironment* TLController::defaultScriptingEnvironmentForRemoteScript() const {
    const std::shared_ptr<TLDocument> document = mainDocument();
    return document ? document->scriptingEnvironment() : nullptr;
}

std::shared_ptr<VJSEnvironment> TLController::makeTemporaryEnvironmentForExternalScript(VJSEnvironment* original) {
    std::shared_ptr<TLDocument> owner;
    // A null original must skip the search: it would otherwise compare equal to the null of a
    // document that has no environment.
    if (original && kit::DocumentController::exists())
        for (const auto& document : kit::DocumentController::shared().documents()) {
            auto candidate = std::dynamic_pointer_cast<TLDocument>(document);
            // Only documents that have an environment can hold the original; others are not given one here.
            if (candidate && candidate->scriptingEnvironmentIfConfigured() == original) {
                owner = candidate;
                break;
            }
        }
    std::shared_ptr<VJSEnvironment> environment =
        TLOutline::makeScriptingEnvironmentForOutline(owner ? owner->outline() : nullptr);
    if (!environment)
        return nullptr;
    environment->setOriginalEnvironment(original);
    // The consent question names what the script runs against.
    environment->setDisplayName(owner ? owner->displayName() : QString());
    return environment;
}

// With no document controller the callback gets a null document and a null error even when load is
// true, so callers must test the document as well as the error.
void TLController::documentAtPath(
    const QString& path, bool load,
    std::function<void(const std::shared_ptr<kit::Document>& document, const kit::Error& error)> callback) {
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a file that does not exist, so such a path is kept as given
    // and a failed open can still report it.
    const QString resolved = info.exists() ? info.canonicalFilePath() : path;
    const QUrl url = QUrl::fromLocalFile(resolved);
    std::shared_ptr<kit::Document> open =
        kit::DocumentController::exists() ? kit::DocumentController::shared().documentForURL(url) : nullptr;
    if (!open && load && kit::DocumentController::exists()) {
        kit::DocumentController::shared().openDocumentWithContentsOfURL(
            url, true, [callback](const std::shared_ptr<kit::Document>& document, bool, const kit::Error& error) {
                if (callback)
                    callback(document, error);
            });
        return;
    }
    if (callback)
        callback(open, {});
}

namespace {

// A document shipped inside the program's resources cannot be opened or saved in place: it is opened from a
// writable copy, made fresh each time it is not open so the user always gets the document as shipped.
QString builtInDocumentPath(const QString& resource) {
    // A leading colon marks a path in Qt's resource system. For example, ":/docs/Intro.tloutline"
    // becomes "Intro.tloutline" in the "Built-in Documents" folder, while an ordinary path is
    // returned unchanged.
    if (!resource.startsWith(QLatin1Char(':')))
        return resource;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Built-in Documents");
    const QString copy = folder + QLatin1Char('/') + QFileInfo(resource).fileName();
    // This test must come before the removal below, or the file under an open document would be
    // replaced.
    if (kit::DocumentController::exists() &&
        kit::DocumentController::shared().documentForURL(QUrl::fromLocalFile(QFileInfo(copy).absoluteFilePath())))
        return copy;
    if (!QDir().mkpath(folder))
        return {};
    // QFile::copy() refuses to overwrite, so the earlier copy has to go first. If it cannot be
    // removed, the copy fails and the result is empty.
    QFile::remove(copy);
    if (!QFile::copy(resource, copy))
        return {};
    // Files copied out of Qt resources arrive read-only, which would prevent saving in place.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

} // namespace

// An empty name or one found under neither extension does nothing; only a failed copy or a failed
// open is presented.
void TLController::_showDocumentNamed(const QString& name) {
    const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
    if (!bundle || name.isEmpty())
        return;
    QString resource = bundle->pathForResource(name, QStringLiteral("tloutline"));
    if (resource.isEmpty())
        resource = bundle->pathForResource(name, QStringLiteral("tl3"));
    if (resource.isEmpty())
        return;
    const QString path = builtInDocumentPath(resource);
    if (path.isEmpty()) {
        kit::Application::shared().presentError(
            kit::FileSystem::makeError(kit::ErrorCode::FileWriteUnknown, name, QStringLiteral("The document could not be copied out of the program.")));
        return;
    }
    documentAtPath(path, true, [](const std::shared_ptr<kit::Document>& document, const kit::Error& error) {
        if (!document && !error.isNull())
            kit::Application::shared().presentError(error);
        // Needed for a document that was already open, since that path of documentAtPath only
        // hands it back without displaying it.
        if (document)
            document->showWindows();
    });
}

QString TLController::applicationID() {
    // Read from the bundle on the first call and kept for the rest of the run.
    static const QString signature =
        kit::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("CFBundleSignature")).toString();
    return signature;
}

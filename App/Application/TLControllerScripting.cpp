#include "App/Application/TLController.h"

#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Window.h"

#include <QFileInfo>

std::shared_ptr<TLDocument> TLController::mainDocument() {
    if (!kit::DocumentController::exists())
        return nullptr;
    if (auto current = std::dynamic_pointer_cast<TLDocument>(kit::DocumentController::shared().currentDocument()))
        return current;
    for (kit::Window* window : kit::Application::shared().orderedWindows()) {
        if (!window->canBecomeMainWindow())
            continue;
        auto* controller = qobject_cast<TLWindowController*>(window->windowController());
        if (!controller)
            continue;
        for (const auto& document : kit::DocumentController::shared().documents())
            if (document.get() == controller->typedDocument())
                return std::dynamic_pointer_cast<TLDocument>(document);
    }
    return nullptr;
}

void TLController::documentAtPath(
    const QString& path, bool load,
    std::function<void(const std::shared_ptr<kit::Document>& document, const kit::Error& error)> callback) {
    const QFileInfo info(path);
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

QString TLController::applicationID() {
    static const QString signature =
        kit::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("CFBundleSignature")).toString();
    return signature;
}

/*
 * Ties a window to a document: it shows the name and edited mark, and turns closing the last
 * window into closing the document. Two references are kept, the base class's responder link,
 * which clears itself, and a typed raw pointer that counts only while the link is set. A user's
 * close goes through shouldCloseWindow, which may put a question first; windowWillClose then
 * detaches the controller.
 */
#include "Platform/Kit/DocumentWindowController.h"

#include "Platform/Kit/Document.h"
#include "Platform/Kit/Window.h"

#include <QPointer>

namespace kit {

DocumentWindowController::DocumentWindowController(Window* window, QObject* parent)
    : WindowController(window, parent) {}

DocumentWindowController::~DocumentWindowController() {
    // When the document died first, document() is null and the stale typed pointer is not
    // followed.
    if (m_typedDocument && document() == m_typedDocument)
        m_typedDocument->removeWindowController(this);
}

Document* DocumentWindowController::typedDocument() const {
    // The responder link turns null when the document goes away; the typed pointer follows it.
    return document() ? m_typedDocument : nullptr;
}

void DocumentWindowController::setDocument(Responder* document) {
    // A responder that is not a Document leaves the typed pointer null, and the title is then left
    // alone.
    m_typedDocument = dynamic_cast<Document*>(document);
    WindowController::setDocument(document);
    if (m_typedDocument && isWindowLoaded())
        synchronizeWindowTitleWithDocumentName();
}

void DocumentWindowController::setDocumentEdited(bool edited) {
    if (isWindowLoaded())
        window()->setWindowModified(edited);
}

void DocumentWindowController::synchronizeWindowTitleWithDocumentName() {
    Document* owner = typedDocument();
    if (!owner || !isWindowLoaded())
        return;
    // Qt shows the modified mark where the title holds "[*]".
    window()->setTitle(windowTitleForDocumentDisplayName(owner->displayName()) + QStringLiteral("[*]"));
    window()->setWindowModified(owner->isDocumentEdited());
}

bool DocumentWindowController::shouldCloseWindow() {
    Document* owner = typedDocument();
    if (!owner || owner->windowControllers().size() > 1)
        return true;
    // The answer may arrive after this controller is gone, so the callback checks self before
    // using it.
    QPointer<DocumentWindowController> self(this);
    auto keep = owner->weak_from_this().lock(); // the controller may hold the document's last reference
    owner->canCloseDocument([self, keep](bool shouldClose) {
        if (!shouldClose || !self)
            return;
        if (Document* document = self->typedDocument())
            document->close();
    });
    return false; // the document closes the window when it closes
}

void DocumentWindowController::windowWillClose() {
    Document* owner = typedDocument();
    if (!owner)
        return;
    // Removing the controller may drop the last other reference to the document, which is still
    // used below.
    auto keep = owner->weak_from_this().lock();
    owner->removeWindowController(this);
    // When the document is itself closing and takes its windows down, isClosed stops a second
    // close.
    if (owner->windowControllers().isEmpty() && !owner->isClosed())
        owner->close();
}

} // namespace kit

#include "Platform/Kit/DocumentWindowController.h"

#include "Platform/Kit/Document.h"
#include "Platform/Kit/Window.h"

namespace kit {

DocumentWindowController::DocumentWindowController(Window* window, QObject* parent)
    : WindowController(window, parent) {}

DocumentWindowController::~DocumentWindowController() {
    if (m_typedDocument && document() == m_typedDocument)
        m_typedDocument->removeWindowController(this);
}

Document* DocumentWindowController::typedDocument() const {
    // The responder link turns null when the document goes away; the typed pointer follows it.
    return document() ? m_typedDocument : nullptr;
}

void DocumentWindowController::setDocument(Responder* document) {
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

} // namespace kit

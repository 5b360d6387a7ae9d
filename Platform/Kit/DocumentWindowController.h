#pragma once

#include "Platform/Kit/WindowController.h"

#include <QString>

namespace kit {

class Document;

// A window controller of a document: the document's edited state and name shown in the window.
// The document is not owned (it lists its controllers and clears itself from them when it closes).
class DocumentWindowController : public WindowController {
    Q_OBJECT
public:
    explicit DocumentWindowController(Window* window = nullptr, QObject* parent = nullptr);
    ~DocumentWindowController() override;

    // The document this controller shows, or null.
    Document* typedDocument() const;
    void setDocument(Responder* document) override;

    // Told after every change of the document's edited state, and after save and revert. Base: the window's
    // modified mark.
    virtual void setDocumentEdited(bool edited);
    // The window's title from windowTitleForDocumentDisplayName of the document's display name, and the
    // modified mark from its edited state.
    virtual void synchronizeWindowTitleWithDocumentName();
    virtual QString windowTitleForDocumentDisplayName(const QString& displayName) const { return displayName; }

    // Closing the document's last window is closing the document: it asks canCloseDocument first and closes the
    // document (and so the window) when that agrees. Other windows close at once. Subclasses call up.
    bool shouldCloseWindow() override;
    // A window closing on its own leaves its document; the last one closes the document. Subclasses call up.
    void windowWillClose() override;

private:
    Document* m_typedDocument = nullptr;
};

} // namespace kit

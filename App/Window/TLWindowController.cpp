#include "App/Window/TLWindowController.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Kit/Document.h"

TLWindowController::TLWindowController(kit::Window* window, QObject* parent)
    : kit::DocumentWindowController(window, parent)
    , m_editorState(std::make_shared<TLEditorState>()) {}

TLWindowController::~TLWindowController() = default;

void TLWindowController::setEditorState(std::shared_ptr<TLEditorState> editorState) {
    if (!editorState) {
        kit::Document* document = typedDocument();
        editorState = std::make_shared<TLEditorState>(document ? document->undoManager() : nullptr);
    }
    m_editorState = std::move(editorState);
}

TLOutlineView* TLWindowController::outlineView() const {
    return m_outlineView.data();
}

void TLWindowController::setOutlineView(TLOutlineView* outlineView) {
    m_outlineView = outlineView;
}

void TLWindowController::metadataChanged() {
    if (m_editorState->hasUnsavedMetadata())
        return;
    m_editorState->setHasUnsavedMetadata(true);
    synchronizeWindowTitleWithDocumentName();
}

void TLWindowController::clearMetadataChanges() {
    if (!m_editorState->hasUnsavedMetadata())
        return;
    m_editorState->setHasUnsavedMetadata(false);
    synchronizeWindowTitleWithDocumentName();
}

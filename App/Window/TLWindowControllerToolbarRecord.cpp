// The document-specific toolbar is kept in the editor state, so that it is saved with the document.
#include "App/Window/TLWindowController.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Platform/Kit/Toolbar.h"

void TLWindowController::recordDocumentToolbarConfiguration() {
    // A window without a configuration of its own shares the autosaved one, which is not the document's.
    if (!m_editorState || m_editorState->toolbarConfiguration().isEmpty())
        return;
    if (kit::Toolbar* bar = toolbar())
        m_editorState->setToolbarConfiguration(bar->configurationDictionary());
}

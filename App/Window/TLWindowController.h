#pragma once

#include "Platform/Kit/DocumentWindowController.h"

#include <QPointer>

#include <memory>

class TLEditorState;
class TLOutlineView;

// The window controller of a document window: the window's view state (its editor state), which the document
// snapshots before each save, and the content pane's outline view, which the document pictures for the preview.
//
// Ownership: the editor state is shared with the document while a save writes it; the outline view belongs to its
// Qt parent (the content pane) and is held weakly.
class TLWindowController : public kit::DocumentWindowController {
public:
    explicit TLWindowController(kit::Window* window = nullptr, QObject* parent = nullptr);
    ~TLWindowController() override;

    TLEditorState* editorState() const { return m_editorState.get(); }
    const std::shared_ptr<TLEditorState>& sharedEditorState() const { return m_editorState; }
    // Keeps the given state; a fresh one (with the document's undo manager, when there is a document) when null.
    void setEditorState(std::shared_ptr<TLEditorState> editorState);

    // The content pane's outline view; null until the pane has loaded one.
    TLOutlineView* outlineView() const;
    void setOutlineView(TLOutlineView* outlineView);

    // The window's metadata counts as changed until cleared; each change of the mark re-titles the window.
    void metadataChanged();
    void clearMetadataChanges();

private:
    std::shared_ptr<TLEditorState> m_editorState;
    QPointer<TLOutlineView> m_outlineView;
};

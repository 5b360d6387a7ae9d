/*
 * Ties a document to a live collaboration session: it supplies the session's delegate, builds the
 * item map that links shared data to outline items, and applies edits arriving from other
 * participants. beganEditTracking and remoteEdit move their work to the main thread and hold only
 * weak references meanwhile, so waiting work keeps neither document nor session alive. The map is
 * the shared state: until it is set, crdtRegistry answers null and remote edits are dropped.
 * applyRemoteEdit then chooses by path between the row tree, the column order, the cell open in
 * the editor and a cell that is not being edited.
 */
#include "App/Documents/TLDocument.h"

#include "App/Content/TLContentViewController.h"
#include "App/Documents/UndoRegistrationDisabled.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLCollaborationItemMap.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QTextCursor>

#include <algorithm>
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/RunLoop.h"

std::shared_ptr<CollaborationDelegate> TLDocument::collaborationDelegate() {
    std::shared_ptr<TLDocument> self = sharedSelf();
    if (!self)
        return nullptr;
    // The aliasing constructor shares ownership with the document while pointing at its delegate
    // base, so whoever holds the delegate keeps the whole document alive.
    return std::shared_ptr<CollaborationDelegate>(self, static_cast<CollaborationDelegate*>(this));
}

void TLDocument::beganEditTracking(Collaboration& collaboration) {
    std::weak_ptr<TLDocument> weak = sharedSelf();
    std::weak_ptr<Collaboration> session = collaboration.weak_from_this();
    kit::runOnMainAsync([weak, session] {
        std::shared_ptr<TLDocument> document = weak.lock();
        std::shared_ptr<Collaboration> collaboration = session.lock();
        // A step for a closed document, or for a session it no longer takes part in, is dropped.
        if (!document || document->isClosed() || !collaboration || document->collaboration() != collaboration)
            return;
        TLOutline* outline = document->outline();
        if (!outline)
            return;
        auto map = std::make_shared<TLCollaborationItemMap>(collaboration, outline);
        document->setCollaborationItemMap(map);
        // The map is set even when the document has no window; only column order tracking and
        // cursor observation are then skipped.
        if (TLWindowController* window = document->windowController()) {
            map->trackColumnOrder(window->editorState());
            window->observeCollaboration();
        }
    });
}

CRDTRegistry* TLDocument::crdtRegistry(Collaboration&) {
    const std::shared_ptr<TLCollaborationItemMap> map = m_collaborationItemMap;
    // A bare pointer without ownership: it must not be kept past the step that uses it, because
    // the document may replace or drop the map.
    return map ? &map->registry() : nullptr;
}

void TLDocument::remoteEdit(Collaboration& collaboration, const EditPath& path, Changes changes) {
    std::weak_ptr<TLDocument> weak = sharedSelf();
    std::weak_ptr<Collaboration> session = collaboration.weak_from_this();
    // Path and changes go into the closure by value, as the caller's arguments may be gone when it
    // runs. The session may have ended by then too, so applyRemoteEdit has to accept a null
    // collaboration.
    kit::runOnMainAsync([weak, session, path, changes = std::move(changes)] {
        std::shared_ptr<TLDocument> document = weak.lock();
        if (!document || document->isClosed())
            return;
        document->applyRemoteEdit(session.lock(), path, changes);
    });
}

void TLDocument::applyRemoteEdit(const std::shared_ptr<Collaboration>& collaboration, const EditPath& path,
                                 const Changes& changes) {
    // Kept for the whole step: the edit may end the session (a refused payload), which drops the map.
    const std::shared_ptr<TLCollaborationItemMap> map = m_collaborationItemMap;
    if (!map)
        return;
    // Covers every branch below until the function returns, so another participant's edit does not
    // become a step in the local user's undo.
    UndoRegistrationDisabled quiet(undoManager());
    TLWindowController* window = windowController();
    if (path == EditPath::root()) {
        // Calling changes merges the edit into the registry and returns the resulting moves. The
        // outline follows afterwards, so the rows are arranged from data that is already merged.
        const std::vector<CRDTTree::Move> moves = changes(map->registry());
        map->applyTreeMoves(moves);
        if (!collaboration)
            return;
        for (const std::shared_ptr<Participant>& participant : collaboration->participants()) {
            // A participant whose cursor maps to no row, or to a row without a location, is passed
            // over.
            TLItem* row = map->itemAndColumn(participant->cursorPath()).first;
            const std::optional<CRDTLocation> at = row ? map->items().location(row) : std::nullopt;
            if (!at)
                continue;
            const bool moved = std::any_of(moves.begin(), moves.end(),
                                           [&at](const CRDTTree::Move& move) { return move.location == *at; });
            if (!moved)
                continue;
            // One redraw of every participant's bar, for the first whose row moved.
            if (window) {
                const kit::Notification notification(Collaboration::cursorPositionDidChange, collaboration.get(),
                                                     {{QStringLiteral("participant"), participant->uuid()}});
                window->collaborationCursorDidChange(&notification);
            }
            break;
        }
        return;
    }
    if (path == TLCollaborationItemMap::columnsLocation()) {
        const std::vector<CRDTTree::Move> moves = changes(map->registry());
        map->applyColumnMoves(moves, window ? window->editorState() : nullptr);
        return;
    }
    TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
    TLOutlineView* view = content ? content->outlineView() : nullptr;
    const auto context = view ? view->collaborationEditingContext() : std::nullopt;
    auto* editor = view ? qobject_cast<TLFieldEditor*>(view->fieldEditor()) : nullptr;
    VSStyledTextStorage* storage = editor ? editor->textStorage() : nullptr;
    // The cell being edited here shows the change in its editor, keeping the local user's place. Without a styled
    // editor (a formatted value's own editor) the cell is brought up to date like any other, so the change is
    // never lost.
    if (context && context->path == path && storage) {
        CRDTRegistry& registry = *context->registry;
        CRDTAttributedString* shared = registry.attributedString(path);
        if (!shared)
            return;
        CRDTAttributedString* anchor = shared;
        std::shared_ptr<CRDTAttributedString> standIn;
        if (!context->plain) {
            // The typing of a formatted cell was never shared: a stand-in holds it, as the local editor's at the
            // reserved number, while the change comes in.
            CRDTAttributedString::Characters characters = shared->characters();
            characters.change(QList<QChar>(storage->string().begin(), storage->string().end()),
                              CRDTLocation(registry.localEditor(), CRDTSequenceCounter::temporarySequence));
            standIn = std::make_shared<CRDTAttributedString>();
            standIn->setCharacters(std::move(characters));
            standIn->setStyles(shared->styles());
            registry.setTemporaryString(standIn);
            anchor = standIn.get();
        }
        // The anchor may lie after the position when the user selected backwards: anchor 9 and
        // position 4 give start 4 and length 5.
        const QTextCursor cursor = editor->textCursor();
        const qsizetype start = std::min(cursor.anchor(), cursor.position());
        const qsizetype length = std::abs(cursor.position() - cursor.anchor());
        // Taken before the change comes in, while offsets still match the editor's text. It is
        // turned back into offsets afterwards: a range of 7 and 5 selects from 7 to 12.
        const auto selection = anchor->selection(start, length, storage->string());
        changes(registry);
        // Replaces the editor's text with the merged cell. It runs untracked because this rewrite
        // comes from the session and is not typing to send back.
        map->performUntracked([&] { storage->setAttributedString(map->attributedString(storage->baseStyle(), path)); });
        if (selection) {
            if (const auto range = anchor->range(*selection, storage->string())) {
                QTextCursor placed(editor->document());
                // Both ends are clamped to the new text, which may be shorter than the range,
                // since a text cursor refuses a position beyond the end of its document.
                placed.setPosition(int(std::min<qsizetype>(range->first, storage->length())));
                placed.setPosition(int(std::min<qsizetype>(range->first + range->second, storage->length())),
                                   QTextCursor::KeepAnchor);
                editor->setTextCursor(placed);
            }
        }
        registry.setTemporaryString(nullptr);
        return;
    }
    changes(map->registry());
    map->updateCell(path);
}

void TLDocument::endCollaboration() {
    if (m_collaboration)
        m_collaboration->endSession();
}

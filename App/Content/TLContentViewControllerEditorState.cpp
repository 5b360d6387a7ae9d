// The content pane follows its editor state and the outline view's selection: zoom, header mode, folding, the
// status bar, the note pane and the inspectors. Also the note pane itself: which note it shows, opening and
// collapsing it, and writing the user's typing into the row.

#include "App/Content/ColumnMap.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLCellStyle.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineChange.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskInspector/VIPredicate.h"
#include "Frameworks/VeskStyle/VSFilteredStyle.h"
#include "Frameworks/VeskStyle/VSTextSelectionStyle.h"
#include "Platform/Foundation/Bundle.h"
#include "Frameworks/VeskStyle/VSTextAttachmentCell.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"

#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

// --- Editor state

void TLContentViewController::_setEditorState(TLEditorState* editorState) {
    // Passing the state already in use does nothing, so the observations made for it stay as they
    // are. Null is allowed and leaves the controller with no state and no observations. The method
    // installs handlers but does not itself copy the new state's zoom or header mode to the views.
    if (editorState == m_editorState)
        return;
    // The old state's observations go before the pointer changes. Otherwise a late change in the
    // old state would run the handlers below, which read m_editorState and so would apply the new
    // state's values.
    m_editorStateObservations.clear();
    m_editorState = editorState;
    if (!editorState)
        return;
    // Changes named by an operation string arrive through this notification, filtered to this one
    // state object. The three values below are watched by key instead.
    m_editorStateObservations.push_back(editorState->notificationCenter().addObserver(
        TLEditorDidChangeNotification, static_cast<const void*>(editorState),
        [this](const kit::Notification& notification) { _editorStateDidChange(notification); }, this));
    for (const QString& key : {TLEditorStateScaleForMacBinding, TLEditorStateColumnHeaderDisplayModeBinding,
                               TLEditorStateBottomBarVisibleBinding}) {
        // One handler serves the three keys. The key is captured by value because the loop
        // variable refers into a temporary list that is gone when the handler runs.
        m_editorStateObservations.push_back(kit::observe(editorState, key, {}, [this, key](const kit::KeyValueChange&) {
            if (!m_editorState)
                return;
            if (key == TLEditorStateScaleForMacBinding) {
                // A zoom the outline view already shows is passed over, so neither the window
                // controller nor the view hears of it again. The note pane's scale is updated in
                // the same branch and is skipped with it.
                if (m_outlineView && m_editorState->scaleForMac() != m_outlineView->userScale()) {
                    if (m_parentWindowController)
                        m_parentWindowController->metadataChanged();
                    m_outlineView->setUserScale(m_editorState->scaleForMac());
                    _updateNoteViewScale();
                }
            } else if (key == TLEditorStateBottomBarVisibleBinding) {
                _updateContentStackView();
            } else if (key == TLEditorStateColumnHeaderDisplayModeBinding) {
                if (m_outlineView)
                    m_outlineView->setHeaderDisplayMode(
                        TLOutlineViewHeaderDisplayMode(m_editorState->columnHeaderDisplayMode()));
            } else {
                // Reached only if a key is added to the list above without a branch of its own
                // here.
                VBRecordBacktrace(VBNotReachedMessage);
            }
        }));
    }
}

// Acts on the operation name carried in the notification's user info. A missing or unknown name
// matches no branch and is ignored.
void TLContentViewController::_editorStateDidChange(const kit::Notification& notification) {
    if (!m_editorState)
        return;
    const QString operation = notification.userInfo().value(TLEditorChangeOperationKey).toString();
    if (operation == TLEditorNotesDisplayedInline) {
        // The pane's attachment cells go before the pane does; they come back once the pane shows its note.
        // Inline, the pane shows no note any more: its row hears so now (the pane is not updated while away).
        if (m_editorState->notesDisplayedInline()) {
            // Both calls need the pane's present state: the first works on the document the pane
            // still holds, the second on m_noteItem. They therefore run before the settings change
            // below rearranges the views.
            notifyNoteAttachmentCellsOfRemoval();
            _stopDisplayingNoteItem();
        }
        documentSettingsDidChange();
        if (!m_editorState->notesDisplayedInline()) {
            // _updateNoteView returns at once unless notePaneIsShown(), so it can only fill the
            // pane after documentSettingsDidChange() has brought the pane back.
            _updateNoteView();
            notifyNoteAttachmentCellsOfLayout();
        }
    } else if (operation == TLEditorFoldedEditingEnabled) {
        if (m_outlineView)
            m_outlineView->setShouldDrawFolded(m_editorState->foldedEditingEnabled());
    } else if (operation == TLEditorOutlineColumnShouldAutosize) {
        if (m_outlineView)
            m_outlineView->setShouldFillAvailableWidth(m_editorState->outlineColumnShouldAutosize());
    }
}

// --- Selection

void TLContentViewController::_outlineViewSelectionDidChange(const kit::Notification*) {
    // The notification argument is not read, so a caller may pass null to run the same update by
    // hand.
    if (m_parentWindowController)
        m_parentWindowController->metadataChanged();
    if (m_outlineView) {
        // The inspectors follow the window's selection. The cast gives null for a view that is in
        // no window or in another kind of window, and the update is then skipped.
        if (auto* window = qobject_cast<kit::Window*>(m_outlineView->window()))
            VIInspectorRegistry::updateInspectorForWindow(window);
    }
    // Puts the newly selected row's note in the pane, or the blank text when there is not exactly
    // one selected row.
    _updateNoteView();
    // Clicking into empty space ends the choice of named styles too; moving to another row keeps it.
    if (m_outlineView && !m_outlineView->selectedNode() && m_parentWindowController)
        if (TLStylesViewController* styles = m_parentWindowController->stylesViewController())
            styles->clearSelectedStyles();
}

// Starting to edit a row's text drops the chosen named styles, as clicking into empty space does
// in the selection handler above.
void TLContentViewController::_outlineViewWillBeginEditing(const kit::Notification&) {
    if (TLStylesViewController* styles = m_parentWindowController ? m_parentWindowController->stylesViewController()
                                                                  : nullptr)
        styles->clearSelectedStyles();
}

// After an inspector has changed something, the tree is arranged first and the styles are read
// second, so that the styles list is told what holds for the rows as they now stand.
void TLContentViewController::_inspectorDidUpdate(const kit::Notification&) {
    if (m_treeController)
        m_treeController->arrangeTree();
    TLStylesViewController* styles = m_parentWindowController ? m_parentWindowController->stylesViewController()
                                                              : nullptr;
    if (!styles || !m_outlineView)
        return;
    // During an edit the styles come from the field editor, that is from the text being edited and
    // not from the selected rows. A field editor of another class counts as having no styles.
    if (m_outlineView->isEditing()) {
        auto* fieldEditor = qobject_cast<TLFieldEditor*>(m_outlineView->fieldEditor());
        styles->effectiveStyleSelectionChanged(fieldEditor ? fieldEditor->effectiveSelectedStyles() : VSStyleList());
    } else if (m_outlineView->hasEffectiveStyleSelection()) {
        styles->effectiveStyleSelectionChanged(m_outlineView->effectiveSelectedStyles());
    } else {
        // The empty list is sent on purpose: without it the styles list would go on marking the
        // styles of the selection before.
        styles->effectiveStyleSelectionChanged({});
    }
}

// Finds where a search starts, trying in turn the cell or note being edited in the outline, the
// note pane if it has the focus, and the first visible column of the selected row. Without a row
// and a column there is no starting point and the result is nullopt.
std::optional<TLSelection> TLContentViewController::_startingSelectionForFind(bool* searchEditedTextFirst) const {
    auto answer = [&](TLItemTreeNode* node, TLColumn* column, bool editedFirst) -> std::optional<TLSelection> {
        // The out parameter is optional. When given, it is written on every path, and it is true
        // only if there is a place to start and that place is text being edited.
        if (searchEditedTextFirst)
            *searchEditedTextFirst = editedFirst && node && column;
        if (!node || !column)
            return std::nullopt;
        return TLSelection::withNode(node, column->identifier());
    };
    TLOutlineView* outlineView = m_outlineView.data();
    ContentTreeController* treeController = m_treeController.get();
    TLOutline* outline = treeController ? treeController->outline() : nullptr;
    if (!outlineView || !outline)
        return answer(nullptr, nullptr, false);
    // An inline note has no view column of its own, so the schema's note column stands for it. Any
    // other edit has its view column translated into the model column that the selection's
    // identifier comes from.
    if (outlineView->isEditing())
        return answer(outlineView->editingNode(),
                      outlineView->isEditingNote()
                          ? outline->baseSchema()->noteColumn()
                          : treeController->columnMap()->modelColumnForViewColumn(outlineView->editingColumn()),
                      true);
    // The pane shows the note of the selected row, so with the focus in the pane the search starts
    // in that row's note column and takes the edited text first.
    TLItemTreeNode* selected = outlineView->selectedNode();
    if (m_noteTextView && m_noteTextView->isOrContainsFirstResponder())
        return answer(selected, outline->baseSchema()->noteColumn(), true);
    if (!selected)
        return answer(nullptr, nullptr, false);
    // With nothing being edited, the first column in the sorted list is the start. If no column is
    // visible, the null column turns the answer into nullopt.
    const QList<TLItemTreeColumn*> columns = treeController->searchSortedVisibleItemTreeColumns();
    return answer(selected, columns.isEmpty() ? nullptr : columns.first()->column(), false);
}

void TLContentViewController::_treeControllerViewColumnsDidChange(const kit::Notification&) {
    // The old items must go before the new ones are collected, because the loop appends to the
    // same list. In the other order the items of the former columns would stay in front of the new
    // ones.
    invalidateShowHideColumnsMenu();
    for (kit::MenuItem* item : showHideColumnsMenuItems())
        m_cachedShowHideColumnsMenuArray << item;
}

void TLContentViewController::invalidateShowHideColumnsMenu() {
    // The show/hide-columns items are made again from the columns when next shown; items no menu took are ours.
    for (const QPointer<kit::MenuItem>& item : std::exchange(m_cachedShowHideColumnsMenuArray, {}))
        if (item && item->parent() == this)
            delete item.data();
    m_cachedShowHideColumnsMenuArrayHasChanged = true;
}

// --- The note pane

void TLContentViewController::_updateNoteViewScale() {
    // A zoom change while the pane is away is not applied to it. _updateNoteView and
    // _expandNotePane call this again, which brings the pane up to the state's current scale.
    if (!m_noteTextView || !m_editorState || !notePaneIsShown())
        return;
    m_noteTextView->setUserScale(m_editorState->scaleForMac());
}

TLTextStoragePtr TLContentViewController::_blankNoteTextStorage() {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    if (!outline)
        return nullptr;
    // One empty storage is made on first use, in the base style the outline has then, and is used
    // again each time the pane has no note to show. Without an outline there is no base style and
    // the result is null.
    if (!m_blankNoteTextStorage)
        m_blankNoteTextStorage = std::make_shared<TLTextStorage>(QString(), outline->baseStyle());
    return m_blankNoteTextStorage;
}

// Brings the pane in line with the selection: it ends the display of the former note, takes the
// item of the single selected row, and then loads either that item's note or the blank text. It
// does nothing while the pane is away.
void TLContentViewController::_updateNoteView() {
    TLContentNoteTextView* noteView = m_noteTextView.data();
    if (!noteView || !notePaneIsShown())
        return;
    _updateNoteViewScale();
    _updateNoteViewBackgroundColor();
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    TLColumn* noteColumn = outline ? outline->baseSchema()->noteColumn() : nullptr;
    // Must come before m_noteItem is set below, since it uses that member and its lifetime to tell
    // the former item that its note is no longer shown. It also removes the former observer, whose
    // token would otherwise be overwritten.
    _stopDisplayingNoteItem();
    // With several rows selected, or none, the node is null and the pane ends up blank and not
    // editable.
    TLItemTreeNode* node = m_outlineView ? m_outlineView->singleSelectedNode() : nullptr;
    TLItem* item = node ? node->directlyRepresentedObject() : nullptr;
    m_noteItem = item;
    noteView->setEditable(outline && outline->isEditable() && m_noteItem);
    // While this flag is up, noteTextDidChange and shownNoteMayHaveChanged return at once. Without
    // it, a text change reported while the storage is being replaced would be written into the
    // item as if the user had typed it.
    m_updatingNoteView = true;
    if (noteColumn && m_noteItem) {
        // The item's mutable note value is made before the note is read on the next line, so the
        // storage read there is the one that the pane shows and that is handed to the item.
        m_noteItem->realizeMutableValueForKey(noteColumn->valueKey());
        const TLTextStoragePtr note = m_noteItem->valueForColumn(noteColumn).value<TLTextStoragePtr>();
        noteView->replaceTextStorage(note);
        m_noteItem->willStartDisplayingNonInlineNoteWithNoteTextStorage(note);
        // m_noteItem is a plain pointer that does not keep the item alive. This weak pointer lets
        // later code find out whether the item still exists before it calls it.
        m_noteItemLifetime = m_noteItem->weak_from_this();
        // The observer is added once the item and its lifetime are both set, because its callback
        // checks both before it looks at a change.
        observeShownNote(outline);
        // The caret goes behind the last character: a note of 5 characters gives the range (5, 0),
        // and a missing note gives (0, 0).
        noteView->setSelectedRange(kit::TextRange(note ? int(note->attributedString().string().size()) : 0, 0));
        notifyNoteAttachmentCellsOfLayout();
    } else {
        // The cells are told while their document is still in the pane. After the storage is
        // replaced, the view's document would no longer lead to them.
        notifyNoteAttachmentCellsOfRemoval();
        noteView->replaceTextStorage(_blankNoteTextStorage());
        // Needed although editability was set above: with an item but no note column, the earlier
        // line may have made the pane editable, and typing into the shared blank storage must not
        // be possible.
        noteView->setEditable(false);
        noteView->setSelectedRange(kit::TextRange(0, 0));
    }
    m_updatingNoteView = false;
}

// Ends the display of the current note and may be called when none is shown. Every member that
// describes the shown note is cleared first, whether or not its item still exists.
void TLContentViewController::_stopDisplayingNoteItem() {
    // The member is emptied at once, so if the calls below lead back here, the second run finds no
    // item and does not tell it twice.
    TLItem* item = std::exchange(m_noteItem, nullptr);
    // Locking gives an owning pointer that keeps the item alive until the method returns, or null
    // if the item has already been destroyed.
    const std::shared_ptr<TLItem> alive = std::exchange(m_noteItemLifetime, {}).lock();
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    // The token is valid only in the outline it came from. The stored outline is merely compared
    // with the current one and never called through its stored pointer, so one that has been
    // replaced is left alone.
    if (m_shownNoteObservation && outline && outline == m_shownNoteObservation->first)
        outline->removeBatchObserver(m_shownNoteObservation->second);
    m_shownNoteObservation.reset();
    m_lastWrittenNote.reset();
    // The plain pointer is used only if the locked pointer is the same object. A destroyed item is
    // dropped without a call.
    if (!item || alive.get() != item)
        return;
    TLColumn* noteColumn = outline ? outline->baseSchema()->noteColumn() : nullptr;
    // The note is fetched from the item now and not remembered from the start of the display,
    // because noteTextDidChange sets a new storage on the item whenever the user types.
    item->willStopDisplayingNonInlineNoteWithNoteTextStorage(
        noteColumn ? item->valueForColumn(noteColumn).value<TLTextStoragePtr>() : nullptr);
}

void TLContentViewController::observeShownNote(TLOutline* outline) {
    // The outline keeps this callback and may outlive the controller. The callback holds only a
    // weak pointer to m_alive and tests it first, so it does not touch a controller that is gone.
    std::weak_ptr<int> alive = m_alive;
    const int token = outline->addBatchObserver([this, alive](const QList<TLOutlineChange>& changes) {
        if (!alive.expired())
            shownNoteMayHaveChanged(changes);
    });
    // Outline and token are kept together for _stopDisplayingNoteItem, which needs both. Any
    // former observation has to be removed before this point, since overwriting its token would
    // leave it in the outline for good.
    m_shownNoteObservation = std::make_pair(outline, token);
}

// Reloads the pane when the shown note was changed by something other than the pane's own typing,
// and keeps the user's selection as far as the new text allows.
void TLContentViewController::shownNoteMayHaveChanged(const QList<TLOutlineChange>& changes) {
    TLContentNoteTextView* noteView = m_noteTextView.data();
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    TLColumn* noteColumn = outline ? outline->baseSchema()->noteColumn() : nullptr;
    if (!noteView || !noteColumn || !m_noteItem || m_updatingNoteView || m_noteItemLifetime.expired())
        return;
    // A batch may hold changes to many items and columns. Only a value change of the shown item in
    // the note column counts.
    const bool changed = std::any_of(changes.begin(), changes.end(), [&](const TLOutlineChange& change) {
        return change.kind == TLOutlineChange::Kind::ValueChanged && change.item == m_noteItem &&
               change.column == noteColumn;
    });
    // The check below compares storages by pointer and not by their text. It recognises the very
    // object that noteTextDidChange put into the item.
    const TLTextStoragePtr note = m_noteItem->valueForColumn(noteColumn).value<TLTextStoragePtr>();
    // The pane's own typing is shown already; an undo, a replace or a peer's edit is not, and typing on over a
    // stale text would write it back.
    if (!changed || !note || note == m_lastWrittenNote)
        return;
    // Read before the storage is replaced, since the selection has to be carried over into the new
    // text by hand.
    const kit::TextRange selection = noteView->selectedRange();
    m_updatingNoteView = true;
    noteView->replaceTextStorage(note);
    const int length = int(note->attributedString().string().size());
    // The old range is cut to the new text. The selection (8, 4) in a text now 10 long becomes (8,
    // 2); in a text now 5 long it becomes (5, 0), a caret at the end.
    const int location = std::min(selection.location, length);
    noteView->setSelectedRange(kit::TextRange(location, std::min(selection.length, length - location)));
    m_updatingNoteView = false;
    // The new storage brings its own attachment cells, which have not yet been told where they
    // lie.
    notifyNoteAttachmentCellsOfLayout();
}

void TLContentViewController::_expandNotePane() {
    if (!m_editorState || !m_splitView)
        return;
    // The wish to see the pane is recorded in the editor state as well as carried out on the split
    // view, so the two have to change together here and in _collapseNotePane.
    m_editorState->setNoteExpanded(true);
    // Below the pane's minimum the split view would keep the pane collapsed, so the command would show nothing.
    const double height = std::max(double(m_editorState->noteHeight()), MinimumNotePaneHeight);
    // The divider's position is counted from the start of the split view, so the pane's height is
    // taken off the largest possible position. With a maximum of 600 and a height of 150, the
    // divider goes to 450.
    m_splitView->setPositionOfDividerAtIndex(m_splitView->maxPossiblePositionOfDividerAtIndex(0) - height, 0);
    _updateNoteViewScale();
    notifyNoteAttachmentCellsOfLayout();
}

void TLContentViewController::_collapseNotePane() {
    if (!m_editorState || !m_splitView)
        return;
    m_editorState->setNoteExpanded(false);
    // At its largest position the divider leaves no height to the pane. The saved note height is
    // not touched, so _expandNotePane can return to it.
    m_splitView->setPositionOfDividerAtIndex(m_splitView->maxPossiblePositionOfDividerAtIndex(0), 0);
    // A pane of no height must not keep the focus, or the user's keys would go on changing a note
    // that cannot be seen.
    if (m_noteTextView && m_noteTextView->isOrContainsFirstResponder())
        makeOutlineViewFirstResponder();
    notifyNoteAttachmentCellsOfRemoval();
}

InlineNotesAttachmentCellHost* TLContentViewController::_attachmentCellHostForNoteView() {
    // The host is made on the first call from the two views as they are then, and is kept for
    // later calls. The controller owns it, so callers must not delete the pointer they get.
    if (!m_noteAttachmentCellHost)
        m_noteAttachmentCellHost = std::make_unique<InlineNotesAttachmentCellHost>(m_outlineView, m_noteTextView);
    return m_noteAttachmentCellHost.get();
}

void TLContentViewController::notifyNoteAttachmentCellsOfLayout() {
    if (TLContentNoteTextView* noteView = m_noteTextView.data()) {
        // The scroll bar values shift the viewport into document coordinates. Scrolled down by 120
        // with a viewport 200 high, the rectangle covers 120 to 320, so the notice concerns cells
        // in the visible part.
        const QPointF offset(noteView->horizontalScrollBar()->value(), noteView->verticalScrollBar()->value());
        VSTextAttachmentCell::notifyCellsOfLayoutInRect(
            noteView->document(), QRectF(offset, QSizeF(noteView->viewport()->size())), _attachmentCellHostForNoteView());
    }
}

void TLContentViewController::notifyNoteAttachmentCellsOfRemoval() {
    if (m_noteTextView)
        VSTextAttachmentCell::notifyCellsOfRemoval(m_noteTextView->document());
}

// Returning true tells the text view that the command has been dealt with here; false leaves it to
// the view's own handling. Commands from any text view other than the note pane's are not taken.
bool TLContentViewController::noteTextViewDoCommandBySelector(TLContentNoteTextView* textView,
                                                              const QString& selector) {
    if (textView != m_noteTextView.data())
        return false;
    if (selector == QLatin1String("checkSpelling:")) {
        // The command counts as handled even without a window controller; it then simply has no
        // effect.
        if (m_parentWindowController)
            m_parentWindowController->checkSpelling(nullptr);
        return true;
    }
    if (selector == QLatin1String("insertTabIgnoringFieldEditor:")) {
        textView->insertTab();
        return true;
    }
    return false;
}

bool TLContentViewController::textViewContinuousSpellCheckingEnabled(const TLContentNoteTextView*) const {
    // The setting is kept by the tree controller and not by the note view, so the getter and the
    // setter both go through it. Without a tree controller, checking reads as off and a change is
    // dropped.
    return m_treeController && m_treeController->isContinuousSpellCheckingEnabled();
}

void TLContentViewController::textViewSetContinuousSpellCheckingEnabled(TLContentNoteTextView*, bool enabled) {
    if (m_treeController)
        m_treeController->setContinuousSpellCheckingEnabled(enabled);
}

void TLContentViewController::noteTextLayoutDidComplete(TLContentNoteTextView* textView) {
    if (textView != m_noteTextView.data()) {
        VBRecordBacktrace(VBNotReachedMessage);
        return;
    }
    // A finished layout can move attachments, so their cells are told their places again, but only
    // while the pane is there to show them.
    if (notePaneIsShown())
        notifyNoteAttachmentCellsOfLayout();
}

// Writes the pane's text into the shown item each time it changes. Changes made by the controller
// itself, a missing item and an outline that may not be edited are all turned away before anything
// is written.
void TLContentViewController::noteTextDidChange() {
    if (m_updatingNoteView || !m_noteItem || !m_treeController || !m_noteTextView)
        return;
    TLOutline* outline = m_treeController->outline();
    TLColumn* noteColumn = outline ? outline->baseSchema()->noteColumn() : nullptr;
    if (!noteColumn || !outline->isEditable())
        return;
    const TLTextStoragePtr current = m_noteItem->valueForColumn(noteColumn).value<TLTextStoragePtr>();
    // Each change makes a new storage from the pane's whole text and does not alter the item's
    // present one. The base style is carried over from the present note, or taken from the outline
    // if the item has none yet.
    auto edited = std::make_shared<TLTextStorage>(m_noteTextView->attributedString(),
                                                  current ? current->baseStyle() : outline->baseStyle());
    // Has to be set before the value is. Setting the value can reach shownNoteMayHaveChanged,
    // which compares against this pointer; if it were still the old one, the pane would reload its
    // text under the user's typing.
    m_lastWrittenNote = edited;
    m_noteItem->setValue(QVariant::fromValue(edited), noteColumn);
    // A note typed in the pane is open when notes go inline.
    if (m_editorState)
        m_editorState->setItemNoteWithIDExpanded(m_noteItem->identifier(), true);
}

void TLContentViewController::noteTextDidEndEditing() {
    // An empty range at the start leaves no text highlighted in a pane that is no longer being
    // edited.
    if (m_noteTextView)
        m_noteTextView->setSelectedRange(kit::TextRange(0, 0));
}

// --- Focus

void TLContentViewController::focus(QObject*) {
    TLOutlineView* outlineView = m_outlineView.data();
    TLWindowController* windowController = m_parentWindowController.data();
    if (!outlineView || !m_treeController || !windowController)
        return;
    // The rows shown change: an attachment that cannot end its edit keeps them as they are.
    if (!outlineView->stopEditingAnyAttachments())
        return;
    // The items to focus on come from the selected rows through transitivelyRepresentedObject(),
    // not through the direct object that the note pane uses.
    QList<TLItem*> wanted;
    for (TLItemTreeNode* node : outlineView->selectedNodeArray())
        wanted.append(node->transitivelyRepresentedObject());
    const QList<TLItem*>& current = m_treeController->focusItemSet().focusedItems();
    // The lists are compared as sets, so order and repeats do not matter: focusing on B and A
    // while A and B are in focus changes nothing.
    if (QSet<TLItem*>(wanted.begin(), wanted.end()) == QSet<TLItem*>(current.begin(), current.end()))
        return;
    // Changing the focus changes which rows exist, so the selection is saved before the call and
    // put back after it.
    _restoreSelectionAfterBlock([&] { windowController->setFocusItems(wanted); });
    if (m_outlineView) {
        // The queued notifications are delivered before the scroll. Whatever they move, the view
        // ends at its top.
        m_outlineView->flushQueuedNotifications();
        m_outlineView->scrollPoint(QPointF(0, 0));
    }
}

bool TLContentViewController::validateFocus() const {
    if (!m_treeController)
        return false;
    QSet<TLItem*> top;
    for (TLItemTreeNode* node : m_treeController->topSelectedNodes())
        top.insert(node->directlyRepresentedObject());
    const QList<TLItem*>& current = m_treeController->focusItemSet().focusedItems();
    // Focus is offered only with a selection that would change something: the set of top selected
    // items must not be empty and must differ from the items already in focus.
    return !top.isEmpty() && top != QSet<TLItem*>(current.begin(), current.end());
}

void TLContentViewController::unfocus(QObject*) {
    unfocus();
}

// Ends the focus and reports whether it did so. The result is false if the filter controller is
// not focusing, and nothing has been changed then.
bool TLContentViewController::unfocus() {
    TLWindowController* windowController = m_parentWindowController.data();
    if (!m_filterController || !m_filterController->focusing() || !windowController)
        return false;
    // The two blocks are nested on purpose: the selection is put back and scrolled into view
    // inside the outer one, which then settles the scroll position last.
    _restoreScrollPositionAfterBlock([&] {
        _restoreSelectionAfterBlock([&] {
            // Giving the outline view the focus makes another editor, such as the note pane, give
            // up its edit before the rows change. If the view is missing or the focus is refused,
            // the window is told to end the edit, provided it is loaded.
            if (!m_outlineView || !makeWindowFirstResponder(m_outlineView)) {
                if (windowController->isWindowLoaded())
                    windowController->window()->endEditingFor(nullptr);
            }
            windowController->setFocusItems({});
        });
        if (m_outlineView)
            m_outlineView->scrollSelectedRowsToVisible();
    });
    return true;
}

bool TLContentViewController::validateUnfocus() const {
    // Both the tree's focus set and the filter controller must report a focus; the command itself
    // tests the filter controller.
    return m_treeController && m_treeController->focusItemSet().isFocused() && m_filterController &&
           m_filterController->focusing();
}

void TLContentViewController::toggleRulerView(QObject*) {
    if (m_editorState)
        m_editorState->setRulerVisible(!m_editorState->rulerVisible());
}

bool TLContentViewController::validateToggleRulerViewMenuItem(kit::MenuItem& item) {
    // Without an editor state the item shows as off. The item stays enabled in every case.
    item.setState(m_editorState && m_editorState->rulerVisible() ? kit::ControlState::On : kit::ControlState::Off);
    return true;
}

// --- Notes inline or in the pane

void TLContentViewController::displayNotesInline(QObject*) {
    // Only the state is changed here. Taking the pane away and telling its note happen in
    // _editorStateDidChange when the state reports the change.
    if (m_editorState)
        m_editorState->setNotesDisplayedInline(true);
}

bool TLContentViewController::validateDisplayNotesInlineMenuItem(kit::MenuItem& item) {
    const bool notesInline = m_editorState && m_editorState->notesDisplayedInline();
    // This mark and the one for notes in the pane are opposites, since both come from the same
    // flag. Without an editor state, notes count as being in the pane.
    item.setState(notesInline ? kit::ControlState::On : kit::ControlState::Off);
    return m_outlineView && m_outlineView->canChangeOutlineStructure();
}

void TLContentViewController::displayNotesInPane(QObject*) {
    if (!m_editorState)
        return;
    m_editorState->setNotesDisplayedInline(false);
    m_editorState->setNoteExpanded(true);
    // The pane was put in collapsed, as the state said then; open it now at its saved height.
    documentSettingsDidChange();
}

bool TLContentViewController::validateDisplayNotesInPaneMenuItem(kit::MenuItem& item) {
    const bool notesInline = m_editorState && m_editorState->notesDisplayedInline();
    item.setState(notesInline ? kit::ControlState::Off : kit::ControlState::On);
    return m_outlineView && m_outlineView->canChangeOutlineStructure();
}

// Puts the user into the selected row's note and returns the widget that takes the typing: the
// note pane's text view if the pane is in use, otherwise the outline view's field editor. Without
// exactly one selected row the result is null.
QWidget* TLContentViewController::editNoteAndSelectRange(kit::TextRange range) {
    TLOutlineView* outlineView = m_outlineView.data();
    if (!outlineView || !outlineView->singleSelectedNode())
        return nullptr;
    if (notePaneIsShown() && m_noteTextView) {
        outlineView->scrollRowToVisible(outlineView->selectedRow());
        if (m_editorState)
            m_editorState->setNoteExpanded(true);
        makeWindowFirstResponder(m_noteTextView);
        m_noteTextView->setSelectedRange(range);
        return m_noteTextView;
    }
    // The outline view takes the focus before it opens its own editor, so the field editor
    // returned below belongs to the edit just started.
    makeWindowFirstResponder(outlineView);
    outlineView->editNote(outlineView->singleSelectedNode(), range);
    return outlineView->fieldEditor();
}

void TLContentViewController::registerFocusAndNoteActions() {
    // These two commands are registered without a menu validator because their checks take no menu
    // item. The loop below adds the checks under the names derived for each kind of interface
    // item.
    addMenuCommand(QStringLiteral("focus:"), &TLContentViewController::focus, nullptr);
    // The overload has to be named, since unfocus also exists in a form without a parameter that
    // returns whether it did anything.
    addMenuCommand(QStringLiteral("unfocus:"), qOverload<QObject*>(&TLContentViewController::unfocus), nullptr);
    for (const kit::UserInterfaceItem::Kind kind :
         {kit::UserInterfaceItem::Kind::MenuItem, kit::UserInterfaceItem::Kind::ToolbarItem}) {
        // The same check serves the menu item and the toolbar item, so the two are enabled and
        // disabled alike.
        addValidator(derivedValidatorName(QStringLiteral("focus:"), kind),
                     [this](kit::UserInterfaceItem&) { return validateFocus(); });
        addValidator(derivedValidatorName(QStringLiteral("unfocus:"), kind),
                     [this](kit::UserInterfaceItem&) { return validateUnfocus(); });
    }
    addMenuCommand(QStringLiteral("toggleRulerView:"), &TLContentViewController::toggleRulerView,
                   &TLContentViewController::validateToggleRulerViewMenuItem);
    addMenuCommand(QStringLiteral("displayNotesInline:"), &TLContentViewController::displayNotesInline,
                   &TLContentViewController::validateDisplayNotesInlineMenuItem);
    addMenuCommand(QStringLiteral("displayNotesInPane:"), &TLContentViewController::displayNotesInPane,
                   &TLContentViewController::validateDisplayNotesInPaneMenuItem);
    registerNoteCommands();
    registerRowNumberingCommands();
}

// --- Inspection

void TLContentViewController::addInspectedObjects(VIInspectionSet& set) {
    ContentTreeController* treeController = m_treeController.get();
    TLOutlineView* outlineView = m_outlineView.data();
    if (!treeController || !outlineView)
        return;
    // Arranging makes the nodes anew: the edited row is found again by its item.
    TLItemTreeNode* editingNode =
        outlineView->isEditing() ? outlineView->nodeAtRow(outlineView->editingRow()) : nullptr;
    // The item is taken before the tree is arranged, while the old node can still be used;
    // nodeForObject() then finds the item's new node.
    TLItem* editingItem = editingNode ? editingNode->directlyRepresentedObject() : nullptr;
    treeController->arrangeTree();
    ColumnMap* columnMap = treeController->columnMap();
    if (outlineView->isEditing()) {
        set.addObjectPointer(editingItem ? treeController->nodeForObject(editingItem) : nullptr);
        set.addObjectPointer(outlineView->editingColumn());
        // The column map is added along with the columns, here and in the branch below, but not
        // when only rows are selected.
        set.addObjectPointer(columnMap);
    } else {
        for (TLItemTreeNode* node : outlineView->sortedSelectedNodes())
            set.addObjectPointer(node);
        if (const QList<TLTableColumn*> columns = outlineView->sortedSelectedColumns(); !columns.isEmpty()) {
            set.addObjectPointer(columnMap);
            for (TLTableColumn* column : columns)
                set.addObjectPointer(column);
        }
    }
    // The styles the selection's formatting comes from, last (the rows' and the edited text's own).
    for (const std::shared_ptr<VSStyle>& style : outlineView->effectiveSelectedStyles())
        set.addObjectPointer(style.get());
}

// Gives the name under which an inspector shows an object. The tests run in a fixed order and the
// first that yields a name wins, so moving one changes the names shown.
QString TLContentViewController::selectionRelativeNameForObject(const std::any& object,
                                                                const QList<std::any>& objects) const {
    if (auto* selection = VIObjectAs<VSTextSelectionStyle, VSStyle>(object))
        return selection->selectionName();
    if (VSStyle* style = VIObjectAs<VSStyle>(object)) {
        // The plural names need more than one inspected object. A single row's style falls through
        // to the name the outline gives it.
        if (objects.size() > 1 && dynamic_cast<TLItem*>(style->owner()))
            return kit::localized(QStringLiteral("Selected rows"));
        if (objects.size() > 1 && dynamic_cast<TLColumn*>(style->owner()))
            return kit::localized(QStringLiteral("Selected columns"));
        TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
        // An empty name from the outline is not an answer; the tests below then get their turn.
        if (const QString name = outline ? outline->selectionRelativeNameForStyle(style) : QString(); !name.isEmpty())
            return name;
    }
    if (VIObjectAs<TLColumnHeaderCellStyle, VSStyle>(object))
        return kit::localized(QStringLiteral("Column Title"));
    if (VIObjectAs<TLCellStyle, VSStyle>(object))
        return kit::localized(QStringLiteral("Current Cell"));
    // A filtered style takes the name of the style it filters, found by calling this method again
    // with the same list of objects, so filters within filters are unwrapped one by one. A filter
    // without a style has an empty name.
    if (auto* filtered = VIObjectAs<VSFilteredStyle, VSStyle>(object))
        return filtered->filteredStyle()
                   ? selectionRelativeNameForObject(std::any(filtered->filteredStyle().get()), objects)
                   : QString();
    return {};
}

bool TLContentViewController::validateCopyAsLegacyLinkMenuItem(kit::MenuItem&) {
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    // An outline of feature type 1 turns the command off. An outline with no feature object does
    // not, and then only the selection decides.
    if (!outline || (outline->supportedFeatures() && outline->supportedFeatures()->supportedFeaturesType() == 1))
        return false;
    return m_treeController->selectedNodeCount() > 0;
}

// The note commands of the content pane: Edit Note, show and hide notes or the note pane, all notes, and the note
// icon click, each decided by a status word matched against fixed masks.
#include "App/Content/TLContentViewController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFThreeValuedMask.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/MenuItem.h"

#include <climits>
#include <vector>

namespace {

// The bits of a note status word.
enum NoteStatusBit : quint64 {
    // The masks below are written as plain sums of these numbers, so changing a bit's value would
    // change the meaning of every mask that uses it. For example, 72 is OneRow plus
    // SomeNoteCollapsed.
    InPane = 1,
    PaneCollapsed = 2,
    EditingNote = 4,
    OneRow = 8,
    SeveralRows = 16,
    NoNonEmptyNote = 32,
    SomeNoteCollapsed = 64,
};

// Editing a note without a given selection (the view's marker).
constexpr kit::TextRange NoGivenSelection(INT_MAX, 2);

// Each mask names bits that must be set and bits that must be clear; a bit in neither list may
// have any value. singleCanExpand sets 72 (64 + 8) and clears 53 (32 + 16 + 4 + 1): one row with a
// closed note, no note being edited, and notes not in the pane.
struct NoteMasks {
    VFThreeValuedMask inPaneExpanded = VFThreeValuedMask::maskWithSetBitsClearBits(1, 2, "InPaneExpanded");
    VFThreeValuedMask inPaneCollapsed = VFThreeValuedMask::maskWithSetBits(3, "InPaneCollapsed");
    // No row bit is named here, so an inline note being edited decides the case whatever the
    // selection is. The inline masks for one or several rows clear EditingNote and cannot match as
    // well.
    VFThreeValuedMask editingInLine = VFThreeValuedMask::maskWithSetBitsClearBits(4, 1, "EditingInLine");
    VFThreeValuedMask multipleSomeCanExpand =
        VFThreeValuedMask::maskWithSetBitsClearBits(80, 5, "MultipleSelectionSomeCanExpand");
    VFThreeValuedMask multipleAllExpanded =
        VFThreeValuedMask::maskWithSetBitsClearBits(16, 101, "MultipleSelectionAllExpanded");
    VFThreeValuedMask multipleAllEmpty = VFThreeValuedMask::maskWithSetBitsClearBits(48, 69, "MultipleSelectionAllEmpty");
    VFThreeValuedMask singleExpanded = VFThreeValuedMask::maskWithSetBitsClearBits(8, 117, "SingleSelectionExpanded");
    VFThreeValuedMask singleCanExpand = VFThreeValuedMask::maskWithSetBitsClearBits(72, 53, "SingleSelectionCanExpand");
    // An empty list of rows still sets NoNonEmptyNote, so the word is 32. That bit is left free
    // here, and 32 matches.
    VFThreeValuedMask noSelection = VFThreeValuedMask::maskWithClearBits(29, "NoSelection");
    VFThreeValuedMask singleEmptyNotEditing =
        VFThreeValuedMask::maskWithSetBitsClearBits(40, 21, "SingleEmptySelectionNotEditing");
    VFThreeValuedMask notSingleSelection = VFThreeValuedMask::maskWithClearBits(8, "NotSingleSelection");
    VFThreeValuedMask singleNotEditingNote =
        VFThreeValuedMask::maskWithSetBitsClearBits(8, 4, "SingleSelectionNotEditingNote");
    VFThreeValuedMask editingNote = VFThreeValuedMask::maskWithSetBits(12, "EditingNote");
    VFThreeValuedMask iconInPaneCollapsed = VFThreeValuedMask::maskWithSetBits(3, "InPaneCollapsed");
    VFThreeValuedMask inPaneExpandedSingle =
        VFThreeValuedMask::maskWithSetBitsClearBits(9, 2, "InPaneExpandedSingleSelection");
    VFThreeValuedMask inPaneExpandedNotSingle =
        VFThreeValuedMask::maskWithSetBitsClearBits(1, 10, "InPaneExpandedNotSingleSelection");
    // This mask only clears bits, so a clicked row with an open note matches whether its note is
    // being edited (12) or not (8).
    VFThreeValuedMask inLineNonEmptyExpanded = VFThreeValuedMask::maskWithClearBits(97, "InLineNonEmptyExpanded");
    // An empty note counts as open only while it is being edited, as in 44 (32 + 8 + 4). Without
    // the editing bit, the same row gives 40 and matches inLineEmptyCollapsed.
    VFThreeValuedMask inLineEmptyExpanded = VFThreeValuedMask::maskWithSetBitsClearBits(36, 65, "InLineEmptyExpanded");
    VFThreeValuedMask inLineNonEmptyCollapsed =
        VFThreeValuedMask::maskWithSetBitsClearBits(64, 33, "InLineNonEmptyCollapsed");
    VFThreeValuedMask inLineEmptyCollapsed =
        VFThreeValuedMask::maskWithSetBitsClearBits(32, 69, "InLineEmptyCollapsed");
    VFThreeValuedMask impossible = VFThreeValuedMask::maskWithSetBitsClearBits(96, 1, "Impossible");
};

const NoteMasks& masks() {
    static const NoteMasks m;
    return m;
}

// The show/hide command's cases, in the order the first match decides.
struct VisibilityCase {
    // Points into the one static NoteMasks object, which lives until the program ends, so the
    // pointer stays good for as long as the table does.
    const VFThreeValuedMask* mask;
    const char* title;
    // A case that is not enabled still has a title, which the menu shows greyed out.
    bool enabled;
    bool hides;
};

const std::vector<VisibilityCase>& visibilityCases() {
    const NoteMasks& m = masks();
    static const std::vector<VisibilityCase> cases{
        {&m.inPaneExpanded, "Hide Note Pane", true, true},
        {&m.inPaneCollapsed, "Show Note Pane", true, false},
        {&m.editingInLine, "Hide Note", true, true},
        {&m.multipleSomeCanExpand, "Show Notes", true, false},
        {&m.multipleAllExpanded, "Hide Notes", true, true},
        {&m.multipleAllEmpty, "Show Notes", false, false},
        {&m.singleExpanded, "Hide Note", true, true},
        {&m.singleCanExpand, "Show Note", true, false},
        {&m.noSelection, "Show Note", false, false},
        {&m.singleEmptyNotEditing, "Show Note", false, false},
    };
    return cases;
}

// Returns the first case whose mask matches, or null. A row with a closed inline note gives 8 + 64
// = 72, which passes over the pane, editing and several-row cases and stops at "Show Note".
const VisibilityCase* visibilityCaseForStatus(quint64 status) {
    for (const VisibilityCase& c : visibilityCases()) {
        if (c.mask->matches(status))
            return &c;
    }
    return nullptr;
}

void recordUnreachable() {
    VBRecordBacktrace("NOTREACHED");
}

} // namespace

// Answers 1 to show all notes, 2 to hide them and 0 for nothing to do, which includes having no
// rows and having the notes in the pane.
int TLContentViewController::allNotesActionForStatus(quint64 status) {
    if (!(status & (OneRow | SeveralRows)) || (status & InPane))
        return 0;
    // One closed note is enough to choose showing, even if the others are open: several rows with
    // one closed give 16 + 64 = 80 and the answer 1. Once all are open the word is 16 and the
    // answer 2.
    if (status & SomeNoteCollapsed)
        return 1;
    // Rows without any note text leave nothing to show or hide, so 48 gives 0. If an empty note is
    // being edited inline, as in 52, it is open and can be hidden, so the answer is 2.
    if ((status & NoNonEmptyNote) && !(status & EditingNote))
        return 0;
    return 2;
}

// --- Status words

quint64 TLContentViewController::_baselineSelectedNodesNotesStatus() const {
    // With notes inline, or with no pane in use, the word holds at most the editing bit, taken
    // from the outline view. PaneCollapsed therefore never appears without InPane.
    if (!m_editorState || m_editorState->notesDisplayedInline() || !notePaneIsShown())
        return m_outlineView && m_outlineView->isEditingNote() ? quint64(EditingNote) : 0;
    quint64 status = InPane;
    if (m_splitView && m_noteTextScrollView && m_splitView->isSubviewCollapsed(m_noteTextScrollView))
        status |= PaneCollapsed;
    // In the pane, editing means that the pane has the focus, not that the outline view has a note
    // editor open.
    if (m_noteTextView && m_noteTextView->isOrContainsFirstResponder())
        status |= EditingNote;
    return status;
}

// Builds the word for a list of rows from the pane and editing bits, the number of rows and the
// state of their notes. Rows with empty notes add to the count but say nothing about open or
// closed.
quint64 TLContentViewController::_selectedNodesNotesStatusForNodes(const QList<TLItemTreeNode*>& nodes) const {
    quint64 status = _baselineSelectedNodesNotesStatus();
    if (nodes.size() == 1)
        status |= OneRow;
    else if (nodes.size() >= 2)
        status |= SeveralRows;
    bool anyNote = false;
    for (TLItemTreeNode* node : nodes) {
        TLItem* item = node->transitivelyRepresentedObject();
        if (!item || !item->hasNonEmptyNote())
            continue;
        anyNote = true;
        // Without an outline view no note can be known to be open, so it counts as closed. The
        // rows that follow could not take the bit away, so the search can stop.
        if (!m_outlineView || !m_outlineView->isNodeNoteExpanded(node))
            return status | SomeNoteCollapsed; // the first collapsed note decides
    }
    // Reached only if every note with text is open or there is none. NoNonEmptyNote and
    // SomeNoteCollapsed therefore never stand in the same word.
    return anyNote ? status : status | NoNonEmptyNote;
}

// Describes the clicked row alone, whatever is selected: OneRow is set in both branches, even for
// a row number that yields no node.
quint64 TLContentViewController::_selectedNodesNotesStatusForClickedRow(int row) const {
    quint64 status = _baselineSelectedNodesNotesStatus() & ~quint64(OneRow | NoNonEmptyNote | SomeNoteCollapsed);
    TLItemTreeNode* node = m_outlineView ? m_outlineView->nodeAtRow(row) : nullptr;
    TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr;
    // The outline view can be used here without a test, because an item can only have been found
    // through it.
    if (item && item->hasNonEmptyNote())
        status |= m_outlineView->isNodeNoteExpanded(node) ? OneRow : (OneRow | SomeNoteCollapsed);
    else
        status |= OneRow | NoNonEmptyNote;
    // The editing bit speaks of the selected row's note. For a click on any other row it is
    // removed, so that row's note is not taken for the one being edited.
    if (!m_outlineView || row != m_outlineView->selectedRow())
        status &= ~quint64(EditingNote);
    return status;
}

QList<TLItemTreeNode*> TLContentViewController::_allVisibleNodes() const {
    TLItemTreeNode* root = m_treeController ? m_treeController->rootNode() : nullptr;
    // The invisible root is not in the list; without a tree controller or a root the list is
    // empty.
    return root ? root->descendants() : QList<TLItemTreeNode*>();
}

QList<TLItemTreeNode*> TLContentViewController::selectedNodesForNotes() const {
    return m_treeController ? m_treeController->selectedNodes() : QList<TLItemTreeNode*>();
}

// --- Commands

void TLContentViewController::toggleEditingNote(QObject*) {
    TLOutlineView* outlineView = m_outlineView.data();
    const quint64 status = _selectedNodesNotesStatusForNodes(selectedNodesForNotes());
    const NoteMasks& m = masks();
    // The conditions match those of the menu item's validator, so a call that gets this far
    // without them has bypassed the menu's check and is recorded.
    if (!outlineView || m.notSingleSelection.matches(status) || !outlineView->canChangeOutlineContent()) {
        recordUnreachable();
        return;
    }
    if (m.editingNote.matches(status)) {
        // Editing a note, inline or in the pane, turns back to the row's text. The outline view
        // takes the focus first, which ends the note's edit, and the row to edit is looked up
        // after that.
        makeOutlineViewFirstResponder();
        const int row = outlineView->firstSelectedRow();
        outlineView->editRow(row, outlineView->firstEditableColumnInRow(row), [](QTextEdit* editor) {
            // The caret is placed behind the text and nothing is selected, so the next key adds to
            // the row and does not replace it.
            QTextCursor cursor = editor->textCursor();
            cursor.movePosition(QTextCursor::End);
            editor->setTextCursor(cursor);
            editor->ensureCursorVisible();
        });
    } else if (m.singleNotEditingNote.matches(status)) {
        editNoteAndSelectRange(NoGivenSelection);
    } else {
        recordUnreachable();
    }
    // The member is asked again and not the local pointer, because the edits above may have run
    // other code in between.
    if (m_outlineView)
        m_outlineView->layoutCellsIfNecessary();
}

bool TLContentViewController::validateToggleEditingNoteMenuItem(kit::MenuItem& item) {
    const quint64 status = _selectedNodesNotesStatusForNodes(selectedNodesForNotes());
    const NoteMasks& m = masks();
    // The first mask requires both OneRow and EditingNote (12), which already rules out the other
    // two, so it alone decides between the titles.
    const bool returnsToOutline = m.editingNote.matches(status) && !m.notSingleSelection.matches(status) &&
                                  !m.singleNotEditingNote.matches(status);
    item.setTitle(kit::localized(returnsToOutline ? QStringLiteral("Edit Outline") : QStringLiteral("Edit Note")));
    return !m.notSingleSelection.matches(status) && m_outlineView && m_outlineView->canChangeOutlineContent();
}

void TLContentViewController::toggleNoteVisibility(QObject*) {
    TLOutlineView* outlineView = m_outlineView.data();
    if (!outlineView)
        return;
    const QList<TLItemTreeNode*> selected = selectedNodesForNotes();
    const quint64 status = _selectedNodesNotesStatusForNodes(selected);
    const NoteMasks& m = masks();
    // With notes in the pane, the command moves the pane whatever rows are selected. No row's own
    // note is opened or closed, so this branch returns without laying the rows out again.
    if (m.inPaneExpanded.matches(status) || m.inPaneCollapsed.matches(status)) {
        if (m.inPaneExpanded.matches(status))
            _collapseNotePane();
        else
            _expandNotePane();
        outlineView->updateTouchBarForCurrentState(true);
        return;
    }
    if (m.editingInLine.matches(status)) {
        outlineView->commitEditing(); // the row gives up its note editor before the note closes
        if (TLItemTreeNode* node = outlineView->selectedNode())
            outlineView->setNodeNoteExpanded(node, false);
        // With the note editor gone, the focus goes to the outline view and the row is selected
        // again, so the user is left on the row and not in its text.
        makeOutlineViewFirstResponder();
        outlineView->selectRow(outlineView->firstSelectedRow());
    } else if (m.multipleSomeCanExpand.matches(status) || m.singleCanExpand.matches(status)) {
        // All selected rows are opened, including those already open. A selection with one open
        // and one closed note goes from 80 to 16, so the next use of the command hides both.
        _setNoteExpandedForNodes(true, selected);
    } else if (m.multipleAllExpanded.matches(status) || m.singleExpanded.matches(status)) {
        _setNoteExpandedForNodes(false, selected);
    } else {
        // The words that get here are those of the cases that are not enabled, such as no
        // selection or empty notes only, which the validator keeps from being chosen.
        recordUnreachable();
    }
    outlineView->layoutCellsIfNecessary();
    outlineView->updateTouchBarForCurrentState(true);
}

bool TLContentViewController::validateToggleNoteVisibilityMenuItem(kit::MenuItem& item) {
    const VisibilityCase* c = visibilityCaseForStatus(_selectedNodesNotesStatusForNodes(selectedNodesForNotes()));
    // The cases cover each word that _selectedNodesNotesStatusForNodes can build: the pane open or
    // collapsed, inline editing, and, for no row, one row and several rows, each state of the
    // notes.
    if (!c) {
        recordUnreachable();
        return false;
    }
    item.setTitle(kit::localized(QString::fromLatin1(c->title)));
    return c->enabled;
}

int TLContentViewController::noteVisibilityToggleAction() {
    const VisibilityCase* c = visibilityCaseForStatus(_selectedNodesNotesStatusForNodes(selectedNodesForNotes()));
    // 1 means that the command would hide and 0 that it would show. 0 is also the answer if no
    // case matches.
    return c && c->hides ? 1 : 0;
}

void TLContentViewController::toggleAllNoteVisibility(QObject*) {
    // The word is built from all of the tree's nodes and not from the selection, but by the same
    // rules.
    _performToggleAllNoteVisibilityForStatus(allNotesActionForStatus(_selectedNodesNotesStatusForNodes(_allVisibleNodes())));
}

bool TLContentViewController::validateToggleAllNoteVisibilityMenuItem(kit::MenuItem& item) {
    const int action = allNotesActionForStatus(_selectedNodesNotesStatusForNodes(_allVisibleNodes()));
    item.setTitle(kit::localized(action == 2 ? QStringLiteral("Hide All Notes") : QStringLiteral("Show All Notes")));
    // The item is disabled for action 0, so _performToggleAllNoteVisibilityForStatus is not called
    // from the menu with nothing to do.
    return action == 1 || action == 2;
}

void TLContentViewController::_performToggleAllNoteVisibilityForStatus(int action) {
    if (action == 1 || action == 2)
        _setNoteExpandedForNodes(action == 1, _allVisibleNodes());
    else
        recordUnreachable();
    if (m_outlineView)
        m_outlineView->layoutCellsIfNecessary();
}

void TLContentViewController::_setNoteExpandedForNodes(bool expanded, const QList<TLItemTreeNode*>& nodes) {
    if (!m_outlineView)
        return;
    for (TLItemTreeNode* node : nodes)
        m_outlineView->setNodeNoteExpanded(node, expanded);
}

// A click in a row's note icon moves the pane if notes are shown there, and otherwise opens,
// closes or starts the row's inline note. With the Option key it acts on all notes.
void TLContentViewController::noteIconCellClickedInRow(int row, Qt::KeyboardModifiers modifiers) {
    TLOutlineView* outlineView = m_outlineView.data();
    if (!outlineView)
        return;
    const quint64 status = _selectedNodesNotesStatusForClickedRow(row);
    const NoteMasks& m = masks();
    if (m.iconInPaneCollapsed.matches(status)) {
        // A click on any row's icon opens a collapsed pane and selects that row, so the pane shows
        // the clicked note and not the former one.
        _expandNotePane();
        outlineView->selectRow(row);
        return;
    }
    // A clicked row's word always has OneRow, so an open pane gives at least 9 and matches. No
    // word with InPane gets past this point, and the rest deals with inline notes only.
    if (m.inPaneExpandedSingle.matches(status)) {
        // A second click on the selected row's icon closes the pane; a click on another row only
        // changes which note it shows.
        if (row == outlineView->selectedRow())
            _collapseNotePane();
        else
            outlineView->selectRow(row);
        return;
    }
    TLItemTreeNode* node = outlineView->nodeAtRow(row);
    if (modifiers & Qt::AltModifier) {
        // Option-click on an empty note has nothing to show or hide.
        const int action = allNotesActionForStatus(_selectedNodesNotesStatusForClickedRow(row));
        if (action != 0)
            _performToggleAllNoteVisibilityForStatus(action);
    } else if (m.inLineNonEmptyExpanded.matches(status) || m.inLineEmptyExpanded.matches(status)) {
        outlineView->setNodeNoteExpanded(node, false);
    } else if (m.inLineNonEmptyCollapsed.matches(status)) {
        outlineView->setNodeNoteExpanded(node, true);
    } else if (m.inLineEmptyCollapsed.matches(status)) {
        makeOutlineViewFirstResponder();
        // An empty note that is not open (40) has no text to show, so the click starts editing it.
        outlineView->editNote(node, NoGivenSelection);
    } else {
        recordUnreachable();
    }
    outlineView->layoutCellsIfNecessary();
}

void TLContentViewController::registerNoteCommands() {
    addMenuCommand(QStringLiteral("toggleEditingNote:"), &TLContentViewController::toggleEditingNote,
                   &TLContentViewController::validateToggleEditingNoteMenuItem);
    addMenuCommand(QStringLiteral("toggleNoteVisibility:"), &TLContentViewController::toggleNoteVisibility,
                   &TLContentViewController::validateToggleNoteVisibilityMenuItem);
    addMenuCommand(QStringLiteral("toggleAllNoteVisibility:"), &TLContentViewController::toggleAllNoteVisibility,
                   &TLContentViewController::validateToggleAllNoteVisibilityMenuItem);
}

// --- Row numbering, carried out by the tree controller, which is not in the responder chain itself

VSStyleList TLContentViewController::effectiveSelectedStyles() const {
    return m_treeController ? m_treeController->effectiveSelectedStyles() : VSStyleList();
}

void TLContentViewController::registerRowNumberingCommands() {
    using Kind = kit::UserInterfaceItem::Kind;
    const auto menuItem = [](kit::UserInterfaceItem& item) { return dynamic_cast<kit::MenuItem*>(&item); };
    struct Command {
        // The action name and the two member functions belong together: one carries the command
        // out on the tree controller and the other decides whether its menu item is enabled.
        const char* action;
        void (ContentTreeController::*perform)(QObject*);
        bool (ContentTreeController::*validate)(kit::MenuItem&) const;
    };
    const Command commands[] = {
        {"takeHeadingFrom:", &ContentTreeController::takeHeadingFrom,
         &ContentTreeController::validateTakeHeadingFromMenuItem},
        {"takePrefixAndSuffixFrom:", &ContentTreeController::takePrefixAndSuffixFrom,
         &ContentTreeController::validateTakePrefixAndSuffixFromMenuItem},
    };
    for (const Command& command : commands) {
        const QString name = QString::fromLatin1(command.action);
        // The function pointer is copied into the handler, because the table is a local array that
        // is gone by the time the command runs. The tree controller is looked up at each call and
        // may be missing.
        addAction(name, [this, perform = command.perform](QObject* sender) {
            if (m_treeController)
                (m_treeController.get()->*perform)(sender);
        });
        addValidator(derivedValidatorName(name, Kind::MenuItem),
                     [this, menuItem, validate = command.validate](kit::UserInterfaceItem& item) {
                         // The cast gives null for an interface item that is not a menu item, and
                         // the command then counts as disabled.
                         kit::MenuItem* menu = menuItem(item);
                         return m_treeController && menu && (m_treeController.get()->*validate)(*menu);
                     });
    }
    const std::pair<const char*, const VSStyleAttribute*> toggles[] = {
        {"toggleContinuesAcrossParentsHeading:", TLHeading::continuesAcrossParentsStyleAttribute()},
        {"toggleSkipsNonmatchingHeading:", TLHeading::skipsNonMatchingTypeStyleAttribute()},
    };
    for (const auto& [action, attribute] : toggles) {
        const QString name = QString::fromLatin1(action);
        // The attribute is captured under a new name binding because C++17 does not let a lambda
        // capture a structured binding directly.
        addAction(name, [this, attribute = attribute](QObject*) {
            if (m_treeController)
                m_treeController->toggleHeadingAttribute(attribute);
        });
        addValidator(derivedValidatorName(name, Kind::MenuItem),
                     [this, menuItem, attribute = attribute](kit::UserInterfaceItem& item) {
                         // The check mark shows the attribute's state for the present selection,
                         // and off without a tree controller. Unlike the two commands above, these
                         // stay enabled in every case.
                         if (kit::MenuItem* menu = menuItem(item))
                             menu->setState(m_treeController ? m_treeController->headingAttributeState(attribute)
                                                             : kit::ControlState::Off);
                         return true;
                     });
    }
}

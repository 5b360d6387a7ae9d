// Find, Replace and Check Spelling over the window's texts: the text being edited, then the rows in outline order.
#include "App/Window/TLWindowController.h"

#include "App/Content/ColumnMap.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLFindPattern.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewCell.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/TLView/TLTextViewFind.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SpellingPanel.h"
#include "Platform/Text/SpellChecker.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// Find and Check Spelling share one walk, _scanContent: the rest of the text being edited, then
// the rows, and last, when wrapping, the beginning of that text. The callers supply three
// callbacks, which search an open text view, find a matching cell in the tree, and mark the hit in
// the editor opened for that cell. Replacing a single hit works on the current text selection,
// whereas Replace All ends the edit and changes the outline's model directly. The spelling panel
// sends its chosen guess back through changeSpelling, which replaces the word only while it is
// still selected.
TLFindPattern modelPattern(const VAFindPattern& pattern) {
    TLFindPattern model;
    model.findString = pattern.findString;
    model.replaceString = pattern.replaceString;
    // The panel states case the other way round: ignoreCase true becomes caseSensitive false.
    model.caseSensitive = !pattern.ignoreCase;
    model.wholeWords = pattern.wholeWord;
    model.regularExpression = pattern.regularExpression;
    return model;
}

// Every row the window's tree holds, collapsed ones included, in outline order.
QList<TLItemTreeNode*> allRows(const ContentTreeController& tree) {
    return tree.rootNode() ? tree.rootNode()->descendants() : QList<TLItemTreeNode*>();
}

} // namespace

void TLWindowController::registerSearchAndFindCommands() {
    kit::Responder::addAction(QStringLiteral("_changeSearchScope:"),
                              [this](QObject* sender) { _changeSearchScope(sender); });
    kit::Responder::addAction(QStringLiteral("saveSearchAsFilter:"),
                              [this](QObject* sender) { saveSearchAsFilter(sender); });
    kit::Responder::addAction(QStringLiteral("checkSpelling:"), [this](QObject* sender) { checkSpelling(sender); });
    kit::Responder::addAction(QStringLiteral("changeSpelling:"), [this](QObject* sender) { changeSpelling(sender); });
    const auto menu = kit::UserInterfaceItem::Kind::MenuItem;
    // These three commands are enabled only while the window has an outline. changeSpelling: gets
    // no validator here and checks its own conditions when it runs.
    for (const QString& action : {QStringLiteral("_changeSearchScope:"), QStringLiteral("saveSearchAsFilter:"),
                                  QStringLiteral("checkSpelling:")})
        addValidator(derivedValidatorName(action, menu), [this](kit::UserInterfaceItem&) { return outline() != nullptr; });
}

QTextEdit* TLWindowController::textBeingEdited() const {
    TLOutlineView* view = outlineView();
    // An open cell editor comes first. The note counts only while it has the keyboard focus, since
    // its view can exist without being edited; with neither, the result is null.
    if (view && view->isEditing() && view->fieldEditor())
        return view->fieldEditor();
    TLContentNoteTextView* note = m_contentViewController ? m_contentViewController->noteTextView() : nullptr;
    return note && note->isOrContainsFirstResponder() ? note : nullptr;
}

// Returns true once a hit has been shown. The callbacks run before this returns, so callers may
// capture locals by reference. The third argument of scanContent means "do not wrap": true for the
// first pass, false for the last.
bool TLWindowController::_scanContent(const ScanContent& scanContent, const ScanInterior& scanInterior,
                                      const MatchedInterior& matchedInterior, bool forward, bool wrap) {
    TLOutlineView* view = outlineView();
    ContentTreeController* tree = treeController();
    TLOutline* current = outline();
    if (!m_contentViewController || !view || !tree || !current)
        return false;
    bool startedInText = false;
    // Also reports whether the search starts inside a text; only then is the edited text scanned,
    // before and after the rows.
    const std::optional<TLSelection> start = m_contentViewController->_startingSelectionForFind(&startedInText);
    // First the rest of the text being edited, without wrapping.
    QTextEdit* edited = startedInText ? textBeingEdited() : nullptr;
    if (edited && scanContent(edited, forward, true))
        return true;
    // Only visible columns are searched. startedInText tells the row search that the starting
    // cell's text has had its own pass.
    const std::optional<TLSelection> match =
        scanInterior(*tree, tree->searchSortedVisibleItemTreeColumns(), start, startedInText, forward, wrap);
    // A match is used only if its row has a node in this window's tree and its column is in the
    // schema; otherwise the code goes on to the wrapping pass.
    TLItemTreeNode* node = match ? tree->nodeForObject(match->row()) : nullptr;
    const TLColumn* column = match ? current->baseSchema()->columnForIdentifier(match->column) : nullptr;
    if (node && column) {
        // Choosing the row ends the edit in progress, as a click would: the hit is edited anew. A text that fits
        // no value keeps its editor (the view said so): Find stays there.
        if (!view->commitEditing())
            return false;
        view->revealNode(node);
        // A row inside a collapsed parent has no row number until it is revealed and the view has
        // handled the queued changes, so rowForNode must come after both steps.
        view->flushQueuedNotifications();
        const int row = view->rowForNode(node);
        view->selectRow(row);
        if (column == current->baseSchema()->noteColumn()) {
            // Where in the note is found again in its text: the note opens with no place chosen.
            if (auto* note = qobject_cast<QTextEdit*>(
                    m_contentViewController->editNoteAndSelectRange(kit::TextRange(TLNotFound, 1))))
                matchedInterior(note, forward);
            // The row is already selected, so this counts as a hit even if no text view came back
            // to mark the place in.
            return true;
        }
        // The match names a model column, which the column map turns into the view's identifier.
        // Without a table column the row is still selected and scrolled to.
        TLTableColumn* tableColumn = view->defaultRowLayout()->tableColumnWithIdentifier(
            tree->columnMap()->viewColumnIdentifierForModelColumn(column));
        const TLOutlineViewCell* cell = tableColumn ? tableColumn->dataCell() : nullptr;
        // A check box is toggled by "editing" it: such cells are only shown.
        const bool editsAsText = cell && (cell->editKind() == TLOutlineViewCell::EditKind::FieldEditor ||
                                          cell->editKind() == TLOutlineViewCell::EditKind::Widget);
        if (editsAsText)
            view->editRow(row, tableColumn, [](QTextEdit* fieldEditor) { fieldEditor->selectAll(); });
        // editRow may not have opened an editor, so this is asked again before the field editor is
        // used; if there is none, the cell is only scrolled into view.
        if (editsAsText && view->isEditing() && view->fieldEditor()) {
            matchedInterior(view->fieldEditor(), forward);
        } else {
            view->scrollRowToVisible(row);
            if (tableColumn)
                view->scrollColumnToVisible(tableColumn);
        }
        return true;
    }
    // Last, when wrapping, the edited text before the insertion point.
    if (wrap && edited)
        return scanContent(edited, forward, false);
    return false;
}

// --- The Find panel's target ---

bool TLWindowController::findPattern(const VAFindPattern& pattern, bool backwards, bool wrap) {
    const TLFindPattern find = modelPattern(pattern);
    // A pattern that is not valid is reported as not found, before any edit is committed or row
    // selected.
    if (!find.isValid())
        return false;
    return _scanContent(
        [&](QTextEdit* textView, bool forward, bool noWrap) {
            // The callback speaks of forward and noWrap, the function of backwards and wrap, so
            // both flags are inverted.
            return TLTextViewFindPattern(textView, find, !forward, !noWrap);
        },
        [&](ContentTreeController& tree, const QList<TLItemTreeColumn*>& columns,
            const std::optional<TLSelection>& start, bool startedInText, bool forward, bool wrapping) {
            // The flags combine as bits: a backward, wrapping search begun in a text sets all
            // three.
            int options = 0;
            if (!forward)
                options |= TLItemTreeController::FindBackwards;
            if (wrapping)
                options |= TLItemTreeController::FindWrapAround;
            if (startedInText)
                options |= TLItemTreeController::FindStartedInText;
            return tree.findSelectionWithPattern(find, allRows(tree), columns, start, options);
        },
        [&](QTextEdit* textView, bool forward) {
            // This editor was just opened, so its selection says nothing about where the search
            // stood and is ignored.
            TLTextViewFindPatternIgnoringSelection(textView, find, !forward, true);
        },
        !backwards, wrap);
}

QString TLWindowController::selectedString() const {
    TLOutlineView* view = outlineView();
    const QTextEdit* text = view && view->isEditing() ? view->fieldEditor() : nullptr;
    // Unlike textBeingEdited, this takes the note even without the focus, so a note's selection
    // can still be read while a panel is in front.
    if (!text && m_contentViewController)
        text = m_contentViewController->noteTextView();
    // Going through the fragment gives line breaks as newlines; QTextCursor::selectedText would
    // give Unicode paragraph separators.
    return text ? text->textCursor().selection().toPlainText() : QString();
}

void TLWindowController::replaceSelectionWithString(const QString& string) {
    TLOutlineView* view = outlineView();
    if (view && view->isEditing() && view->fieldEditor()) {
        // In a cell editor the string goes in at the caret even when nothing is selected; the note
        // below is changed only if it has a selection.
        view->fieldEditor()->insertPlainText(string);
        return;
    }
    TLContentNoteTextView* note = m_contentViewController ? m_contentViewController->noteTextView() : nullptr;
    if (note && note->textCursor().hasSelection())
        note->insertPlainText(string);
}

int TLWindowController::replaceAllOfPattern(const VAFindPattern& pattern) {
    TLOutline* current = outline();
    ContentTreeController* tree = treeController();
    if (!current || !tree)
        return 0;
    // An edit that cannot end (a text that fits no value) keeps the document as it is.
    if (TLOutlineView* view = outlineView(); view && !view->commitEditing())
        return 0;
    QList<TLItem*> items;
    // With a focus, only the focused branches are changed, and rows outside stay as they are.
    // Without one, every item below the root is taken.
    if (tree->focusItemSet().isFocused()) {
        for (TLItem* top : tree->focusItemSet().currentTopItems(current->rootItem()))
            top->apply([&](TLItem* item) {
                items << item;
                return true;
            });
    } else {
        items = current->rootItem()->descendents();
    }
    // All columns of the schema take part, hidden ones too, whereas Find looks only at the visible
    // ones.
    QList<TLColumn*> columns;
    for (const TLColumn::Ptr& column : current->baseSchema()->columns())
        columns << column.get();
    const int count = current->replaceAllOfPattern(modelPattern(pattern), items, columns, {});
    // When nothing was replaced there is no undo step of this command to name.
    if (kit::UndoManager* undo = undoManager(); undo && count > 0)
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Replace All")));
    return count;
}

// --- Spelling ---

namespace {

// Shows a misspelled word: the panel names it, the text view selects it.
void showMisspelling(kit::SpellChecker& checker, QTextEdit* textView, const QString& text, kit::TextRange range) {
    // The range must be a real one (location 0 or more) and must count in the view's own plain
    // text, because the same offsets cut out the word and select it.
    checker.updateSpellingPanelWithMisspelledWord(text.mid(range.location, range.length));
    TLTextViewSelectAndShowRange(textView, range);
}

} // namespace

void TLWindowController::checkSpelling(QObject*) {
    kit::SpellChecker& checker = kit::SpellChecker::shared();
    kit::SpellingPanel::shared(); // the panel follows the checker's word from now on
    // Always runs forward and with wrapping, as the last two arguments say, so the callbacks leave
    // their direction parameters unnamed.
    const bool found = _scanContent(
        [&](QTextEdit* textView, bool, bool noWrap) {
            const QString text = textView->document()->toPlainText();
            if (text.isEmpty())
                return false;
            const kit::TextRange selection = TLTextViewSelectedRange(textView);
            // "No selection" (location -1) starts at the beginning.
            const int from = selection.location < 0 ? 0 : selection.location + selection.length;
            // Starting after the selection makes a repeated command move on: a word selected at 4
            // with length 3 gives a start of 7. Only the last pass of _scanContent lets the
            // checker wrap to the beginning.
            const kit::TextRange range = checker.checkSpellingOfString(text, from, checker.language(), !noWrap);
            if (range.location < 0)
                return false;
            showMisspelling(checker, textView, text, range);
            return true;
        },
        [&](ContentTreeController& tree, const QList<TLItemTreeColumn*>& columns,
            const std::optional<TLSelection>& start, bool startedInText, bool, bool) {
            return tree.checkSpellingOfNodes(allRows(tree), columns, start, startedInText, checker);
        },
        [&](QTextEdit* textView, bool) {
            const QString text = textView->document()->toPlainText();
            // The editor was opened for this cell, so the check starts at 0 and marks the first
            // misspelled word in it.
            const kit::TextRange range = checker.checkSpellingOfString(text, 0, checker.language(), false);
            if (range.location >= 0)
                showMisspelling(checker, textView, text, range);
        },
        true, true);
    // With nothing left to correct, the panel is given an empty word in place of the last one it
    // named.
    if (!found)
        checker.updateSpellingPanelWithMisspelledWord(QString());
}

void TLWindowController::changeSpelling(QObject* sender) {
    auto* panel = qobject_cast<kit::SpellingPanel*>(sender);
    // A sender other than the spelling panel leaves the guess empty, and the test below then stops
    // before it reads panel->word().
    const QString guess = panel ? panel->selectedGuess() : QString();
    // Only the word the panel names is changed: the selection may have moved since.
    if (guess.isEmpty() || !textBeingEdited() || selectedString() != panel->word()) {
        kit::Application::shared().beep();
        return;
    }
    // The misspelled word is the selection at this point, so inserting the guess replaces it: with
    // "teh" selected and "the" chosen, the text reads "the".
    replaceSelectionWithString(guess);
}

/*
 * Edits rich text in place and keeps a styled text storage that can follow the document. Typing
 * changes the QTextDocument, whose contentsChange signal reaches documentContentsChanged; that
 * either marks the storage stale or copies the text over and reports the edit. Changes the other
 * way enter through TextStorage::setAttributedString, which rewrites the document while
 * m_replacingText silences the signal handler. There is no storage until beginTrackingText has
 * run. Menu commands arrive as responder actions, while the keys that end or move the edit go out
 * as signals or calls to the view.
 */
#include "Frameworks/TLView/TLFieldEditor.h"

#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Text/TextAttachment.h"
#include "Platform/Text/TextAttachmentRenderer.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Text/AttributedString.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QMimeData>
#include <QTextDocumentFragment>

#include <cmath>

namespace {
const QString UndoAction = QStringLiteral("undo:");
const QString RedoAction = QStringLiteral("redo:");

// Characters without a weight or slant of their own show the editor's font.
bool formatHasFontTrait(const QTextCharFormat& format, const QFont& font, int trait) {
    if (trait == TLOutlineView::ItalicFontTrait)
        return format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : font.italic();
    // A trait other than italic is answered as bold. The test is a threshold, so weights heavier
    // than bold count too.
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : font.weight();
    return weight >= VSTextWeightForStyleWeight(VSStyle::BoldFontWeight);
}
} // namespace

TLFieldEditor::TLFieldEditor(TLOutlineView* view, QWidget* parent)
    : QTextEdit(parent)
    , m_view(view) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // With this off, QTextEdit does not use Tab to move the focus, so the key reaches
    // keyPressEvent and becomes tabRequested.
    setTabChangesFocus(false);
    // Without a margin the document's size is that of its text, which is what documentHeight
    // reports.
    document()->setDocumentMargin(0);
    kit::TextAttachmentRenderer::installOn(document());
    setObjectName(QStringLiteral("TLFieldEditor"));
    attachToWidget(this);
    Responder::addAction(QStringLiteral("cut:"), [this](QObject*) { cut(); });
    Responder::addAction(QStringLiteral("copy:"), [this](QObject*) { copy(); });
    Responder::addAction(QStringLiteral("paste:"), [this](QObject*) { paste(); });
    Responder::addAction(QStringLiteral("selectAll:"), [this](QObject*) { selectAll(); });
    Responder::addAction(QStringLiteral("delete:"), [this](QObject*) {
        QTextCursor cursor = textCursor();
        // With nothing selected, Delete takes the character after the cursor. At the end of the
        // text the cursor cannot move, so nothing is removed.
        if (!cursor.hasSelection())
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    Responder::addAction(UndoAction, [this](QObject*) { undo(); });
    Responder::addAction(RedoAction, [this](QObject*) { redo(); });
    for (const QString& command : dateInsertionCommands())
        Responder::addAction(command, [this, command](QObject*) {
            // Validation is repeated here because an action can be sent without its menu item
            // having been validated. A true result from fieldEditorDoCommand means the command has
            // been dealt with, and no text is inserted. The lambda captures the command by value
            // since it outlives the loop.
            if (!m_view->validateFieldEditorAction(command) || m_view->fieldEditorDoCommand(this, command))
                return;
            insertPlainText(textForDateCommand(command, QDateTime::currentDateTime(), QLocale()));
        });
}

TLFieldEditor::~TLFieldEditor() {
    // The storage's delegate must not hear of the text going with the editor.
    if (m_storage)
        m_storage->setDelegate(nullptr);
}

const QStringList& TLFieldEditor::dateInsertionCommands() {
    static const QStringList commands{QStringLiteral("insertShortDate:"), QStringLiteral("insertLongDate:"),
                                      QStringLiteral("insertTime:"), QStringLiteral("insertShortDateAndTime:"),
                                      QStringLiteral("insertLongDateAndTime:")};
    return commands;
}

TLFieldEditor::TextStorage::TextStorage(TLFieldEditor* editor, std::shared_ptr<VSStyle> baseStyle)
    : VSStyledTextStorage(std::move(baseStyle))
    , m_editor(editor) {}

void TLFieldEditor::TextStorage::takeEditorText(int mask, kit::TextRange range, int changeInLength) {
    // The delegate is detached during the copy, so that it hears of one edit with its real range
    // and not of the whole text being replaced.
    VSTextStorageDelegate* told = delegate();
    setDelegate(nullptr);
    // The base class's version is called by name: the override in this class would write the text
    // back into the document it came from.
    VSStyledTextStorage::setAttributedString(kit::AttributedString::fromTextDocument(*m_editor->document()));
    setDelegate(told);
    // A mask of 0 makes this a silent copy, as used for the first fill and for catching up.
    if (!told || mask == 0)
        return;
    told->textStorageWillProcessEditing(this);
    // QTextDocument can count its closing paragraph separator in a reported change, and the
    // storage has no character for it. With 3 characters of text, a reported range of 0 to 4 is
    // cut to 0 to 3.
    told->textStorageDidProcessEditing(this, mask, range.intersected(kit::TextRange(0, length())), changeInLength);
}

void TLFieldEditor::TextStorage::setAttributedString(const kit::AttributedString& text) {
    // Whoever replaces the text here already knows of it, so the delegate is not told by the base
    // class.
    VSTextStorageDelegate* told = delegate();
    setDelegate(nullptr);
    VSStyledTextStorage::setAttributedString(text);
    setDelegate(told);
    QTextDocument* document = m_editor->document();
    // The default font and the zero margin are set again after the write, so the editor keeps its
    // look whatever the write does to them.
    const QFont font = document->defaultFont();
    // Writing to the document emits contentsChange. Without this flag documentContentsChanged
    // would take the replacement for local typing and report it as a new edit.
    m_editor->m_replacingText = true;
    // Another's change is not the local user's typing: the editor's typing undo (by position) cannot survive it.
    document->setUndoRedoEnabled(false);
    attributedString().writeToTextDocument(document);
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(true);
    m_editor->m_replacingText = false;
}

void TLFieldEditor::beginTrackingText(std::shared_ptr<VSStyle> baseStyle) {
    m_storage = std::make_unique<TextStorage>(this, std::move(baseStyle));
    // The storage is filled before the signal is connected, so the first change is measured
    // against the text the editor already held.
    m_storage->takeEditorText(0, {}, 0);
    connect(document(), &QTextDocument::contentsChange, this, &TLFieldEditor::documentContentsChanged);
}

VSStyledTextStorage* TLFieldEditor::textStorage() const {
    // Catching up happens on reading, which is why the flag is mutable. The copy is silent: the
    // delegate does not hear of the typing it takes in.
    if (m_storage && m_storageStale) {
        m_storageStale = false;
        m_storage->takeEditorText(0, {}, 0);
    }
    return m_storage.get();
}

void TLFieldEditor::documentContentsChanged(int position, int charsRemoved, int charsAdded) {
    if (!m_storage || m_replacingText)
        return;
    // Outside a shared cell only the flag is set, which spares a copy of the whole text on each
    // keystroke. It stays set until textStorage() is called or a change arrives with the cell
    // shared.
    if (!m_view->collaborationEditingContext()) {
        m_storageStale = true;
        return;
    }
    const kit::TextRange range(position, charsAdded);
    // This comes before the storage is updated, although the document has already changed by now.
    m_view->collaborationTextViewShouldChangeTextInRange(this, range, QString());
    if (m_storageStale) {
        // Out of step since the cell became shared: the whole text is news.
        m_storageStale = false;
        // characterCount() includes the closing paragraph separator, hence the 1 taken off. If the
        // text now has 12 characters and the stale storage 9, the delegate is told of range 0 to
        // 12 and a change of 3.
        const int length = document()->characterCount() - 1;
        m_storage->takeEditorText(VSTextStorageDelegate::EditedCharacters | VSTextStorageDelegate::EditedAttributes,
                                  kit::TextRange(0, length), length - m_storage->length());
        return;
    }
    const QString before = m_storage->string();
    const QString after = document()->toRawText().chopped(1);
    if (after.size() == before.size() && charsAdded == charsRemoved &&
        kit::AttributedString::fromTextDocument(*document()).string() == before) {
        // The formatting alone changed.
        m_storage->takeEditorText(0, {}, 0);
        m_view->collaborationTextViewDidChangeStyleInRange(this, range);
        return;
    }
    // A pure deletion leaves no new characters whose attributes could matter, so only the
    // characters bit is set. Removing 3 characters and adding 1 at position 5 reports a range of
    // length 1 at 5 and a change of -2.
    const int mask =
        VSTextStorageDelegate::EditedCharacters | (charsAdded > 0 ? VSTextStorageDelegate::EditedAttributes : 0);
    m_storage->takeEditorText(mask, range, charsAdded - charsRemoved);
}

QString TLFieldEditor::textForDateCommand(const QString& command, const QDateTime& when, const QLocale& locale) {
    // The time is in the short format for the long commands too; only the date's length differs
    // between them.
    const QString time = locale.toString(when.time(), QLocale::ShortFormat);
    if (command == QLatin1String("insertShortDate:"))
        return locale.toString(when.date(), QLocale::ShortFormat);
    if (command == QLatin1String("insertLongDate:"))
        return locale.toString(when.date(), QLocale::LongFormat);
    if (command == QLatin1String("insertTime:"))
        return time;
    if (command == QLatin1String("insertShortDateAndTime:"))
        return locale.toString(when.date(), QLocale::ShortFormat) + u' ' + time;
    if (command == QLatin1String("insertLongDateAndTime:"))
        return locale.toString(when.date(), QLocale::LongFormat) + u' ' + time;
    return {};
}

VSStyleList TLFieldEditor::effectiveSelectedStyles() const {
    const QTextCursor cursor = textCursor();
    // selectionStart() is the lower end whichever way the selection was made. Without a selection
    // the range has length 0 at the cursor.
    return m_view->editedTextStylesForRange(
        kit::TextRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
}

bool TLFieldEditor::selectionHasFontTrait(int trait) const {
    const QTextCursor cursor = textCursor();
    const QFont font = document()->defaultFont();
    // No characters means no fragments to look at, so the format that typing would use answers
    // instead.
    if (!cursor.hasSelection())
        return formatHasFontTrait(currentCharFormat(), font, trait);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next())
        for (auto fragments = block.begin(); !fragments.atEnd(); ++fragments) {
            const QTextFragment fragment = fragments.fragment();
            // Fragments that merely touch the selection do not count: for a selection from 4 to 8,
            // a fragment from 0 to 4 is skipped. One overlapping fragment without the trait makes
            // the answer false.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            if (!formatHasFontTrait(fragment.charFormat(), font, trait))
                return false;
        }
    return true;
}

void TLFieldEditor::setFontTraitOfSelection(int trait, bool on) {
    QTextCharFormat format;
    if (trait == TLOutlineView::ItalicFontTrait)
        format.setFontItalic(on);
    else
        format.setFontWeight(VSTextWeightForStyleWeight(on ? VSStyle::BoldFontWeight : VSStyle::RegularFontWeight));
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        mergeCurrentCharFormat(format);
}

void TLFieldEditor::insertFromMimeData(const QMimeData* source) {
    // Rows pasted or dropped into the editor go to the view, which pastes them as rows.
    if (m_view && m_view->pasteStructureFromFieldEditor(source))
        return;
    // Without HTML, or in an editor that takes no rich text, there is no formatting to clean and
    // QTextEdit's own paste does the work.
    if (!source || !acceptRichText() || !source->hasHtml()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Rich text becomes styled text first, so the delegate can take out the formatting the document cannot keep.
    QTextDocument pasted;
    pasted.setHtml(source->html());
    VSStyledTextStorage text(kit::AttributedString::fromTextDocument(pasted), m_view->editedTextBaseStyle());
    // The text is passed before it is written anywhere, so what the delegate changes in it is what
    // gets inserted.
    m_view->fieldEditorWillPasteStyledText(text, this);
    // A second scratch document takes the result, so that nothing from the parsed HTML gets in
    // except through the styled text.
    QTextDocument cleaned;
    cleaned.setDefaultFont(document()->defaultFont());
    text.attributedString().writeToTextDocument(&cleaned);
    textCursor().insertFragment(QTextDocumentFragment(&cleaned));
    ensureCursorVisible();
}

double TLFieldEditor::documentHeight() const {
    return document()->size().height();
}

void TLFieldEditor::setZoomFactorIfNeeded(double scale) {
    const double base = document()->defaultFont().pointSizeF();
    // A font sized in pixels has a point size of -1, which gives 0 steps here.
    const int steps = base > 0 ? int(std::lround(base * (scale - 1))) : 0;
    if (steps == m_zoomSteps)
        return;
    zoomIn(steps - m_zoomSteps);
    m_zoomSteps = steps;
}

bool TLFieldEditor::respondsToAction(const QString& action) const {
    // Without typing to take back, Undo and Redo belong to the document (the chain goes on to the window).
    if (action == UndoAction)
        return document()->isUndoAvailable();
    if (action == RedoAction)
        return document()->isRedoAvailable();
    return Responder::respondsToAction(action);
}

bool TLFieldEditor::validateUserInterfaceItem(kit::UserInterfaceItem& item) {
    const QString action = item.action();
    const bool hasSelection = textCursor().hasSelection();
    if (action == UndoAction || action == RedoAction) {
        const bool undoing = action == UndoAction;
        // An item that is not a menu item keeps its title; its enabled state is still worked out
        // below.
        if (auto* menuItem = qobject_cast<kit::MenuItem*>(item.itemObject())) {
            const QString name = QStringLiteral("Typing");
            menuItem->setTitle(undoing ? kit::UndoManager::undoMenuTitleForUndoActionName(name)
                                       : kit::UndoManager::redoMenuTitleForUndoActionName(name));
        }
        return undoing ? document()->isUndoAvailable() : document()->isRedoAvailable();
    }
    if (action == QLatin1String("cut:") || action == QLatin1String("copy:"))
        return hasSelection;
    if (action == QLatin1String("paste:")) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && canInsertFromMimeData(data);
    }
    if (action == QLatin1String("selectAll:"))
        return !document()->isEmpty();
    // No selection is needed, because the action then deletes the next character.
    if (action == QLatin1String("delete:"))
        return !document()->isEmpty();
    if (dateInsertionCommands().contains(action))
        return m_view->validateFieldEditorAction(action);
    return true;
}

void TLFieldEditor::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is left out of the mask, so Enter on the keypad commits just as Return
    // does.
    const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            emit commitRequested();
            return;
        }
        if (event->modifiers() & Qt::AltModifier) {
            textCursor().insertText(QStringLiteral("\n"));
            return;
        }
        // Return with Shift or Control, but without Alt, goes on to QTextEdit.
        break;
    case Qt::Key_Escape:
        emit escapeRequested();
        return;
    case Qt::Key_Tab:
        emit tabRequested(false);
        return;
    // Qt delivers Shift+Tab as a key of its own, Backtab.
    case Qt::Key_Backtab:
        emit tabRequested(true);
        return;
    case Qt::Key_Backspace:
        // The view is asked last, because the call may change rows and must happen only for a bare
        // Backspace at the very start. If it returns false, QTextEdit handles the key as usual.
        if (plain && !textCursor().hasSelection() && textCursor().atStart() && m_view->joinOrDeleteEditedRow(true))
            return;
        break;
    case Qt::Key_Delete:
        if (plain && !textCursor().hasSelection() && textCursor().atEnd() && m_view->joinOrDeleteEditedRow(false))
            return;
        break;
    default:
        break;
    }
    QTextEdit::keyPressEvent(event);
}

void TLFieldEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextCursor cursor = cursorForPosition(event->position().toPoint());
    // The attachment character lies before or after the point, whichever half was hit.
    for (int position : {cursor.position(), cursor.position() + 1}) {
        QTextCursor probe(document());
        // Valid cursor positions end at characterCount() - 1. In the text "ab", with a count of 3,
        // a click at 2 would probe 3 next, which is held to 2.
        probe.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
        // charFormat() describes the character before the cursor, so probing 3 and then 4 tests
        // the characters at 2 and 3.
        const kit::TextAttachment attachment = kit::textAttachmentOfFormat(probe.charFormat());
        if (!attachment.isNull()) {
            VSTextAttachment::open(attachment, m_view ? m_view->attachmentOwner() : nullptr);
            return;
        }
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

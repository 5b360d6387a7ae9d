/*
 * Searches a text edit's plain text for a pattern and selects the hit. Both public find functions
 * feed one helper, which picks a start offset from the selection, looks for a match in the given
 * direction and may try once more from the far end. A failed search leaves the selection as it
 * was.
 */
#include "Frameworks/TLView/TLTextViewFind.h"

#include "Frameworks/TLModel/TLFindPattern.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The match nearest to `from` in the search's direction, or none (location -1). Empty matches never count.
kit::TextRange matchFrom(const QString& text, const QRegularExpression& expression, int from, bool backwards) {
    if (!backwards) {
        for (int offset = from; offset <= text.size();) {
            // Matching the full text at an offset, rather than a cut string, lets lookbehinds and
            // word boundaries see what comes before.
            const QRegularExpressionMatch match = expression.match(text, offset);
            if (!match.hasMatch())
                break;
            if (match.capturedLength() > 0)
                return kit::TextRange(int(match.capturedStart()), int(match.capturedLength()));
            // Steps past an empty match so the loop advances: `x*` on "abxx" is empty at 0 and 1,
            // then finds "xx" at 2.
            offset = int(match.capturedStart()) + 1;
        }
        return kit::TextRange(-1, 0);
    }
    kit::TextRange last(-1, 0);
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Matches arrive in ascending order, so the last one ending by `from` is the nearest. For
        // "cat" in "cat cat cat" from 8, the hit is at 4.
        if (match.capturedEnd() > from)
            break;
        if (match.capturedLength() > 0)
            last = kit::TextRange(int(match.capturedStart()), int(match.capturedLength()));
    }
    return last;
}

bool findInView(QTextEdit* textView, const TLFindPattern& pattern, bool backwards, bool wrap, bool ignoreSelection) {
    if (!textView || !pattern.isValid())
        return false;
    const QRegularExpression expression = pattern.expression();
    // The document's characters, one per cursor position (paragraph ends as line breaks).
    const QString text = textView->document()->toPlainText();
    const kit::TextRange selection = TLTextViewSelectedRange(textView);
    // Starting at the selection's outer edge keeps a repeated search from finding the selected
    // match again.
    int from = backwards ? selection.location : selection.location + selection.length;
    if (ignoreSelection)
        from = backwards ? int(text.size()) : 0;
    kit::TextRange hit = matchFrom(text, expression, from, backwards);
    // The second pass covers the whole text, so a sole match that is already selected is found
    // again. Ignoring the selection starts at that far end anyway.
    if (hit.location < 0 && wrap && !ignoreSelection)
        hit = matchFrom(text, expression, backwards ? int(text.size()) : 0, backwards);
    if (hit.location < 0)
        return false;
    TLTextViewSelectAndShowRange(textView, hit);
    return true;
}

} // namespace

bool TLTextViewFindPattern(QTextEdit* textView, const TLFindPattern& pattern, bool backwards, bool wrap) {
    return findInView(textView, pattern, backwards, wrap, false);
}

bool TLTextViewFindPatternIgnoringSelection(QTextEdit* textView, const TLFindPattern& pattern, bool backwards,
                                            bool ignoreSelection) {
    return findInView(textView, pattern, backwards, false, ignoreSelection);
}

kit::TextRange TLTextViewSelectedRange(const QTextEdit* textView) {
    const QTextCursor cursor = textView->textCursor();
    return kit::TextRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

void TLTextViewSelectAndShowRange(QTextEdit* textView, kit::TextRange range) {
    QTextCursor cursor(textView->document());
    // The character count includes the final paragraph separator, so the last cursor position is
    // one less. In a text of 5 characters, a range at 3 of length 10 selects 3 to 5.
    const int end = textView->document()->characterCount() - 1;
    const int start = std::clamp(range.location, 0, std::max(0, end));
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + std::max(0, range.length), start, std::max(start, end)),
                       QTextCursor::KeepAnchor);
    textView->setTextCursor(cursor);
    textView->ensureCursorVisible();
}

#pragma once

#include "Platform/Text/TextRange.h"

class QTextEdit;
struct TLFindPattern;

// Find in a text view (the field editor, the note pane): a hit is selected and scrolled into view.

// From the selection: forward from its end, backwards from its start; with wrap, the rest of the text after that.
bool TLTextViewFindPattern(QTextEdit* textView, const TLFindPattern& pattern, bool backwards, bool wrap);
// Ignoring the selection: the first match of the whole text (the last one backwards); else as above without wrap.
bool TLTextViewFindPatternIgnoringSelection(QTextEdit* textView, const TLFindPattern& pattern, bool backwards,
                                            bool ignoreSelection);

// The view's selection as a range of its text; a range selected and brought into view.
kit::TextRange TLTextViewSelectedRange(const QTextEdit* textView);
void TLTextViewSelectAndShowRange(QTextEdit* textView, kit::TextRange range);

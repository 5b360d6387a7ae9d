/*
 * Turns a multi-line text editor into a one-line rich text field with a format menu. Typing and
 * formatting set m_changed, and editingFinished tells the owner to read the text through
 * attributedStringValue. Loading text through setAttributedStringValue clears the flag, so an
 * owner that reloads the field after storing it also ends the pending edit.
 */
#include "App/Preferences/TLRichTextLineField.h"

#include "Platform/Foundation/Bundle.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>
#include <QToolButton>

TLRichTextLineField::TLRichTextLineField(QWidget* parent)
    : QTextEdit(parent) {
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Parented to the field's parent, so the button can be laid out beside the field.
    m_formatButton = new QToolButton(parent);
    m_formatButton->setText(QStringLiteral("Aa"));
    m_formatButton->setToolTip(kit::localized(QStringLiteral("Format")));
    m_formatButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_formatButton);
    menu->addAction(kit::localized(QStringLiteral("Bold")), this, &TLRichTextLineField::toggleBold);
    menu->addAction(kit::localized(QStringLiteral("Italic")), this, &TLRichTextLineField::toggleItalic);
    menu->addAction(kit::localized(QStringLiteral("Font…")), this, &TLRichTextLineField::chooseFont);
    menu->addAction(kit::localized(QStringLiteral("Color…")), this, &TLRichTextLineField::chooseColor);
    m_formatButton->setMenu(menu);
    connect(this, &QTextEdit::textChanged, this, [this] { m_changed = true; });
}

kit::AttributedString TLRichTextLineField::attributedStringValue() const {
    return kit::AttributedString::fromTextDocument(*document());
}

void TLRichTextLineField::setAttributedStringValue(const kit::AttributedString& text) {
    // Without the blocker, writing the document would emit textChanged and be taken for a user
    // edit.
    const QSignalBlocker blocker(this);
    text.writeToTextDocument(document());
    m_changed = false;
}

// Only the palette changes; the document's own character formats stay as they are and no edit is
// recorded.
void TLRichTextLineField::setFieldTextColor(const QColor& color) {
    m_textColor = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

// Changes just the properties set in format and leaves the others. Formatting counts as a complete
// edit, so editingFinished goes out at once instead of waiting for Return or loss of focus.
void TLRichTextLineField::mergeFormat(const QTextCharFormat& format) {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    m_changed = true;
    emit editingFinished();
}

void TLRichTextLineField::toggleBold() {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    // One character format at the cursor's position decides for the whole range. With nothing
    // selected that is the end of the text, so a bold last character turns everything normal.
    // Weights above Bold count as bold too.
    format.setFontWeight(cursor.charFormat().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    mergeFormat(format);
}

void TLRichTextLineField::toggleItalic() {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontItalic(!cursor.charFormat().fontItalic());
    mergeFormat(format);
}

void TLRichTextLineField::chooseFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, currentFont(), this, kit::localized(QStringLiteral("Font")));
    if (!ok)
        return;
    QTextCharFormat format;
    // Sets all the font's properties, so the chosen font also replaces earlier bold and italic;
    // colour is kept.
    format.setFont(font);
    mergeFormat(format);
}

void TLRichTextLineField::chooseColor() {
    // Starts from the field's base colour, not the selection's. Cancelling returns an invalid
    // colour and changes nothing.
    const QColor color = QColorDialog::getColor(fieldTextColor(), this, kit::localized(QStringLiteral("Color")));
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(color);
    mergeFormat(format);
}

void TLRichTextLineField::keyPressEvent(QKeyEvent* event) {
    // Returning before the base class sees the key keeps a line break out of the text. The signal
    // goes out even when nothing changed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit editingFinished();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TLRichTextLineField::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // Passing through the field without an edit stays silent, so the owner stores nothing.
    if (m_changed)
        emit editingFinished();
}

QSize TLRichTextLineField::sizeHint() const {
    // One line of text, the frame above and below, and 8 pixels of room: a font height of 16 with
    // a frame of 1 gives 26. The fixed vertical size policy holds the field to this height.
    const int height = fontMetrics().height() + 2 * frameWidth() + 8;
    return {200, height};
}

QSize TLRichTextLineField::minimumSizeHint() const {
    return {80, sizeHint().height()};
}

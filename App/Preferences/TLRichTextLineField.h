#pragma once

#include "Platform/Text/AttributedString.h"

#include <QTextEdit>

class QToolButton;

// A one-line field of rich text: no wrapping, Return ends the edit, and a small menu beside it sets the font,
// bold, italic and colour of the selection (of the whole text when nothing is selected).
class TLRichTextLineField : public QTextEdit {
    Q_OBJECT
public:
    explicit TLRichTextLineField(QWidget* parent = nullptr);

    kit::AttributedString attributedStringValue() const;
    void setAttributedStringValue(const kit::AttributedString& text);
    // The colour of text without a colour of its own.
    void setFieldTextColor(const QColor& color);
    QColor fieldTextColor() const { return m_textColor; }
    // The format menu's button, to place beside the field.
    QToolButton* formatButton() const { return m_formatButton; }

    void toggleBold();
    void toggleItalic();
    void chooseFont();
    void chooseColor();

signals:
    void editingFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void mergeFormat(const QTextCharFormat& format);

    QToolButton* m_formatButton = nullptr;
    QColor m_textColor = Qt::black;
    bool m_changed = false;
};

#pragma once

#include "Platform/Text/TextRange.h"

#include <QColor>
#include <QRectF>
#include <QTextLayout>
#include <QWidget>

#include <limits>
#include <memory>

// One line of a Batch Find result, the matched characters underlined and tinted. The line does not wrap; when the
// view is narrower than the line it shifts the text so that the match stays in sight.
class BatchFindResultTextFieldCell : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    explicit BatchFindResultTextFieldCell(QWidget* parent = nullptr);

    QString stringValue() const { return m_string; }
    void setStringValue(const QString& string);
    // Location NotFound (the start value): no highlight.
    qint64 highlightLocation() const { return m_highlightLocation; }
    int highlightLength() const { return m_highlightLength; }
    void setHighlightRange(qint64 location, int length);
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    // The laid-out line, made on the first non-empty string (null before).
    const QTextLayout* textLayout() const { return m_layout.get(); }

    // The horizontal shift that keeps a highlight whose glyphs span `highlight` (in line coordinates) in sight in
    // the visible rectangle; rightToLeft is the direction of the highlight's first glyph.
    static qreal glyphOriginShift(const QRectF& visible, const QRectF& highlight, bool rightToLeft);
    // Where the highlight's glyphs lie in the line (empty without one), and whether its first glyph runs right to
    // left.
    QRectF highlightBounds(bool* rightToLeft) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTextLayout();

    QString m_string;
    qint64 m_highlightLocation = NotFound;
    int m_highlightLength = 0;
    QColor m_textColor;
    std::unique_ptr<QTextLayout> m_layout;
};

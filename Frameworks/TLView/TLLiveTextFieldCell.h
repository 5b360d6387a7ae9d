#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"
#include "Platform/Text/TextAttachment.h"

// Text cells: wrapped rich text for rich-text columns, and single-line formatted text for numbers and durations
// (through the column's formatter when it has one). Rich text edits in the view's field editor, the others in a
// line edit.
class QTextDocument;

class TLLiveTextFieldCell : public TLOutlineViewCell {
public:
    explicit TLLiveTextFieldCell(const QVariant& formatter = {});
    static QString className() { return QStringLiteral("TLLiveTextFieldCell"); }
    static double minimumWidthForCell(const TLOutlineViewCell* cell);

    QString cellClassName() const override { return className(); }
    const QVariant& formatter() const { return m_formatter; }
    // Whether the user may change fonts and colours in the text (the enumeration editor turns this off).
    bool allowsEditingTextAttributes() const { return m_allowsEditingTextAttributes; }
    void setAllowsEditingTextAttributes(bool allows) { m_allowsEditingTextAttributes = allows; }

    double heightForValue(const QVariant& value, double width, const TLCellContext& context) const override;
    void drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                   const TLCellContext& context) const override;
    QString displayString(const QVariant& value, const TLCellContext& context) const override;
    EditKind editKind() const override;
    QWidget* newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const override;
    QVariant valueFromEditor(QWidget* editor, const TLCellContext& context) const override;
    // Cuts a laid-out text after the lines that fit the height and ends the last one with an ellipsis, so a folded
    // or squeezed row shows that it goes on (a text that fits is left alone).
    static void elideDocumentToHeight(QTextDocument& document, double height);
    // The attachment drawn at the point (view coordinates) of a rich-text cell drawn in frame; null for none.
    static kit::TextAttachment attachmentAtPoint(const QVariant& value, const QRectF& frame, const QPointF& point,
                                                 const TLCellContext& context);

private:
    static bool isRichText(const QVariant& value, const TLCellContext& context);
    QVariant m_formatter;
    bool m_allowsEditingTextAttributes = true;
};

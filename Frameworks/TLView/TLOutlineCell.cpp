/*
 * Passes sizing, drawing, text and editing on to the content cell it owns, handing over the value,
 * width and context unchanged. Without a content cell, height, drawing and text come from the base
 * class, and editing is switched off.
 */
#include "Frameworks/TLView/TLOutlineCell.h"

TLOutlineCell::TLOutlineCell(TLOutlineViewCellPtr content)
    : m_content(std::move(content)) {}

double TLOutlineCell::minimumWidthForCell(const TLOutlineViewCell*) {
    return 120;
}

double TLOutlineCell::heightForValue(const QVariant& value, double width, const TLCellContext& context) const {
    return m_content ? m_content->heightForValue(value, width, context)
                     : TLOutlineViewCell::heightForValue(value, width, context);
}

void TLOutlineCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                              const TLCellContext& context) const {
    if (m_content)
        m_content->drawValue(painter, frame, value, context);
    else
        TLOutlineViewCell::drawValue(painter, frame, value, context);
}

QString TLOutlineCell::displayString(const QVariant& value, const TLCellContext& context) const {
    return m_content ? m_content->displayString(value, context) : TLOutlineViewCell::displayString(value, context);
}

TLOutlineViewCell::EditKind TLOutlineCell::editKind() const {
    // With no content cell the answers agree with each other: the kind is None, newEditor gives
    // null and valueFromEditor an invalid value, so no edit can start half way.
    return m_content ? m_content->editKind() : EditKind::None;
}

QWidget* TLOutlineCell::newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const {
    return m_content ? m_content->newEditor(parent, value, context) : nullptr;
}

QVariant TLOutlineCell::valueFromEditor(QWidget* editor, const TLCellContext& context) const {
    return m_content ? m_content->valueFromEditor(editor, context) : QVariant();
}

QVariant TLOutlineCell::toggledValue(const QVariant& value, const TLCellContext& context) const {
    // Without a content cell the value comes back as it was, so a toggle changes nothing.
    return m_content ? m_content->toggledValue(value, context) : value;
}

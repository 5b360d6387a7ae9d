#include "Frameworks/TLView/TLOutlineViewCell.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLView/TLTableColumn.h"

#include <QFontMetricsF>
#include <QPainter>

TLOutlineViewCell::~TLOutlineViewCell() = default;

double TLOutlineViewCell::lineHeight(const TLCellContext& context) {
    return std::ceil(QFontMetricsF(context.font).height());
}

Qt::Alignment TLOutlineViewCell::horizontalAlignment(const TLCellContext& context, Qt::Alignment fallback) {
    if (!context.tableColumn)
        return fallback;
    switch (context.tableColumn->alignment()) {
    case TLColumnAlignment::Left:
        return Qt::AlignLeft;
    case TLColumnAlignment::Right:
        return Qt::AlignRight;
    case TLColumnAlignment::Center:
        return Qt::AlignHCenter;
    case TLColumnAlignment::Justified:
        return Qt::AlignJustify;
    case TLColumnAlignment::Natural:
        break;
    }
    return fallback;
}

double TLOutlineViewCell::heightForValue(const QVariant&, double, const TLCellContext& context) const {
    return lineHeight(context);
}

void TLOutlineViewCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                                  const TLCellContext& context) const {
    const QString text = displayString(value, context);
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(context.font);
    painter.setPen(context.textColor);
    const QFontMetricsF metrics(context.font);
    const Qt::Alignment alignment = horizontalAlignment(context, Qt::AlignLeft);
    painter.drawText(frame, int(alignment | Qt::AlignTop | Qt::TextSingleLine),
                     metrics.elidedText(text, Qt::ElideRight, frame.width()));
    painter.restore();
}

QString TLOutlineViewCell::displayString(const QVariant& value, const TLCellContext& context) const {
    if (context.modelColumn)
        return context.modelColumn->displayStringForColumnValue(value);
    return TLColumnType::plainString(value);
}

QWidget* TLOutlineViewCell::newEditor(QWidget*, const QVariant&, const TLCellContext&) const {
    return nullptr;
}

QVariant TLOutlineViewCell::valueFromEditor(QWidget*, const TLCellContext&) const {
    return {};
}

QVariant TLOutlineViewCell::toggledValue(const QVariant& value, const TLCellContext&) const {
    return value;
}

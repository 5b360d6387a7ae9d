/*
 * Draws, edits and reads back a value picked from an enumeration. Drawing turns a member into its
 * name, and the editor starts from that same string. When editing ends, the text is looked up in
 * the enumeration to get a member again. The prototype at the end passes its list, tree controller
 * and formatter to the cells it makes.
 */
#include "Frameworks/TLView/TLSmartCompletionCell.h"

#include "Frameworks/TLDataTypes/TLTreeController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>

double TLSmartCompletionCell::minimumWidthForCell(const TLOutlineViewCell*) {
    return 40;
}

TLEnumeration* TLSmartCompletionCell::enumeration(const TLCellContext& context) const {
    // A list set on the cell wins over the model column's; the result is null when neither exists.
    if (m_enumeration)
        return m_enumeration;
    return context.modelColumn ? context.modelColumn->enumeration() : nullptr;
}

void TLSmartCompletionCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                                      const TLCellContext& context) const {
    // Room for the pop-up mark at the right.
    TLOutlineViewCell::drawValue(painter, frame.adjusted(0, 0, -12, 0), value, context);
    // The room at the right is kept even when unselected, so the text does not shift on selection.
    // With a right edge of 200, text stops at 188 and the marks span 191 to 197.
    if (!context.selected)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(context.textColor);
    const double x = frame.right() - 9;
    const double y = frame.top() + lineHeight(context) / 2;
    const QPointF up[] = {{x, y - 1}, {x + 6, y - 1}, {x + 3, y - 5}};
    const QPointF down[] = {{x, y + 1}, {x + 6, y + 1}, {x + 3, y + 5}};
    painter.drawPolygon(up, 3);
    painter.drawPolygon(down, 3);
    painter.restore();
}

QString TLSmartCompletionCell::displayString(const QVariant& value, const TLCellContext& context) const {
    if (auto member = value.value<TLEnumerationMemberPtr>())
        return member->name();
    return TLOutlineViewCell::displayString(value, context);
}

QWidget* TLSmartCompletionCell::newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Typed text must not become a new entry of the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFont(context.font);
    if (m_treeController) {
        m_treeController->arrangeTree(); // the list may have changed since the cell was made
        for (const QVariant& object : m_treeController->rootNode()->childObjects())
            if (auto member = object.value<TLEnumerationMemberPtr>())
                combo->addItem(member->name(), member->identifier());
    } else if (TLEnumeration* list = enumeration(context)) {
        for (const auto& member : list->orderedMembers())
            combo->addItem(member->name(), member->identifier());
    }
    combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Set after the entries are added, because the first entry added to an empty combo box becomes
    // current and would replace the text.
    combo->setCurrentText(displayString(value, context));
    combo->lineEdit()->selectAll();
    return combo;
}

QVariant TLSmartCompletionCell::valueFromEditor(QWidget* editor, const TLCellContext& context) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return {};
    // Three results are kept apart: blank text gives a valid variant holding a null member, a
    // known name gives its member, and an unknown name gives an invalid variant. The lookup uses
    // the enumeration even when the tree controller supplied the entries.
    const QString text = combo->currentText().trimmed();
    if (text.isEmpty())
        return QVariant::fromValue(TLEnumerationMemberPtr());
    if (TLEnumeration* list = enumeration(context))
        if (TLEnumerationMemberPtr member = list->memberForString(text))
            return QVariant::fromValue(member);
    return {};
}

TLSmartCompletionPrototypeCell::TLSmartCompletionPrototypeCell(TLEnumeration* enumeration)
    : m_enumeration(enumeration) {}

std::unique_ptr<TLSmartCompletionCell> TLSmartCompletionPrototypeCell::makeCell() const {
    auto cell = std::make_unique<TLSmartCompletionCell>();
    // The enumeration is passed as a raw pointer, so it must outlive the cells.
    cell->setEnumeration(m_enumeration);
    cell->setTreeController(m_treeController);
    cell->setFormatter(m_formatter);
    return cell;
}

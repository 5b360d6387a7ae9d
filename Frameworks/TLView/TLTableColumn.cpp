/*
 * Holds one column's settings, reports changes to its layout, and lazily creates two things: the
 * drawing cell and the model column behind the value key. Setters that affect display go through
 * the back pointer to the layout, and do so silently once the column is detached. Replacing the
 * cell creator or the value key drops what was derived from the old one, so the next request
 * builds it afresh.
 */
#include "Frameworks/TLView/TLTableColumn.h"

#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumnCellCreator.h"

#include <algorithm>

TLTableColumnValueClass TLTableColumnValueClassForModel(TLValueClass valueClass) {
    switch (valueClass) {
    case TLValueClass::TextStorage:
        return TLTableColumnValueClass::TextStorage;
    case TLValueClass::Number:
        return TLTableColumnValueClass::Number;
    case TLValueClass::Date:
        return TLTableColumnValueClass::Date;
    case TLValueClass::Duration:
        return TLTableColumnValueClass::Duration;
    case TLValueClass::Population:
        return TLTableColumnValueClass::Population;
    case TLValueClass::EnumerationMember:
        return TLTableColumnValueClass::EnumerationMember;
    }
    // Classes without a case above are shown as plain strings.
    return TLTableColumnValueClass::String;
}

TLTableColumn::TLTableColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                             const QString& valueKey)
    : m_layout(layout)
    , m_identifier(identifier)
    , m_valueClass(valueClass)
    , m_valueKey(valueKey) {}

TLTableColumn::Ptr TLTableColumn::initOutlineColumn(TLRowLayout* layout, const QString& identifier,
                                                    TLTableColumnValueClass valueClass, const QString& valueKey) {
    auto column = std::make_shared<TLTableColumn>(layout, identifier, valueClass, valueKey);
    // These fields are written directly, so no change is reported during setup. Keep the values
    // equal to those in configureAsOutlineColumn, which serves subclasses.
    column->m_isOutlineColumn = true;
    column->m_canBeRemoved = false;
    column->m_width = 300;
    column->m_minimumWidth = 120;
    return column;
}

TLTableColumn::Ptr TLTableColumn::initNoteTextColumn(TLRowLayout* layout, const QString& identifier,
                                                     TLTableColumnValueClass valueClass, const QString& valueKey) {
    auto column = std::make_shared<TLTableColumn>(layout, identifier, valueClass, valueKey);
    column->m_isNoteTextColumn = true;
    column->m_canBeRemoved = false;
    column->m_usesFieldEditor = true;
    column->m_allowRichText = true;
    return column;
}

TLTableColumn::~TLTableColumn() = default;

void TLTableColumn::configureAsOutlineColumn() {
    m_isOutlineColumn = true;
    m_canBeRemoved = false;
    m_width = 300;
    m_minimumWidth = 120;
}

void TLTableColumn::configureAsNoteTextColumn() {
    m_isNoteTextColumn = true;
    m_canBeRemoved = false;
    m_usesFieldEditor = true;
    m_allowRichText = true;
}

// Writes the fields directly, so the copy's layout is not called. The cell creator is shared, but
// the data cell is left out and the copy makes its own on demand. A new setting must be added here
// to survive copying.
void TLTableColumn::copySettingsTo(TLTableColumn& copy) const {
    copy.m_width = m_width;
    copy.m_minimumWidth = m_minimumWidth;
    copy.m_userScale = m_userScale;
    copy.m_title = m_title;
    copy.m_alignment = m_alignment;
    copy.m_backgroundColor = m_backgroundColor;
    copy.m_cellCreator = m_cellCreator;
    copy.m_isOutlineColumn = m_isOutlineColumn;
    copy.m_editDynamically = m_editDynamically;
    copy.m_allowRichText = m_allowRichText;
    copy.m_usesFieldEditor = m_usesFieldEditor;
    copy.m_canBeRemoved = m_canBeRemoved;
    copy.m_isNoteIconColumn = m_isNoteIconColumn;
    copy.m_isNoteTextColumn = m_isNoteTextColumn;
    copy.m_prints = m_prints;
}

TLTableColumn::Ptr TLTableColumn::newCopyInLayout(TLRowLayout* layout) const {
    // The copy points at the layout but is not in its column list until the caller adds it.
    // Identifier, value class and key go through the constructor because copySettingsTo leaves
    // them out.
    auto copy = std::make_shared<TLTableColumn>(layout, m_identifier, m_valueClass, m_valueKey);
    copySettingsTo(*copy);
    return copy;
}

void TLTableColumn::changed(bool geometry) {
    if (m_layout)
        m_layout->columnChanged(geometry);
}

void TLTableColumn::setValueKey(const QString& key) {
    m_valueKey = key;
    // Clearing the schema alone is enough: the next lookup sees a different schema and replaces
    // the cached column too.
    m_cachedSchema = nullptr;
    changed(true);
}

void TLTableColumn::setWidth(double width) {
    // Clamping comes before the comparison, so asking for 80 with a minimum and current width of
    // 120 reports nothing.
    width = std::clamp(width, minimumWidth(), maximumWidth());
    if (width == m_width)
        return;
    m_width = width;
    changed(true);
}

double TLTableColumn::minimumWidth() const {
    return m_minimumWidth;
}

void TLTableColumn::setMinimumWidth(double width) {
    // Capping at the maximum keeps the bounds in setWidth in order, as std::clamp requires.
    // Raising the minimum to 150 on a column 100 wide also widens it to 150 and reports that;
    // otherwise no change is reported.
    m_minimumWidth = std::clamp(width, 0.0, maximumWidth());
    if (m_width < m_minimumWidth)
        setWidth(m_minimumWidth);
}

void TLTableColumn::setTitle(const QString& title) {
    m_title = title;
    if (m_layout)
        m_layout->updateTableColumnHeaderCells();
}

void TLTableColumn::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    changed(false);
}

void TLTableColumn::setCellCreator(const std::shared_ptr<TLTableColumnCellCreator>& creator) {
    m_cellCreator = creator;
    // Destroys the old cell, so pointers obtained earlier from dataCell must not be used after
    // this.
    m_dataCell.reset();
    changed(true);
}

TLOutlineViewCell* TLTableColumn::dataCell() const {
    if (!m_dataCell && m_cellCreator)
        m_dataCell = m_cellCreator->makeCell();
    return m_dataCell.get();
}

void TLTableColumn::invalidate() {
    // From here on setters still change the column but notify nobody. The cell creator stays, so
    // dataCell can build a new cell later.
    m_layout = nullptr;
    m_dataCell.reset();
    m_cachedSchema = nullptr;
    m_cachedColumn = nullptr;
}

TLColumn* TLTableColumn::modelColumnInSchema(const TLSchema* schema) const {
    if (!schema)
        return nullptr;
    // Re-checked each time: the cached column may have left the schema (removed, undone).
    if (m_cachedSchema != schema || (m_cachedColumn && !schema->containsColumn(m_cachedColumn))) {
        m_cachedSchema = schema;
        m_cachedColumn = schema->columnForIdentifier(m_valueKey);
    }
    return m_cachedColumn;
}

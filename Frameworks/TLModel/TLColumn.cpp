/*
 * Holds the properties of one outline column and converts its values to and from text. Most
 * setters go through change, which announces the key, notifies the outline and registers an undo
 * step that calls the setter again. Conversions ask the formatter first, when the column type uses
 * one, and otherwise the type. The outline is reached through the schema; a column without one can
 * still be changed, but without outline notifications or undo.
 */
#include "Frameworks/TLModel/TLColumn.h"

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QUuid>

// A null type falls back to the default type, so m_type can be used without a null check
// elsewhere.
TLColumn::TLColumn(const TLColumnType* type, TLSchema* schema, QString identifier, TLColumnRole role)
    : m_identifier(std::move(identifier))
    , m_schema(schema)
    , m_role(role)
    , m_type(type ? type : TLColumnType::defaultColumnType())
    , m_enumeration(std::make_unique<TLEnumeration>(this)) {
    // Only the status role starts with its state computed from the children.
    m_computesStateFromChildren = role == TLColumnRole::Status;
}

// An empty identifier, or one the schema already has, is replaced by a new UUID, so the caller
// must read the identifier back from the column instead of assuming its own was kept. The column
// is not added to the schema here.
TLColumn::Ptr TLColumn::create(const TLColumnType* type, TLSchema* schema, const QString& identifier,
                               TLColumnRole role) {
    QString id = identifier;
    if (id.isEmpty() || (schema && schema->columnForIdentifier(id)))
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return Ptr(new TLColumn(type, schema, std::move(id), role));
}

TLColumn::~TLColumn() = default;

kit::UndoManager* TLColumn::undoManager() const {
    return m_schema && m_schema->outline() ? m_schema->outline()->undoManager() : nullptr;
}

// Sends the outline one half of a before and after pair, told apart by isBefore. Does nothing
// while the column has no outline.
void TLColumn::tellColumnChanging(const QString& key, bool before) {
    TLOutline* outline = m_schema ? m_schema->outline() : nullptr;
    if (!outline)
        return;
    TLOutlineChange change;
    change.kind = TLOutlineChange::Kind::ColumnChanging;
    change.column = this;
    change.key = key;
    change.isBefore = before;
    outline->notifyChange(change);
}

// Announces the key, tells the outline's observers before and after, and registers the undo that sets the old
// value back through the same path (so undo and redo are exact and announced alike).
template <class T, class Apply>
void TLColumn::change(const QString& key, T& member, const T& value, Apply apply, bool tellBefore) {
    // The value is not compared with the old one, so setting an equal value is announced and
    // registered as well. Callers that want to avoid this check first, as setType does.
    TLOutline* outline = m_schema ? m_schema->outline() : nullptr;
    TLOutline::ChangeBatch batch(outline);
    auto tell = [&](bool before) { tellColumnChanging(key, before); };
    if (tellBefore)
        tell(true);
    willChange(key);
    // Copied before the assignment, as the undo step needs the old value and the member is about
    // to be overwritten.
    T old = member;
    member = value;
    if (outline) {
        // The undo step owns a reference to the column, so it can still run after the column has
        // been taken out of the schema.
        auto self = shared_from_this();
        outline->registerUndo(this, [self, old, apply] { apply(*self, old); });
    }
    didChange(key);
    tell(false);
}

void TLColumn::setTitle(const QString& title) {
    // The undo step calls setTitle instead of writing the member, so undoing a rename posts the
    // notification below too.
    change(TLColumnTitleBinding, m_title, title, [](TLColumn& c, const QString& v) { c.setTitle(v); });
    // Lists of the columns by title (menus) follow renames as they follow added and removed columns.
    if (TLOutline* outline = m_schema ? m_schema->outline() : nullptr)
        outline->notificationCenter().post(TLSchemaColumnsDidChangeNotification, m_schema);
}

QString TLColumn::label() const {
    if (!m_title.isEmpty())
        return m_title;
    switch (m_role) {
    case TLColumnRole::Outline:
        return tlLocalized("Topic");
    case TLColumnRole::Note:
        return tlLocalized("Notes");
    case TLColumnRole::Status:
        return tlLocalized("Status");
    case TLColumnRole::User:
        break;
    }
    return tlLocalized("Column");
}

// Only columns with the user role can change type; for the others, and for a null or unchanged
// type, this does nothing.
void TLColumn::setType(const TLColumnType* type) {
    if (!type || type == m_type || m_role != TLColumnRole::User)
        return;
    TLOutline* outline = m_schema ? m_schema->outline() : nullptr;
    TLOutline::ChangeBatch batch(outline);
    // Kept because the conversion of each row needs the type its value was made with.
    const TLColumnType* from = m_type;
    // Observers hear of the change before any value is converted (an edit in progress is committed first).
    tellColumnChanging(TLColumnTypeBinding, true);
    // Convert each row's value first (each registers its undo), then the type, so undo restores the type first
    // and then the old values.
    if (outline && m_slot >= 0) {
        outline->rootItem()->apply([&](TLItem* item) {
            QVariant value = item->valueForColumn(this);
            // Rows without a value stay without one and register no undo.
            if (value.isValid()) {
                QVariant converted = type->convertedValue(value, from, this);
                item->setValue(converted, this);
            }
            return true;
        });
    }
    // The final false leaves out the announcement before the change, which was already made above,
    // ahead of the conversions.
    change(
        TLColumnTypeBinding, m_type, type, [](TLColumn& c, const TLColumnType* v) { c.setType(v); }, false);
    // Comes after the type is set, and does not replace members the enumeration already has.
    if (type->valueClass() == TLValueClass::EnumerationMember)
        m_enumeration->addExampleEnumerationMembersIfEmpty();
}

void TLColumn::setFormatter(const QVariant& formatter) {
    change(TLColumnFormatterBinding, m_formatter, formatter, [](TLColumn& c, const QVariant& v) { c.setFormatter(v); });
}

void TLColumn::setAlignment(TLColumnAlignment alignment) {
    change(QStringLiteral("alignment"), m_alignment, alignment,
           [](TLColumn& c, TLColumnAlignment v) { c.setAlignment(v); });
}

void TLColumn::setBackgroundColor(const QColor& color) {
    change(TLColumnBackgroundColorBinding, m_backgroundColor, color,
           [](TLColumn& c, const QColor& v) { c.setBackgroundColor(v); });
}

void TLColumn::setPrints(bool prints) {
    change(QStringLiteral("prints"), m_prints, prints, [](TLColumn& c, bool v) { c.setPrints(v); });
}

void TLColumn::setPlainTextExportWidth(int width) {
    change(QStringLiteral("plainTextExportWidth"), m_plainTextExportWidth, width,
           [](TLColumn& c, int v) { c.setPlainTextExportWidth(v); });
}

// Rich text gets more room in the outline column, 300 against 150 elsewhere.
double TLColumn::defaultWidth() const {
    switch (m_type->valueClass()) {
    case TLValueClass::Population:
        return 20;
    case TLValueClass::TextStorage:
        return m_role == TLColumnRole::Outline ? 300 : 150;
    default:
        return 100;
    }
}

// A formatter may stay stored while the type does not use one; it is then ignored here, not
// removed, and applies again if the type changes back.
TLFormatterPtr TLColumn::formatterObject() const {
    return m_type->usesFormatter() ? m_formatter.value<TLFormatterPtr>() : nullptr;
}

// Two missing formatters count as equivalent, one missing and one present do not. This compares
// what is stored, whether or not the type uses it.
bool TLColumn::isFormatterEquivalentToFormatter(const QVariant& other) const {
    TLFormatterPtr mine = m_formatter.value<TLFormatterPtr>();
    TLFormatterPtr theirs = other.value<TLFormatterPtr>();
    if (mine && theirs)
        return mine->isEqualToFormatter(*theirs);
    return !mine && !theirs;
}

// Empty values go to the type even when there is a formatter, so the formatter is never asked to
// format nothing.
QString TLColumn::displayStringForColumnValue(const QVariant& value) const {
    if (TLFormatterPtr formatter = formatterObject(); formatter && !m_type->isEmptyValue(value))
        return formatter->stringForObjectValue(value);
    return m_type->displayString(value);
}

// The formatter has the first try. If it cannot read the text, its error is dropped and the type
// tries instead, so a result may be valid although the formatter refused it. Blank text goes
// straight to the type.
QVariant TLColumn::columnValueFromDisplayString(const QString& text, const TLItem*) const {
    if (TLFormatterPtr formatter = formatterObject(); formatter && !text.trimmed().isEmpty()) {
        kit::Error error;
        QVariant value = formatter->objectValueForString(text, &error);
        if (value.isValid())
            return value;
    }
    return m_type->valueFromDisplayString(text, this);
}

// Rich text is returned with its formatting. Other values come as unformatted display text, and
// those the type considers empty as an empty string.
kit::AttributedString TLColumn::attributedStringValueForColumnValue(const QVariant& value, const TLItem*) const {
    if (value.userType() == qMetaTypeId<TLTextStoragePtr>())
        if (const TLTextStoragePtr storage = value.value<TLTextStoragePtr>())
            return storage->attributedString();
    return kit::AttributedString(m_type->isEmptyValue(value) ? QString() : displayStringForColumnValue(value));
}

// Formatting survives only in a rich-text column, where a new storage is made, styled for the item
// if there is one. In other columns just the characters are parsed.
QVariant TLColumn::columnValueFromAttributedString(const kit::AttributedString& text, const TLItem* item) const {
    if (valueClass() == TLValueClass::TextStorage)
        return QVariant::fromValue(std::make_shared<TLTextStorage>(text, item ? item->newStyleForValueInColumn(this) : nullptr));
    return columnValueFromDisplayString(text.string(), item);
}

// Also answers for identifier and label, which setValueForKey does not accept. Unknown keys go to
// the base class.
QVariant TLColumn::valueForKey(const QString& key) const {
    if (key == TLColumnTitleBinding)
        return m_title;
    if (key == TLColumnTypeBinding)
        return QVariant::fromValue(m_type);
    if (key == TLColumnFormatterBinding)
        return m_formatter;
    if (key == TLColumnBackgroundColorBinding)
        return m_backgroundColor;
    if (key == u"identifier")
        return m_identifier;
    if (key == u"label")
        return label();
    if (key == u"alignment")
        return int(m_alignment);
    if (key == u"prints")
        return m_prints;
    if (key == u"plainTextExportWidth")
        return m_plainTextExportWidth;
    return kit::Observable::valueForKey(key);
}

// Goes through the setters, so a change made by key is announced and undoable like a direct one.
// False means that nothing was set, as for an unknown key or a type value that cannot be
// converted.
bool TLColumn::setValueForKey(const QString& key, const QVariant& value) {
    if (key == TLColumnTitleBinding)
        setTitle(value.toString());
    else if (key == TLColumnTypeBinding && value.canConvert<const TLColumnType*>())
        setType(value.value<const TLColumnType*>());
    else if (key == TLColumnFormatterBinding)
        setFormatter(value);
    else if (key == TLColumnBackgroundColorBinding)
        setBackgroundColor(value.value<QColor>());
    else if (key == u"alignment")
        setAlignment(TLColumnAlignment(qBound(0, value.toInt(), 4)));
    else if (key == u"prints")
        setPrints(value.toBool());
    else if (key == u"plainTextExportWidth")
        setPlainTextExportWidth(value.toInt());
    else
        return false;
    return true;
}

kit::UndoManager* TLColumn::undoManagerForStyle(const VSStyle*) const {
    return undoManager();
}

// A column without a schema or an outline counts as editable; otherwise the outline decides.
bool TLColumn::isStyleEditable(const VSStyle*) const {
    return !m_schema || !m_schema->outline() || m_schema->outline()->isEditable();
}

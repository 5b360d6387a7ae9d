/*
 * Gives scripts access to one row's value in one column, as rich text, as a typed value or as a
 * check box state. Reads and writes of text and plain values meet in readColumnValue() and
 * writeColumnValue(), which go through the tree node showing the row and fall back to the item
 * itself when there is none. Rich text is edited in a lent copy, whose edit notification converts
 * the whole text back and writes it. Some failures are set as an error on the running script
 * command, others are thrown, so callers must expect both. bind() ties these methods to the names
 * used by the scripting core.
 */
#include "App/AppleScript/TLScriptCell.h"

#include "App/AppleScript/TLItemScriptability.h"
#include "App/Documents/TLDocument.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFEnumNameTable.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

namespace {

constexpr quint32 kStateNone = kit::fourCharCode("TLno");
constexpr quint32 kStateUnchecked = kit::fourCharCode("TLS0");
constexpr quint32 kStateIndeterminate = kit::fourCharCode("TLS1");
constexpr quint32 kStateChecked = kit::fourCharCode("TLS2");
// Accepted on input only. A state of none is given out as kStateNone, so a script that sets 'TLS3'
// does not get that code back from TLCheckboxStateCodeForState().
constexpr quint32 kStateNoneAlternate = kit::fourCharCode("TLS3");
// What the name table answers for a name it does not hold. setValue() compares with it before it
// sets a state.
constexpr quint32 kStateUnknown = kit::fourCharCode("????");

// Setting the error does not leave the calling method, so each caller has to return by itself
// afterwards. When no script command is running, as in a direct call from C++, the message is
// dropped.
void reportOnCurrentCommand(int number, const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(number, text);
}

// The script's name of a value class, for messages.
QString valueClassName(TLValueClass valueClass) {
    switch (valueClass) {
    case TLValueClass::TextStorage:
        return QStringLiteral("rich text");
    case TLValueClass::Number:
        return QStringLiteral("number");
    case TLValueClass::Date:
        return QStringLiteral("date");
    case TLValueClass::Duration:
        return QStringLiteral("duration");
    case TLValueClass::Population:
        return QStringLiteral("checkbox state");
    case TLValueClass::EnumerationMember:
        return QStringLiteral("pop-up value");
    }
    // Reached only for a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new value class is left out.
    return QString();
}

// A script value already of the column's value class, as the model's value; invalid when it isn't.
QVariant modelValueOfClass(const kit::ScriptValue& value, TLValueClass valueClass) {
    // Tests the type without converting: the number 12 passes for a number or duration column,
    // while the text "12" comes back invalid and is left to the conversions in _setPlainValue().
    // Rich text, check box and pop-up columns take the default and are invalid whatever the value.
    switch (valueClass) {
    case TLValueClass::Number:
    case TLValueClass::Duration:
        return value.isNumber() ? QVariant(value.toReal()) : QVariant();
    case TLValueClass::Date:
        return value.type() == kit::ScriptValue::Type::Date ? QVariant(value.toDate()) : QVariant();
    default:
        return QVariant();
    }
}

// The last resort of _setPlainValue(), after the column's own reading of a text. Durations are
// coerced as plain real numbers, since the model value of both is a double.
QVariant modelValueFromCoerced(const kit::ScriptValue& value, TLValueClass valueClass) {
    const QString type = valueClass == TLValueClass::Date ? QStringLiteral("date") : QStringLiteral("real");
    if (valueClass != TLValueClass::Date && valueClass != TLValueClass::Number && valueClass != TLValueClass::Duration)
        return QVariant();
    // The coerced value is tested once more by modelValueOfClass(), so a coercion that succeeds
    // with another type still counts as a failure.
    const std::optional<kit::ScriptValue> coerced = kit::coerceValue(value, type);
    return coerced ? modelValueOfClass(*coerced, valueClass) : QVariant();
}

// The column's type is asked last, so it is not handed an invalid or null value. It decides which
// valid values also count as empty.
bool isEmpty(const QVariant& value, const TLColumn* column) {
    return !value.isValid() || value.isNull() || column->type()->isEmptyValue(value);
}

} // namespace

// The default covers both the unchecked state and numbers out of range, so this direction cannot
// fail, unlike the reverse one, which throws.
quint32 TLCheckboxStateCodeForState(unsigned state) {
    switch (state) {
    case TLCheckboxStateNone:
        return kStateNone;
    case TLCheckboxStateIndeterminate:
        return kStateIndeterminate;
    case TLCheckboxStateChecked:
        return kStateChecked;
    default:
        return kStateUnchecked;
    }
}

// Two codes lead to none, so a round trip can change the code: 'TLS3' becomes none, and none
// becomes 'TLno'. The exception shows the rejected code in hexadecimal.
unsigned TLCheckboxStateForStateCode(quint32 code) {
    switch (code) {
    case kStateUnchecked:
        return TLCheckboxStateUnchecked;
    case kStateIndeterminate:
        return TLCheckboxStateIndeterminate;
    case kStateChecked:
        return TLCheckboxStateChecked;
    case kStateNone:
    case kStateNoneAlternate:
        return TLCheckboxStateNone;
    default:
        throw kit::Exception(kit::OperationNotSupportedForKeyException,
                             kit::localizedFormat(QStringLiteral("Invalid state: %x"), {code}));
    }
}

// Built on the first call and shared from then on, so the reference stays valid for callers. The
// alternate code for none has no entry here, which keeps one name to one code.
const VFEnumNameTable& TLCheckboxStateNameTable() {
    static const VFEnumNameTable table = [] {
        VFEnumNameTable made(kStateUnknown);
        made.setName(QStringLiteral("none"), kStateNone);
        made.setName(QStringLiteral("unchecked"), kStateUnchecked);
        made.setName(QStringLiteral("indeterminate"), kStateIndeterminate);
        made.setName(QStringLiteral("checked"), kStateChecked);
        return made;
    }();
    return table;
}

// The base class is initialized before the members, so it takes its raw pointers while the two
// parameters still own the objects. The members then take over that ownership and keep the base's
// pointers valid for the life of the cell.
TLScriptCell::TLScriptCell(std::shared_ptr<TLItem> item, std::shared_ptr<TLColumn> column)
    : TLCell(item.get(), column.get())
    , m_itemRef(std::move(item))
    , m_columnRef(std::move(column)) {}

// The lent storage is shared and can outlive the cell. Its delegate is a plain pointer to this
// cell, so it has to be cleared here or a later edit would call a destroyed object.
TLScriptCell::~TLScriptCell() {
    releaseLentText();
}

// Cells must be owned by a shared pointer, because text() calls shared_from_this(). A missing row
// or column gives no cell, so the constructor can rely on both.
std::shared_ptr<TLScriptCell> TLScriptCell::make(TLItem* item, TLColumn* column) {
    if (!item || !column)
        return nullptr;
    return std::make_shared<TLScriptCell>(item->shared_from_this(), column->shared_from_this());
}

// Addresses the cell inside its row, by the column's identifier as unique ID in
// "columnValueArray". The root row has no parent, and its cells have no specifier; text() allows
// for that.
kit::ScriptObjectSpecifier::Ptr TLScriptCell::objectSpecifier() const {
    kit::ScriptObjectSpecifier::Ptr row = TLItemScriptability::objectSpecifier(*item());
    if (!row || !item()->parent())
        return nullptr;
    return kit::ScriptObjectSpecifier::uniqueID(row->keyClassDescription(), row, QStringLiteral("columnValueArray"),
                                                kit::ScriptValue(column()->identifier()));
}

QString TLScriptCell::scriptIdentifier() const {
    return column()->identifier();
}

QString TLScriptCell::name() const {
    return column()->title();
}

// The document is found through the column's schema and not through the row. A column without a
// schema passes a null outline to the lookup.
std::shared_ptr<TLDocument> TLScriptCell::document() const {
    return TLDocument::documentWithOutline(column()->schema() ? column()->schema()->outline() : nullptr);
}

// Prefers the tree node, so that a script sees the same value as the window. Having no node is not
// an error and reads the model directly; a node whose controller has no key for the column is one,
// and gives nullopt.
std::optional<QVariant> TLScriptCell::readColumnValue() const {
    TLItemTreeNode* node = TLItemScriptability::scriptingValueNode(*item());
    if (!node) {
        // The root row and rows not yet placed have no node.
        if (item()->parent() && item()->isInOutline())
            VBRecordBacktrace("No tree node shows the row whose cell a script reads");
        // The recorded backtrace above is for diagnosis only. The read goes on with the item's own
        // value.
        return item()->valueForColumn(column());
    }
    const QString key = node->controller()->valueKeyForColumn(column());
    if (key.isEmpty()) {
        reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localizedFormat(QStringLiteral("Can't find node (%@) or value key (%@)"),
                                                    {item()->identifier(), column()->identifier()}));
        return std::nullopt;
    }
    return node->valueForKey(key);
}

// Follows the same path as readColumnValue(), except that the root row is written directly without
// looking for a node. False means that the error is already set on the command, so callers add no
// message of their own.
bool TLScriptCell::writeColumnValue(const QVariant& value) {
    if (!item()->parent()) {
        item()->setValue(value, column());
        return true;
    }
    TLItemTreeNode* node = TLItemScriptability::scriptingValueNode(*item());
    if (!node) {
        if (item()->isInOutline())
            VBRecordBacktrace("No tree node shows the row whose cell a script writes");
        item()->setValue(value, column());
        return true;
    }
    const QString key = node->controller()->valueKeyForColumn(column());
    // The key is tested first, so the node is not called with an empty one. A node that refuses
    // the value is reported in the same way as a missing key.
    if (key.isEmpty() || !node->setValueForKey(value, key)) {
        reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localizedFormat(QStringLiteral("Can't find node (%@) or value key (%@)"),
                                                    {item()->identifier(), column()->identifier()}));
        return false;
    }
    return true;
}

// The undo action is named only after the write has succeeded, so a refused write does not rename
// an earlier action. The name is passed in English and localized here.
bool TLScriptCell::writeAndName(const QVariant& value, const char* actionName) {
    if (!writeColumnValue(value))
        return false;
    if (kit::UndoManager* undo = item()->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QString::fromLatin1(actionName)));
    return true;
}

// Stops the text route for pop-up columns without a valid formatter. Each entry point for text
// calls this before it touches the value, so a refused column is left unchanged.
void TLScriptCell::checkTextIsAllowed() const {
    if (column()->valuesInheritFromClass(TLValueClass::EnumerationMember) && !column()->formatter().isValid())
        throw kit::Exception(QStringLiteral("GenericException"),
                             kit::localizedFormat(QStringLiteral("The 'text' not valid for columns of type %@."),
                                                  {column()->type()->displayName()}));
}

// --- Rich text

std::shared_ptr<VSScriptText> TLScriptCell::text() {
    checkTextIsAllowed();
    auto self = shared_from_this();
    // The closure below holds the cell weakly, so it does not itself keep the cell alive. If the
    // cell is gone when the closure runs, it returns no script text.
    std::weak_ptr<TLScriptCell> weakSelf = self;
    return VSPropertyScriptText::instanceForObject(
        self, QStringLiteral("textForProxy"), [weakSelf](const VSPropertyScriptText::Constructor& construct) -> std::shared_ptr<VSScriptText> {
            std::shared_ptr<TLScriptCell> self = weakSelf.lock();
            const std::optional<QVariant> value = self ? self->readColumnValue() : std::nullopt;
            if (!value)
                return nullptr;
            // A rich text value brings its own base style. Other values, and rich text without a
            // base style, take the style the row would give a new value in this column.
            std::shared_ptr<VSStyle> baseStyle;
            if (value->userType() == qMetaTypeId<TLTextStoragePtr>())
                if (const TLTextStoragePtr storage = value->value<TLTextStoragePtr>())
                    baseStyle = storage->baseStyle();
            if (!baseStyle)
                baseStyle = self->item()->newStyleForValueInColumn(self->column());
            kit::ScriptObjectSpecifier::Ptr cell = self->objectSpecifier();
            // The script text is addressed as the "text" property of the cell. Without a cell
            // specifier, as for the root row, it gets a null one.
            kit::ScriptObjectSpecifier::Ptr specifier =
                cell ? kit::ScriptObjectSpecifier::property(cell->keyClassDescription(), cell, QStringLiteral("text")) : nullptr;
            std::shared_ptr<TLDocument> document = self->document();
            return construct(self->item()->undoManager(), document ? static_cast<const void*>(document->book()) : nullptr,
                             baseStyle, specifier);
        });
}

// The delegate is cleared only while it is still this cell, so a storage that has since been given
// another delegate keeps it.
void TLScriptCell::releaseLentText() {
    if (m_text && m_text->delegate() == this)
        m_text->setDelegate(nullptr);
    m_text.reset();
}

TLTextStoragePtr TLScriptCell::textForProxy() {
    checkTextIsAllowed();
    // The previous storage is let go before the read, so even a failed read leaves no older
    // storage able to write back.
    releaseLentText();
    const std::optional<QVariant> value = readColumnValue();
    if (!value)
        return nullptr;
    // A rich text value is copied, so edits change the copy and reach the model only through the
    // write-back. Other values are turned into the column's attributed text, with empty ones
    // passed as an invalid value.
    if (value->userType() == qMetaTypeId<TLTextStoragePtr>() && value->value<TLTextStoragePtr>())
        m_text = std::make_shared<TLTextStorage>(*value->value<TLTextStoragePtr>());
    else
        m_text = std::make_shared<TLTextStorage>(
            column()->attributedStringValueForColumnValue(isEmpty(*value, column()) ? QVariant() : *value, item()),
            item()->newStyleForValueInColumn(column()));
    // Set only once the storage has its content, so that filling it does not count as an edit and
    // write the value back.
    m_text->setDelegate(this);
    return m_text;
}

// The key is ignored because text() hands out just one property, "textForProxy".
std::shared_ptr<VSStyledTextStorage> TLScriptCell::lendScriptTextStorage(const QString&) {
    return textForProxy();
}

// Rebuilds a storage of the model's own text class from the pasteboard form, based on the style of
// the given script text. setText() uses it to take over text that belongs to another object.
std::shared_ptr<VSStyledTextStorage> TLScriptCell::newTextStorageForScriptText(const VSScriptText& text,
                                                                               const QByteArray& xmlPasteboardData) const {
    return TLTextStorage::fromXMLPasteboardData(xmlPasteboardData, text.baseStyle());
}

// An edit of the lent storage arrives here. The mask, range and length are ignored because the
// whole text is converted and written, not just the edited part.
void TLScriptCell::textStorageDidProcessEditing(VSStyledTextStorage* storage, int, kit::TextRange, int) {
    // Only the latest lent storage writes back, and a write-back never writes back again.
    if (m_writingBack || storage != m_text.get())
        return;
    m_writingBack = true;
    setAttributedText(storage->attributedString());
    m_writingBack = false;
}

// Shared by the write-back and by setText() for script texts. It calls writeColumnValue() and not
// writeAndName(), so this route sets no undo action name; a failed write has already been
// reported.
void TLScriptCell::setAttributedText(const kit::AttributedString& text) {
    checkTextIsAllowed();
    const QVariant value = column()->columnValueFromAttributedString(text, item());
    writeColumnValue(value);
}

void TLScriptCell::setText(const kit::ScriptValue& given) {
    checkTextIsAllowed();
    // A missing value becomes an empty string and then takes the ordinary string route below,
    // which accepts it as a request to clear the cell.
    kit::ScriptValue value = given.isMissing() ? kit::ScriptValue(QString()) : given;
    if (const VSScriptText* scriptText = value.toObject().as<VSScriptText>()) {
        std::shared_ptr<VSStyledTextStorage> source = scriptText->textStorage();
        // The source text goes through its pasteboard form into a new storage, so the cell does
        // not share a storage with the object the script passed in.
        std::shared_ptr<VSStyledTextStorage> copy =
            source ? newTextStorageForScriptText(*scriptText, source->xmlPasteboardData()) : nullptr;
        if (copy)
            setAttributedText(copy->attributedString());
        return;
    }
    // Values of other types are first coerced to text and then read by the column like a typed
    // string. The result's type is checked as well, since toText() below relies on it.
    if (value.type() != kit::ScriptValue::Type::Text) {
        const std::optional<kit::ScriptValue> coerced = kit::coerceValue(value, QStringLiteral("text"));
        if (!coerced || coerced->type() != kit::ScriptValue::Type::Text) {
            reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                                   kit::localizedFormat(QStringLiteral("Unable to coerce value of class \"%@\" to a string"),
                                                        {value.className()}));
            return;
        }
        value = *coerced;
    }
    const QString string = value.toText();
    QVariant modelValue = column()->columnValueFromDisplayString(string, item());
    // An invalid result is an error only for a string with content. For "" it means an empty
    // value, which is written and clears the cell.
    if (!modelValue.isValid() && !string.isEmpty()) {
        reportOnCurrentCommand(
            kit::ScriptError::ArgumentsWrong,
            kit::localizedFormat(QStringLiteral("Unable to set cell value from the string \"%1$@\" in the column \"%2$@\""),
                                 {string, column()->title()}));
        return;
    }
    writeAndName(modelValue, "Change Cell Text");
}

// --- Values

kit::ScriptValue TLScriptCell::value() {
    // Rich text columns return a script text object that can be edited further, check box columns
    // the name of the state, such as "checked" for 'TLS2', and the rest a plain number, date or
    // member name.
    switch (column()->valueClass()) {
    case TLValueClass::TextStorage:
        return kit::ScriptObject::of(text());
    case TLValueClass::Date:
    case TLValueClass::Number:
    case TLValueClass::Duration:
    case TLValueClass::EnumerationMember:
        return _plainValue();
    case TLValueClass::Population:
        return TLCheckboxStateNameTable().nameForEnum(state());
    }
    reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                           kit::localizedFormat(QStringLiteral("Unable to get value for column \"%@\"."), {column()->title()}));
    return {};
}

void TLScriptCell::setValue(const kit::ScriptValue& value) {
    switch (column()->valueClass()) {
    case TLValueClass::TextStorage:
        setText(value);
        return;
    case TLValueClass::Date:
    case TLValueClass::Number:
    case TLValueClass::Duration:
    case TLValueClass::EnumerationMember:
        _setPlainValue(value);
        return;
    case TLValueClass::Population:
        if (value.type() == kit::ScriptValue::Type::Text) {
            const qint64 code = TLCheckboxStateNameTable().enumForName(value.toText());
            if (code != kStateUnknown) {
                setState(quint32(code));
                return;
            }
        }
        break;
    }
    reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                           kit::localizedFormat(QStringLiteral("Unable to set value \"%@\" for column \"%@\"."),
                                                {value.debugDescription(), column()->title()}));
}

kit::ScriptValue TLScriptCell::_plainValue() {
    if (column()->valuesInheritFromClass(TLValueClass::TextStorage))
        throw kit::Exception(
            QStringLiteral("GenericException"),
            QStringLiteral("The 'value' attribute is only valid for number, date, duration and pop-up columns."));
    const std::optional<QVariant> value = readColumnValue();
    // A failed read and an empty value look the same in the result. They differ in that the failed
    // read has set an error on the command.
    if (!value || isEmpty(*value, column()))
        return {};
    // The stored type picks the result: a pop-up member gives its name, a date stays a date, and
    // what is left, such as numbers and durations, is read as a double.
    if (value->userType() == qMetaTypeId<TLEnumerationMemberPtr>()) {
        const TLEnumerationMemberPtr member = value->value<TLEnumerationMemberPtr>();
        return member ? kit::ScriptValue(member->name()) : kit::ScriptValue();
    }
    if (value->metaType() == QMetaType::fromType<QDateTime>())
        return value->toDateTime();
    return value->toDouble();
}

// Tries the cheapest reading first: a missing value, a value already of the right type, a pop-up
// member by name, the column's display format, then general coercion. Conversion failures are
// thrown before anything is written, so the old value stays.
void TLScriptCell::_setPlainValue(const kit::ScriptValue& value) {
    const TLValueClass valueClass = column()->valueClass();
    if (valueClass == TLValueClass::TextStorage)
        throw kit::Exception(
            QStringLiteral("GenericException"),
            QStringLiteral("The 'value' attribute is only valid for number, date, duration and pop-up columns."));
    const QString className = valueClassName(valueClass);
    auto cannotCoerce = [&value, &className] {
        return kit::Exception::invalidArgument(kit::localizedFormat(QStringLiteral("Unable to coerce value '%@' to class '%@'"),
                                                                    {value.debugDescription(), className}));
    };
    if (value.isMissing()) {
        writeAndName(QVariant(), "Change Cell Value");
        return;
    }
    // Numbers and dates that already fit skip the parsing below. For a pop-up column this test
    // cannot succeed, so its values go on to the lookup by name.
    if (const QVariant same = modelValueOfClass(value, valueClass); same.isValid()) {
        writeAndName(same, "Change Cell Value");
        return;
    }
    if (valueClass == TLValueClass::EnumerationMember) {
        QString name;
        // A pop-up member may have a name that looks like a number, so a number is turned into
        // text for the lookup: 3 becomes "3" and 2.5 becomes "2.5". Fifteen significant digits
        // hide binary rounding, so 0.1 + 0.2 is looked up as "0.3".
        if (value.isNumber())
            name = value.type() == kit::ScriptValue::Type::Integer ? QString::number(value.toInteger())
                                                                   : QString::number(value.toReal(), 'g', 15);
        else if (value.type() == kit::ScriptValue::Type::Text)
            name = value.toText();
        else
            throw cannotCoerce();
        // An empty string names no member and goes on to the column's own conversion below.
        if (!name.isEmpty()) {
            // A column without an enumeration is treated like one that lacks the member, with the
            // same exception.
            const TLEnumerationMemberPtr member = column()->enumeration() ? column()->enumeration()->memberForString(name) : nullptr;
            if (!member)
                throw kit::Exception::invalidArgument(kit::localizedFormat(
                    QStringLiteral("'%@' is not a valid enumeration value for the specified column."), {name}));
            writeAndName(QVariant::fromValue(member), "Change Cell Value");
            return;
        }
    }
    QVariant converted;
    // For text the column's own format comes first, and general coercion is tried only if that
    // gives nothing. Values that are not text go straight to coercion.
    if (value.type() == kit::ScriptValue::Type::Text)
        converted = column()->columnValueFromDisplayString(value.toText(), item());
    if (!converted.isValid())
        converted = modelValueFromCoerced(value, valueClass);
    if (!converted.isValid())
        throw cannotCoerce();
    writeAndName(converted, "Change Cell Value");
}

// The state is read and set by the row's scripting code, not by readColumnValue() and
// writeColumnValue(), so the error rules of those two do not cover it.
quint32 TLScriptCell::state() const {
    return TLItemScriptability::scriptStateInColumn(*item(), column());
}

void TLScriptCell::setState(quint32 code) {
    TLItemScriptability::setScriptStateInColumn(*item(), code, column());
}

// The replacing is left to the script text, so a cell and its text answer the command alike. A
// pop-up column without a formatter throws in text() before that.
kit::ScriptValue TLScriptCell::handleReplaceScriptCommand(kit::ScriptCommand& command) {
    std::shared_ptr<VSScriptText> scriptText = text();
    return scriptText ? scriptText->handleReplaceScriptCommand(command) : kit::ScriptValue();
}

// --- Registration

namespace {

// An invalid color is given to scripts as an empty value, not as some default color.
kit::ScriptValue colorValue(const QColor& color) {
    return color.isValid() ? kit::ScriptValue(color) : kit::ScriptValue();
}

} // namespace

void TLScriptCell::bind() {
    // A check box can be reached in two forms: "state" exchanges the four-character code, while
    // "value" exchanges the name.
    kit::ScriptClassBinding<TLScriptCell>(QStringLiteral("TLScriptCell"))
        .property(QStringLiteral("scriptIdentifier"), [](TLScriptCell& cell) { return cell.scriptIdentifier(); })
        .property(QStringLiteral("name"), [](TLScriptCell& cell) { return cell.name(); })
        .property(QStringLiteral("document"), [](TLScriptCell& cell) { return kit::ScriptObject::of(cell.document()); })
        .property(QStringLiteral("text"), [](TLScriptCell& cell) { return kit::ScriptObject::of(cell.text()); },
                  [](TLScriptCell& cell, const kit::ScriptValue& value) { cell.setText(value); })
        .property(QStringLiteral("value"), [](TLScriptCell& cell) { return cell.value(); },
                  [](TLScriptCell& cell, const kit::ScriptValue& value) { cell.setValue(value); })
        .property(QStringLiteral("state"), [](TLScriptCell& cell) { return kit::ScriptValue::code(cell.state()); },
                  [](TLScriptCell& cell, const kit::ScriptValue& value) { cell.setState(value.toCode()); })
        .handler(QStringLiteral("handleReplaceScriptCommand"),
                 [](TLScriptCell& cell, kit::ScriptCommand& command) { return cell.handleReplaceScriptCommand(command); })
        // Selecting cells is the row's business (it opens the first for editing).
        .handler(QStringLiteral("handleSelectScriptCommand"),
                 [](TLScriptCell& cell, kit::ScriptCommand& command) {
                     return TLItemScriptability::handleSelectScriptCommand(*cell.item(), command);
                 })
        .objectSpecifier([](TLScriptCell& cell) { return cell.objectSpecifier(); });

    // The binding is kept in a variable because the coercion hook further down is set on it
    // separately, after the chain of properties.
    kit::ScriptClassBinding<VSScriptText> text(QStringLiteral("VSScriptText"));
    text.property(QStringLiteral("fontName"), [](VSScriptText& t) { return t.fontName(); },
                  [](VSScriptText& t, const kit::ScriptValue& value) { t.setFontName(value.toText()); })
        .property(QStringLiteral("fontSize"), [](VSScriptText& t) { return t.fontSize(); },
                  [](VSScriptText& t, const kit::ScriptValue& value) { t.setFontSize(value.toReal()); })
        .property(QStringLiteral("color"), [](VSScriptText& t) { return colorValue(t.color()); },
                  [](VSScriptText& t, const kit::ScriptValue& value) {
                      // Coercing first lets a script give a color in another form. The type is
                      // checked before toColor(), so a failed coercion throws and leaves the
                      // text's color as it was.
                      const std::optional<kit::ScriptValue> color = kit::coerceValue(value, QStringLiteral("color"));
                      if (!color || color->type() != kit::ScriptValue::Type::Color)
                          throw kit::Exception::invalidArgument(QStringLiteral("The color must be a color."));
                      t.setColor(color->toColor());
                  })
        .handler(QStringLiteral("handleReplaceScriptCommand"),
                 [](VSScriptText& t, kit::ScriptCommand& command) { return t.handleReplaceScriptCommand(command); })
        .objectSpecifier([](VSScriptText& t) { return t.objectSpecifier(); });
    // Lets a script text stand where plain text is wanted, by giving its string without the
    // styling. Other target classes get nullopt, meaning that this hook has no conversion for
    // them.
    text.impl().coerceToClass = [](void* object, const QString& toClass) -> std::optional<kit::ScriptValue> {
        if (toClass != QStringLiteral("text"))
            return std::nullopt;
        return kit::ScriptValue(static_cast<VSScriptText*>(object)->string());
    };

    // Both properties have a getter and no setter, so this binding lets scripts read a style's
    // font but not change it.
    kit::ScriptClassBinding<VSStyle>(QStringLiteral("VSStyle"))
        .property(QStringLiteral("fontName"),
                  [](VSStyle& style) { return style.valueForAttribute(VSStyleAttribute::fontFamilyName()).toString(); })
        .property(QStringLiteral("fontSize"),
                  [](VSStyle& style) { return style.valueForAttribute(VSStyleAttribute::fontSize()).toDouble(); });
}

/*
 * Maps script properties and elements onto outline columns and the pop-up values some of them
 * hold. The two bind() functions register accessors, and reads and writes from scripts arrive
 * through those lambdas and the helpers they call. Title, type, alignment, style and format belong
 * to the column itself, while width, sort order, summary and visibility live in the document's
 * editor state and fall back to defaults when there is none. New objects arrive as placeholders,
 * which are turned into real columns or members before insertion. Errors travel two ways: as
 * thrown exceptions, or as a number on the running script command that later steps can check.
 */
#include "App/AppleScript/TLColumnScriptability.h"

#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLScriptCommand.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLFormatterScriptability.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLFindPattern.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFScriptPlaceholder.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleAttributeReference.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

namespace {

// Shared by two properties: it stands for "not sorted" in the sort order and for "no summary" in
// the summary type.
constexpr quint32 kNone = kit::fourCharCode("TLno");
constexpr quint32 kAscending = kit::fourCharCode("TLs1");
constexpr quint32 kDescending = kit::fourCharCode("TLs2");
// Base of five consecutive codes. alignmentCode() adds 0 to 4 to it and alignmentForCode()
// subtracts it to index a table, so the codes must stay contiguous.
constexpr quint32 kAlignment0 = kit::fourCharCode("VTa0");

// This does not throw, so a caller must still return by itself after reporting. When no script
// command is running the message is dropped.
void reportOnCurrentCommand(int number, const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(number, text);
}

// Looks at the whole command, so an error set by any earlier step counts too. Outside a script
// command it is false whatever went wrong, since reportOnCurrentCommand() had nowhere to record
// it.
bool commandHasError() {
    kit::ScriptCommand* command = kit::ScriptCommand::currentCommand();
    return command && command->scriptErrorNumber() != 0;
}

// A null manager is skipped, so callers can pass on whatever their column or outline gives them.
// Callers make their change first and name it afterwards.
void nameUndo(kit::UndoManager* undoManager, const QString& name) {
    if (undoManager)
        setActionNameIfGrouped(*undoManager, name);
}

// The English name doubles as the lookup key for the localized text, so rewording it at a call
// site also means updating the translations.
void nameUndo(const TLColumn& column, const char* name) {
    nameUndo(column.undoManager(), kit::localized(QString::fromLatin1(name)));
}

// The front window's view of the column; null without a window.
TLColumnEditorState* columnEditorState(const TLColumn& column) {
    // Looked up afresh on each call, from column to document to editor state to column state. A
    // null at any link ends in null, so each accessor that uses this has to choose its own
    // default.
    std::shared_ptr<TLDocument> document = TLColumnScriptability::scriptDocument(column);
    TLEditorState* state = document ? document->_scriptEditorState() : nullptr;
    return state ? state->editorStateForColumn(&column) : nullptr;
}

// The formatter a record is read against: the column's own, else a plain one of its type's kind.
TLFormatterPtr currentOrDefaultFormatter(const TLColumn& column) {
    // The column's own formatter comes first, so that properties a script leaves out of its record
    // can be taken from the format already in use.
    if (TLFormatterPtr formatter = column.formatterObject())
        return formatter;
    if (TLFormatterPtr formatter = column.type()->defaultFormatter())
        return formatter;
    // Reached only when neither the column nor its type supplies a formatter. Other value classes
    // give null, which setFormatProperties() reports as a type without a format.
    switch (column.valueClass()) {
    case TLValueClass::Number:
        return std::make_shared<TLNumberFormatter>();
    case TLValueClass::Duration:
        return std::make_shared<TLTimeSpanFormatter>();
    case TLValueClass::Date:
        return std::make_shared<TLDateFormatter>();
    default:
        return nullptr;
    }
}

// More than a test: a false answer also leaves an error on the running command. Use it where a
// script really asked for enumerations, not as a silent check; the look-up by unique ID compares
// lists instead for this reason.
bool isPopUpColumn(const TLColumn& column) {
    if (column.valuesInheritFromClass(TLValueClass::EnumerationMember))
        return true;
    reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localized(QStringLiteral("The \"enumerations\" relationship is only valid for enumeration columns.")));
    return false;
}

// A copy of a pop-up value to be inserted by its column: same name, no identifier.
class TLEnumerationMemberCopyPlaceholder : public VFScriptPlaceholder {
public:
    TLEnumerationMemberCopyPlaceholder(const kit::ScriptClassDescription* targetClass, TLEnumerationMember::Ptr original)
        : VFScriptPlaceholder(targetClass)
        , m_original(std::move(original)) {}
    const TLEnumerationMember::Ptr& original() const { return m_original; }
    QString name() const { return m_original->name(); }
    // The destination is not consulted, so a copy can be made even for a column without a list.
    // The name is read now and not when the placeholder was made, so renaming the original in
    // between shows up in the copy.
    TLEnumerationMember::Ptr copyWithDestinationEnumeration(TLEnumeration*) const {
        return TLEnumerationMember::create(QString(), m_original->name());
    }

private:
    // Shared ownership keeps the original alive until the copy is made, even if it is removed from
    // its list meanwhile.
    TLEnumerationMember::Ptr m_original;
};

// Whenever this returns null an error has already been reported, either by isPopUpColumn() or by
// the message below, so the insert and replace accessors simply return.
TLEnumerationMember::Ptr memberForInsertion(const kit::ScriptObject& value, TLColumn& column) {
    TLEnumerationMember::Ptr member = _TLEnumerationMemberForPlaceholder(value, column);
    if (!isPopUpColumn(column))
        return nullptr;
    // The column is fine but the value is neither an existing member nor a placeholder that could
    // become one.
    if (!member)
        reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("The \"enumerations\" relationship may only contain enumerations.")));
    return member;
}

// Gives the members in list order, which is the order the 0-based element indexes refer to. A
// column without a list gives an empty result rather than an error.
QList<kit::ScriptObject> membersOf(const TLColumn& column) {
    QList<kit::ScriptObject> members;
    if (column.enumeration())
        for (const TLEnumerationMember::Ptr& member : column.enumeration()->orderedMembers())
            members.append(kit::ScriptObject::of(member));
    return members;
}

} // namespace

namespace TLColumnScriptability {

// A column has no direct link to its document, so the way up goes through its schema and outline,
// and the document is then found by that outline.
std::shared_ptr<TLDocument> scriptDocument(const TLColumn& column) {
    return TLDocument::documentWithOutline(column.schema() ? column.schema()->outline() : nullptr);
}

// Refers to the column by identifier and not by position or title, so a reference a script holds
// still finds the same column after it is moved or renamed. Without a document, or a specifier for
// it, there is nothing to nest in and the result is null.
kit::ScriptObjectSpecifier::Ptr objectSpecifier(const TLColumn& column) {
    std::shared_ptr<TLDocument> document = scriptDocument(column);
    kit::ScriptObjectSpecifier::Ptr container = document ? kit::objectSpecifier(kit::ScriptObject::of(document)) : nullptr;
    if (!container)
        return nullptr;
    return kit::ScriptObjectSpecifier::uniqueID(container->keyClassDescription(), container,
                                                QStringLiteral("scriptColumns"), kit::ScriptValue(column.identifier()));
}

QString scriptTitle(const TLColumn& column) {
    return column.title();
}

// Serves both scriptName and scriptTitle. Anything but text throws before the column is touched;
// empty text is accepted.
void setScriptTitle(TLColumn& column, const kit::ScriptValue& value) {
    if (value.type() != kit::ScriptValue::Type::Text)
        throw kit::Exception::invalidArgument(QStringLiteral("Title must be a string"));
    column.setTitle(value.toText());
    nameUndo(column, "Change Column Title");
}

kit::ScriptObject scriptObject(TLColumn* column) {
    return column ? kit::ScriptObject::of(column->shared_from_this()) : kit::ScriptObject();
}

// Scripts count from 1, so the first column answers 1. A column missing from its document's list
// answers TLNotFound and leaves a backtrace.
int scriptIndex(const TLColumn& column) {
    std::shared_ptr<TLDocument> document = scriptDocument(column);
    const int index = document ? int(TLItemScriptability::scriptColumns(*document).indexOf(&column)) : -1;
    if (index < 0) {
        VBRecordBacktrace("A script asked the index of a column that is none of its document's");
        return TLNotFound;
    }
    return index + 1;
}

// Takes a script index as AppleScript counts: 1 is the first column, -1 the last. Values beyond
// either end are clamped instead of refused, and 0 means the front.
void setScriptIndex(TLColumn& column, qint64 n) {
    std::shared_ptr<TLDocument> document = scriptDocument(column);
    const QList<TLColumn*> columns = document ? TLItemScriptability::scriptColumns(*document) : QList<TLColumn*>();
    const qint64 count = columns.size();
    // Turns the script index into a 0-based position. With 4 columns, 3 gives 2, 9 gives 3, 0
    // gives 0, -1 gives 3 and -9 gives 0.
    const qint64 target = n >= 1 ? std::min(count, n) - 1 : (n == 0 ? 0 : std::max<qint64>(count + n, 0));
    const qint64 current = columns.indexOf(&column);
    // Also covers a missing document: the list is then empty, current is -1, and the function
    // returns before document is dereferenced below.
    if (current < 0) {
        VBRecordBacktrace("A script moved a column that is none of its document's");
        return;
    }
    if (target == current)
        return;
    // The column still occupies its old place when the neighbour is chosen, so a move towards the
    // end must aim one further. With 4 columns, moving the one at 0 to target 2 gives k = 3: it
    // goes before the column at 3 and ends up at 2. Moving from 3 to 1 needs no correction, so k =
    // 1.
    const qint64 k = target > current ? target + 1 : target;
    TLEditorState* editorState = document->_scriptEditorState();
    // Three cases: the front has no column to go after, the middle goes before the column at k,
    // and k equal to count has no column to go before, so it uses the "after" form with a null
    // neighbour.
    if (k <= 0)
        column.schema()->moveColumns({&column}, false, nullptr, editorState);
    else if (k < count)
        column.schema()->moveColumns({&column}, false, columns.at(int(k)), editorState);
    else
        column.schema()->moveColumns({&column}, true, nullptr, editorState);
    nameUndo(column, "Change Column Ordering");
}

// Fails in two ways. A column whose type may not change throws, while an unknown type code only
// puts an error on the command and returns, which is why setScriptingProperties() checks for an
// error after calling this.
void setScriptColumnType(TLColumn& column, quint32 code) {
    TLOutline* outline = column.schema() ? column.schema()->outline() : nullptr;
    if (!outline || !outline->isEditable() || column.isNoteColumn())
        throw kit::Exception(kit::OperationNotSupportedForKeyException, QStringLiteral("Can't change type of the Note column"));
    const TLColumnType* type = TLColumnType::columnTypeForScriptCode(code);
    if (!type) {
        reportOnCurrentCommand(TLScriptCommand::ErrorNumber, kit::localized(QStringLiteral("Invalid column type")));
        return;
    }
    column.setType(type);
    nameUndo(column, "Column Type Change");
}

// Applies a whole record of properties, with the type taken out and set first. The format setters
// look at the column's type, so a format given along with a new type would otherwise be judged
// against the old type.
void setScriptingProperties(TLColumn& column, const kit::ScriptValue::Record& properties) {
    kit::ScriptValue::Record rest = properties;
    const kit::ScriptObject object = scriptObject(&column);
    if (rest.contains(QStringLiteral("scriptColumnType"))) {
        setScriptColumnType(column, rest.take(QStringLiteral("scriptColumnType")).toCode());
        // A bad type code does not throw, so without this check the remaining properties would be
        // applied to a column of the wrong type.
        if (commandHasError())
            return;
    }
    // The rest are set in the order the record yields them. Apart from the type, no property here
    // may rely on another having been set before it.
    for (auto it = rest.begin(); it != rest.end(); ++it)
        kit::setValueForKey(object, it.key(), it.value());
}

// The model's sign is the opposite of what one might expect: -1 is ascending and 1 is descending.
// Any other number reads as not sorted.
quint32 sortOrderCode(int sortOrder) {
    return sortOrder == -1 ? kAscending : sortOrder == 1 ? kDescending : kNone;
}

// Exact inverse of sortOrderCode() for the three known codes. An unknown code throws instead of
// quietly clearing the sort order.
int sortOrderForCode(quint32 code) {
    if (code == kNone)
        return 0;
    if (code == kDescending)
        return 1;
    if (code == kAscending)
        return -1;
    throw kit::Exception::invalidArgument(kit::localizedFormat(QStringLiteral("Invalid sort order: %x"), {code}));
}

// The enumeration's numeric order differs from the order of the script codes, hence the crossed
// middle entries: value 1 answers kAlignment0 + 2 and value 2 answers kAlignment0 + 1. The table
// is indexed by the enumeration's raw value, so renumbering TLColumnAlignment would break it.
quint32 alignmentCode(TLColumnAlignment alignment) {
    static const quint32 codes[] = {kAlignment0, kAlignment0 + 2, kAlignment0 + 1, kAlignment0 + 3};
    const int value = int(alignment);
    // Any value outside 0 to 3 gets the fifth code, which alignmentForCode() reads back as
    // Natural.
    return value >= 0 && value <= 3 ? codes[value] : kAlignment0 + 4;
}

// Indexed by distance from the base code, in the codes' own order: kAlignment0 + 1 is Center and
// kAlignment0 + 2 is Right. Changes here must be matched in alignmentCode().
TLColumnAlignment alignmentForCode(quint32 code) {
    static const TLColumnAlignment alignments[] = {TLColumnAlignment::Left, TLColumnAlignment::Center,
                                                   TLColumnAlignment::Right, TLColumnAlignment::Justified,
                                                   TLColumnAlignment::Natural};
    // The range check has to come before the subtraction, which is unsigned: a code below the base
    // would wrap to a huge index.
    if (code < kAlignment0 || code > kAlignment0 + 4)
        throw kit::Exception::invalidArgument(kit::localizedFormat(QStringLiteral("Invalid alignment: %x"), {code}));
    return alignments[code - kAlignment0];
}

// An existing column is returned as it is, and a placeholder becomes a new column created for this
// schema. Nothing is added to the schema here; the caller does that. Null means the object was
// neither, there was no schema for the placeholder, or the type code was invalid.
std::shared_ptr<TLColumn> _TLColumnForPlaceholder(const kit::ScriptObject& object, TLSchema* schema) {
    if (TLColumn* column = object.as<TLColumn>())
        return column->shared_from_this();
    const std::shared_ptr<kit::ScriptPlaceholder> placeholder = object.placeholder();
    if (!placeholder || !schema)
        return nullptr;
    kit::ScriptValue::Record properties = placeholder->scriptingProperties();
    const bool hadIdentifier = properties.contains(QStringLiteral("scriptIdentifier"));
    QString identifier = properties.value(QStringLiteral("scriptIdentifier")).toText();
    // Scripts seldom name an identifier, so an empty one is replaced by a generated one. A given
    // one is kept only if the check below finds it unused.
    if (identifier.isEmpty())
        identifier = VFXMLCreateID();
    while (schema->columnForIdentifier(identifier)) {
        // Two columns of one identifier would make look-ups and the window's column states find the wrong one.
        VBRecordBacktrace("A script made a column with an identifier the schema already uses");
        identifier = VFXMLCreateID();
    }
    const TLColumnType* type = TLColumnType::defaultColumnType();
    if (properties.contains(QStringLiteral("scriptColumnType"))) {
        const kit::ScriptValue code = properties.value(QStringLiteral("scriptColumnType"));
        // The type must be settled before creation, since create() takes it. A code may arrive as
        // a real code or as a plain number, and any other kind of value counts as invalid. On an
        // invalid type no column is made and the placeholder keeps no target from here.
        type = code.type() == kit::ScriptValue::Type::Code || code.isNumber()
                   ? TLColumnType::columnTypeForScriptCode(code.type() == kit::ScriptValue::Type::Code ? code.toCode()
                                                                                                      : quint32(code.toInteger()))
                   : nullptr;
        if (!type) {
            reportOnCurrentCommand(TLScriptCommand::ErrorNumber, kit::localized(QStringLiteral("Invalid column type")));
            return nullptr;
        }
    }
    std::shared_ptr<TLColumn> column = TLColumn::create(type, schema, identifier);
    // Linked before the properties are applied, so the placeholder already stands for the new
    // column even if one of the setters throws.
    placeholder->setTarget(scriptObject(column.get()));
    // The identifier went in at creation, and the property is bound without a setter, so it must
    // not reach setScriptingProperties().
    if (hadIdentifier)
        properties.remove(QStringLiteral("scriptIdentifier"));
    if (!properties.isEmpty())
        setScriptingProperties(*column, properties);
    return column;
}

// Takes either a placeholder or an existing column. A null from the conversion ends the insertion
// before the schema or the undo name is touched.
void insertInScriptColumns(TLDocument& document, const kit::ScriptObject& value, int index) {
    TLOutline* outline = document.outline();
    if (!outline)
        return;
    TLSchema* schema = outline->baseSchema();
    std::shared_ptr<TLColumn> column = _TLColumnForPlaceholder(value, schema);
    if (!column)
        return;
    const QList<TLColumn*> columns = TLItemScriptability::scriptColumns(document);
    TLEditorState* editorState = document._scriptEditorState();
    // The position is expressed through the editor state, so without one the index is ignored and
    // the column is only added. An index outside the current columns, such as -1 or the count
    // itself, means the end.
    if (editorState) {
        if (index >= 0 && index < columns.size())
            schema->moveColumns({column.get()}, false, columns.at(index), editorState);
        else
            schema->moveColumns({column.get()}, true, nullptr, editorState);
    }
    schema->addColumn(column);
    nameUndo(outline->undoManager(), TLOutline::insertColumnUndoActionName());
}

// The columns are passed on in a single call, so they move as a group. An index from 0 to count -
// 1 places them before the column now at that position; any other index places them at the end.
void moveScriptColumns(TLDocument& document, const QList<TLColumn*>& columns, int index) {
    TLOutline* outline = document.outline();
    if (!outline || columns.isEmpty())
        return;
    const QList<TLColumn*> scriptColumns = TLItemScriptability::scriptColumns(document);
    TLEditorState* editorState = document._scriptEditorState();
    if (index >= 0 && index < scriptColumns.size())
        outline->baseSchema()->moveColumns(columns, false, scriptColumns.at(index), editorState);
    else
        outline->baseSchema()->moveColumns(columns, true, nullptr, editorState);
}

// A negative index means the end of the list. A column without a list, or an empty selection,
// changes nothing.
void moveScriptEnumerations(TLColumn& column, const QList<TLEnumerationMember*>& members, int index) {
    TLEnumeration* list = column.enumeration();
    if (!list || members.isEmpty())
        return;
    // The list wants shared pointers, while the script side hands over raw ones, so each member is
    // wrapped before the move.
    QList<TLEnumerationMemberPtr> moved;
    for (TLEnumerationMember* member : members)
        moved.append(member->shared_from_this());
    list->moveMembers(moved, index < 0 ? list->countOfMembers() : index);
}

namespace {

using Binding = kit::ScriptClassBinding<TLColumn>;

// Without a formatter of its own the column answers a missing value; the type's default formatter
// is not consulted here, unlike when properties are set. scriptFormatString reads its text out of
// this same record.
kit::ScriptValue formatProperties(TLColumn& column) {
    TLFormatterPtr formatter = column.formatterObject();
    return formatter ? kit::ScriptValue(TLFormatterScriptFormatProperties(*formatter)) : kit::ScriptValue();
}

// The column's type decides how the text is read, as a date pattern or a number format. Types
// other than these two are refused with an error, even if they use a formatter.
void setFormatString(TLColumn& column, const kit::ScriptValue& value) {
    const QString identifier = column.type()->identifier();
    if (identifier == TLDateColumnTypeIdentifier) {
        std::shared_ptr<TLDateFormatter> formatter = TLDateFormatterWithDateFormat(value.toText());
        if (!formatter)
            return;
        column.setFormatter(QVariant::fromValue(TLFormatterPtr(formatter)));
    } else if (identifier == TLNumberColumnTypeIdentifier) {
        // The format is tried on a fresh formatter that is installed only once it has been
        // accepted, so an invalid string leaves the column's present format as it was.
        auto formatter = std::make_shared<TLNumberFormatter>();
        if (!formatter->setFormat(TLFixNumberFormatString(value.toText()))) {
            reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong, kit::localized(QStringLiteral("Invalid format")));
            return;
        }
        column.setFormatter(QVariant::fromValue(TLFormatterPtr(formatter)));
    } else {
        reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("This column type does not have a format string")));
        return;
    }
    nameUndo(column, "Column Format Change");
}

// Builds a new formatter from the current one and the record, then installs it. The current one is
// needed as a base even for a column that never had a format, hence the fallback to a default.
void setFormatProperties(TLColumn& column, const kit::ScriptValue& value) {
    TLFormatterPtr current = column.type()->usesFormatter() ? currentOrDefaultFormatter(column) : nullptr;
    if (!current) {
        reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong, kit::localized(QStringLiteral("This column type does not use a format.")));
        return;
    }
    TLFormatterPtr made = TLFormatterWithScriptProperties(*current, value.toRecord());
    if (!made) {
        // The conversion may already have reported something more precise, so the general message
        // is added only when the command carries no error yet.
        if (!commandHasError())
            reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong, kit::localized(QStringLiteral("Invalid format")));
        return;
    }
    column.setFormatter(QVariant::fromValue(made));
    nameUndo(column, "Column Format Change");
}

// Accepts anything that can be coerced to a color. A column without a style is left alone, with no
// error.
void setBackgroundColor(TLColumn& column, const kit::ScriptValue& value) {
    std::shared_ptr<VSStyle> style = column.style();
    if (!style)
        return;
    // Stays an empty variant when the script passes a missing value, and it is that empty value
    // which is then set for the attribute.
    QVariant color;
    if (!value.isMissing()) {
        const std::optional<kit::ScriptValue> coerced = kit::coerceValue(value, QStringLiteral("color"));
        // Both tests are needed: coercion can fail outright, and a result is used only if it
        // really is a color. Throwing here happens before the style is touched.
        if (!coerced || coerced->type() != kit::ScriptValue::Type::Color)
            throw kit::Exception::invalidArgument(
                kit::formatString(QStringLiteral("Background color must be a color, but got %@"), {value.debugDescription()}));
        color = coerced->toColor();
    }
    VSStyleAttributeReference reference(style, VSStyleAttribute::backgroundColor());
    reference.setValue(color);
    style->setValueForAttributeKey(QVariant::fromValue(reference), VSStyleAttribute::backgroundColor()->key(), true);
    nameUndo(column, "Set Background Color");
}

} // namespace

// Registers the accessors for columns, then those for pop-up values. The property and element
// names must match the keys used elsewhere in this code, such as "scriptColumns" and
// "scriptEnumerations" in the object specifiers.
void bind() {
    Binding binding(QStringLiteral("TLColumn"));
    // Bound with a getter only, so scripts cannot change an identifier once the column exists.
    // Object specifiers depend on that stability.
    binding.property(QStringLiteral("scriptIdentifier"), [](TLColumn& column) { return column.identifier(); })
        .property(QStringLiteral("scriptDocument"), [](TLColumn& column) { return kit::ScriptObject::of(scriptDocument(column)); })
        .property(QStringLiteral("scriptName"), [](TLColumn& column) { return scriptName(column); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setScriptTitle(column, value); })
        .property(QStringLiteral("scriptTitle"), [](TLColumn& column) { return scriptTitle(column); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setScriptTitle(column, value); })
        .property(QStringLiteral("scriptIndex"), [](TLColumn& column) { return scriptIndex(column); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setScriptIndex(column, value.toInteger()); })
        .property(QStringLiteral("scriptColumnType"), [](TLColumn& column) { return kit::ScriptValue::code(column.type()->scriptCode()); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setScriptColumnType(column, value.toCode()); })
        .property(QStringLiteral("columnSummaryType"),
                  [](TLColumn& column) {
                      TLColumnEditorState* state = columnEditorState(column);
                      // Having no editor state and having no summary look the same to a script:
                      // both answer the "none" code.
                      return kit::ScriptValue::code(state && state->summary() ? state->summary()->scriptCode() : kNone);
                  },
                  [](TLColumn& column, const kit::ScriptValue& value) {
                      TLColumnEditorState* state = columnEditorState(column);
                      // A summary belongs to the view, so without an editor state the request is
                      // dropped silently and no undo name is set.
                      if (!state)
                          return;
                      const quint32 code = value.toCode();
                      // The "none" code removes the summary by setting null, so it never reaches
                      // the factory.
                      state->setSummary(code == kNone ? nullptr : TLSummary::makeSummaryForScriptCode(code));
                      nameUndo(column, "Column Summary Change");
                  })
        .property(QStringLiteral("scriptSortOrder"),
                  [](TLColumn& column) {
                      TLColumnEditorState* state = columnEditorState(column);
                      return kit::ScriptValue::code(sortOrderCode(state ? state->sortOrder() : 0));
                  },
                  [](TLColumn& column, const kit::ScriptValue& value) {
                      // Converted before the editor state is looked up, so an invalid code throws
                      // even when there is no view to sort.
                      const int order = sortOrderForCode(value.toCode());
                      if (TLColumnEditorState* state = columnEditorState(column)) {
                          state->setSortOrder(order);
                          nameUndo(column, "Change Column Sort Order");
                      }
                  })
        .property(QStringLiteral("scriptAlignment"), [](TLColumn& column) { return kit::ScriptValue::code(alignmentCode(column.alignment())); },
                  [](TLColumn& column, const kit::ScriptValue& value) {
                      column.setAlignment(alignmentForCode(value.toCode()));
                      nameUndo(column.undoManager(), TLOutline::changeColumnTextAlignmentUndoActionName());
                  })
        .property(QStringLiteral("scriptStyle"), [](TLColumn& column) { return kit::ScriptObject::of(column.style()); },
                  [](TLColumn& column, const kit::ScriptValue& value) {
                      std::shared_ptr<VSStyle> style = column.style();
                      if (!style)
                          return;
                      _TLScriptSetStyle(*style, value, QStringLiteral("a column's"));
                      if (const VSStyle* given = value.toObject().as<VSStyle>())
                          style->setStyle(*given);
                      nameUndo(column, "Change Column Style");
                  })
        .property(QStringLiteral("scriptBackgroundColor"),
                  [](TLColumn& column) {
                      const QVariant color = column.style() ? column.style()->valueForAttributeKey(VSStyleAttribute::backgroundColor()->key())
                                                            : QVariant();
                      const QColor value = color.value<QColor>();
                      // A fully transparent color counts as no background, so the script gets a
                      // missing value for it just as for a color that was never set.
                      return value.isValid() && value.alpha() > 0 ? kit::ScriptValue(value) : kit::ScriptValue();
                  },
                  [](TLColumn& column, const kit::ScriptValue& value) { setBackgroundColor(column, value); })
        .property(QStringLiteral("scriptFormatString"),
                  [](TLColumn& column) { return formatProperties(column).toRecord().value(TLColumnFormatterFormatStringKey); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setFormatString(column, value); })
        .property(QStringLiteral("scriptFormatProperties"), [](TLColumn& column) { return formatProperties(column); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setFormatProperties(column, value); })
        .property(QStringLiteral("scriptWidth"),
                  [](TLColumn& column) {
                      TLColumnEditorState* state = columnEditorState(column);
                      // Without an editor state the width reads as 0. The cast drops any fraction,
                      // so a width of 120.5 reads as 120, and writing takes whole numbers too.
                      return qint64(state ? state->width() : 0);
                  },
                  [](TLColumn& column, const kit::ScriptValue& value) {
                      if (TLColumnEditorState* state = columnEditorState(column))
                          state->setWidth(double(value.toInteger()));
                  })
        .property(QStringLiteral("scriptVisible"),
                  [](TLColumn& column) {
                      TLColumnEditorState* state = columnEditorState(column);
                      // A column counts as visible unless an editor state says it is hidden, so it
                      // reads as true when there is no state.
                      return !(state && state->hidden());
                  },
                  [](TLColumn& column, const kit::ScriptValue& value) {
                      // Only hiding is refused; setting the topic column visible goes through. The
                      // check comes before the editor state look-up, so a script gets the error
                      // even without a view.
                      if (!value.toBool() && column.isOutlineColumn()) {
                          reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                                                 kit::localized(QStringLiteral("The topic column cannot be hidden")));
                          return;
                      }
                      if (TLColumnEditorState* state = columnEditorState(column))
                          state->setHidden(!value.toBool());
                  })
        .elements(QStringLiteral("scriptEnumerations"),
                  {.valuesFor =
                       [](void* object) {
                           TLColumn& column = Binding::self(object);
                           // For a column of another type the script gets an empty list together
                           // with the error that isPopUpColumn() reports.
                           return isPopUpColumn(column) ? membersOf(column) : QList<kit::ScriptObject>();
                       },
                   .valueInAtIndex =
                       [](void* object, int index) {
                           TLColumn& column = Binding::self(object);
                           if (!isPopUpColumn(column))
                               return kit::ScriptObject();
                           const auto& members = column.enumeration()->orderedMembers();
                           // Indexes here are 0-based, and one outside the list gives an empty
                           // object instead of an error.
                           return index >= 0 && index < members.size() ? kit::ScriptObject::of(members.at(index)) : kit::ScriptObject();
                       },
                   .valueInWithUniqueID =
                       [](void* object, const kit::ScriptValue& identifier) {
                           TLColumn& column = Binding::self(object);
                           TLEnumerationMember* member = column.schema()->enumerationMemberForIdentifier(identifier.toText());
                           // The schema looks through the members of its columns as a whole, so a
                           // member found may belong to another column. Comparing the lists keeps
                           // this column from answering for it.
                           return member && column.enumeration() && member->enumeration() == column.enumeration()
                                      ? kit::ScriptObject::of(member->shared_from_this())
                                      : kit::ScriptObject();
                       },
                   .valueInWithName =
                       [](void* object, const QString& name) {
                           TLColumn& column = Binding::self(object);
                           return isPopUpColumn(column) ? kit::ScriptObject::of(column.enumeration()->memberForString(name))
                                                        : kit::ScriptObject();
                       },
                   .insertIn =
                       [](void* object, const kit::ScriptObject& value, int index) {
                           TLColumn& column = Binding::self(object);
                           TLEnumerationMember::Ptr member = memberForInsertion(value, column);
                           if (!member)
                               return;
                           TLEnumeration* list = column.enumeration();
                           // A negative index appends. With 3 members, -1 becomes 3, the position
                           // after the last one.
                           list->insertMember(member, index < 0 ? list->countOfMembers() : index);
                           nameUndo(column, "Insert Enumeration Member");
                       },
                   .removeFromAtIndex =
                       [](void* object, int index) {
                           TLColumn& column = Binding::self(object);
                           // The type check comes first, so the list is reached only for a pop-up
                           // column. An index outside the list is ignored without an error.
                           if (!isPopUpColumn(column) || index < 0 || index >= column.enumeration()->countOfMembers())
                               return;
                           column.enumeration()->removeMembersObject(column.enumeration()->orderedMembers().at(index));
                           nameUndo(column, "Remove Enumeration Member");
                       },
                   .replaceIn =
                       [](void* object, const kit::ScriptObject& value, int index) {
                           TLColumn& column = Binding::self(object);
                           TLEnumerationMember::Ptr member = memberForInsertion(value, column);
                           TLEnumeration* list = column.enumeration();
                           // The member must be tested before the list is used: it is null for a
                           // column that is not a pop-up, whose list may be null as well. Unlike
                           // insertion, a negative index does not mean the end here; there must be
                           // a member to replace.
                           if (!member || index < 0 || index >= list->countOfMembers())
                               return;
                           list->removeMembersObject(list->orderedMembers().at(index));
                           list->insertMember(member, index);
                           nameUndo(column, "Replace Enumeration Member");
                       }})
        .handler(QStringLiteral("handleReplaceScriptCommand"),
                 [](TLColumn& column, kit::ScriptCommand& command) {
                     VSScriptText::FindPattern found;
                     TLOutline* outline = column.schema() ? column.schema()->outline() : nullptr;
                     // Gives up with a missing value when the column has no outline or the command
                     // yields no pattern.
                     if (!outline || !VSScriptText::findPatternForReplaceCommand(command, &found))
                         return kit::ScriptValue();
                     TLFindPattern pattern;
                     pattern.findString = found.findString;
                     pattern.replaceString = found.replaceString;
                     pattern.caseSensitive = found.caseSensitive;
                     // Searches the items below the root but limits the replacement to this one
                     // column.
                     outline->replaceAllOfPattern(pattern, outline->rootItem()->descendents(), {&column}, {});
                     return kit::ScriptValue();
                 })
        .objectSpecifier([](TLColumn& column) { return objectSpecifier(column); })
        .newPlaceholder([](const kit::ScriptClassDescription* targetClass) { return VFScriptPlaceholder::make(targetClass); });
    // Routes setting a whole record through the function above, which puts the type first. Setting
    // the keys one by one in record order would lose that guarantee.
    binding.impl().setScriptingProperties = [](void* object, const kit::ScriptValue::Record& properties) {
        setScriptingProperties(Binding::self(object), properties);
    };
    TLEnumerationMemberScriptability::bind();
}

} // namespace TLColumnScriptability

namespace TLEnumerationMemberScriptability {

kit::ScriptObject scriptObject(TLEnumerationMember* member) {
    return member ? kit::ScriptObject::of(member->shared_from_this()) : kit::ScriptObject();
}

// Counts from 1 like the column index, so rank 0 answers 1. A member outside any list answers
// TLNotFound, here without a backtrace.
int scriptIndex(const TLEnumerationMember& member) {
    const int rank = member.enumeration() ? member.enumeration()->indexOfMember(&member) : -1;
    return rank < 0 ? TLNotFound : rank + 1;
}

// Follows the same index rules as for columns: clamped at both ends, negative numbers counting
// from the end, 0 meaning the front. A member without a list is left alone.
void setScriptIndex(TLEnumerationMember& member, qint64 n) {
    TLEnumeration* list = member.enumeration();
    if (!list)
        return;
    const qint64 count = list->countOfMembers();
    // With 3 members, 2 gives 1, 7 gives 2, -1 gives 2 and -5 gives 0.
    const qint64 target = n >= 1 ? std::min(count, n) - 1 : (n == 0 ? 0 : std::max<qint64>(count + n, 0));
    const qint64 current = list->indexOfMember(&member);
    if (target == current)
        return;
    // The position is counted while the member is still in its old place, so a move towards the
    // end adds one. With 3 members, moving the first to the last place passes 3, while moving the
    // last to the front passes 0.
    list->moveMembers({member.shared_from_this()}, int(target > current ? target + 1 : target));
    if (kit::UndoManager* undo = member.undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Change Pop-Up Order")));
}

void bind() {
    using MemberBinding = kit::ScriptClassBinding<TLEnumerationMember>;
    // Looked up once, here, and captured by the copy lambda below; later copies use whatever
    // description was found at this moment.
    const kit::ScriptClassDescription* memberClass =
        kit::ScriptClassDescription::classDescriptionForClass(QStringLiteral("TLEnumerationMember"));
    MemberBinding(QStringLiteral("TLEnumerationMember"))
        .property(QStringLiteral("scriptIdentifier"), [](TLEnumerationMember& member) { return member.identifier(); })
        .property(QStringLiteral("name"), [](TLEnumerationMember& member) { return member.name(); },
                  [](TLEnumerationMember& member, const kit::ScriptValue& value) { member.setName(value.toText()); })
        .property(QStringLiteral("column"),
                  [](TLEnumerationMember& member) {
                      // The way up goes from member to list to column. A member not yet in a list
                      // has no column, and scriptObject() turns the null into an empty object.
                      TLColumn* column = member.enumeration() ? member.enumeration()->column() : nullptr;
                      return TLColumnScriptability::scriptObject(column);
                  })
        .property(QStringLiteral("scriptIndex"), [](TLEnumerationMember& member) { return scriptIndex(member); },
                  [](TLEnumerationMember& member, const kit::ScriptValue& value) { setScriptIndex(member, value.toInteger()); })
        .objectSpecifier([](TLEnumerationMember& member) -> kit::ScriptObjectSpecifier::Ptr {
            TLColumn* column = member.enumeration() ? member.enumeration()->column() : nullptr;
            // Nests the member inside its column's specifier, which itself nests inside the
            // document's. If any outer part cannot be referred to, neither can the member, and the
            // result is null.
            kit::ScriptObjectSpecifier::Ptr container = column ? TLColumnScriptability::objectSpecifier(*column) : nullptr;
            if (!container)
                return nullptr;
            return kit::ScriptObjectSpecifier::uniqueID(container->keyClassDescription(), container,
                                                        QStringLiteral("scriptEnumerations"), kit::ScriptValue(member.identifier()));
        })
        .newPlaceholder([](const kit::ScriptClassDescription* targetClass) { return VFScriptPlaceholder::make(targetClass); })
        .copy([memberClass](TLEnumerationMember& member) {
            // Copying does not make a member yet. It returns a placeholder remembering the
            // original, and the new member comes into being when a column inserts it through
            // _TLEnumerationMemberForPlaceholder().
            return kit::ScriptObject(std::make_shared<TLEnumerationMemberCopyPlaceholder>(memberClass, member.shared_from_this()));
        });
}

} // namespace TLEnumerationMemberScriptability

kit::ScriptObjectSpecifier::Ptr TLOutlineScriptability::objectSpecifier(const TLOutline& outline) {
    // An outline has no specifier of its own: scripts are given its document's instead, or null
    // when no document holds the outline.
    std::shared_ptr<TLDocument> document = TLDocument::documentWithOutline(&outline);
    return document ? kit::objectSpecifier(kit::ScriptObject::of(document)) : nullptr;
}

// An existing member is returned unchanged, and a placeholder becomes a new member that is not yet
// in any list; the caller inserts it. Any other object gives null, which memberForInsertion()
// turns into an error.
std::shared_ptr<TLEnumerationMember> _TLEnumerationMemberForPlaceholder(const kit::ScriptObject& object, TLColumn& column) {
    if (TLEnumerationMember* member = object.as<TLEnumerationMember>())
        return member->shared_from_this();
    const std::shared_ptr<kit::ScriptPlaceholder> placeholder = object.placeholder();
    if (!placeholder)
        return nullptr;
    kit::ScriptValue::Record properties = placeholder->scriptingProperties();
    const bool hadIdentifier = properties.contains(QStringLiteral("scriptIdentifier"));
    TLEnumeration* list = column.enumeration();
    TLEnumerationMember::Ptr member;
    // A duplicate starts with the original's name and no identifier passed in, while an ordinary
    // placeholder starts from the identifier the script gave, if any. Properties given with a
    // duplicate are still applied below and can override the copied name.
    if (auto* copy = dynamic_cast<TLEnumerationMemberCopyPlaceholder*>(placeholder.get()))
        member = copy->copyWithDestinationEnumeration(list);
    else
        member = TLEnumerationMember::create(properties.value(QStringLiteral("scriptIdentifier")).toText());
    const kit::ScriptObject made = kit::ScriptObject::of(member);
    // Set before the properties, so the placeholder refers to the new member even if one of the
    // setters throws.
    placeholder->setTarget(made);
    // Already dealt with at creation, and bound without a setter, so it must not be among the
    // properties set below.
    if (hadIdentifier)
        properties.remove(QStringLiteral("scriptIdentifier"));
    for (auto it = properties.begin(); it != properties.end(); ++it)
        kit::setValueForKey(made, it.key(), it.value());
    // Checked only after the properties, since a name may have come from them or from the copied
    // original. Members must not stay nameless: the list proposes an untitled name, and "?" is the
    // last resort when there is no list or it proposes nothing.
    if (member->name().isEmpty()) {
        const QString untitled = list ? list->copyUntitledNameForNewMember() : QString();
        member->setName(untitled.isEmpty() ? QStringLiteral("?") : untitled);
    }
    return member;
}

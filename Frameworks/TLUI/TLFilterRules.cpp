/*
 * Translates between a filter editor's rows and predicate trees, in both directions. The schema
 * decides which keys and operators are offered, and the same template list then checks each rule
 * on its way to a predicate. Going to a predicate, a rule that cannot be used is dropped and the
 * rest are kept; going back, one part without a rule form makes the whole conversion fail. Both
 * directions share the operator table and the key words, so rows that hold a word no longer listed
 * stop converting.
 */
#include "Frameworks/TLUI/TLFilterRules.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Foundation/Bundle.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilterRules, "tandrel.ui.filterrules")

namespace {

using Op = TLPredicate::Operator;
using KeyKind = TLPredicate::KeyKind;

const QString columnKeyPrefix = QStringLiteral("column:");

// name is the word kept in rules and compared exactly; title is the text shown, localized when the
// templates are built.
struct OperatorName {
    Op op;
    const char* name;
    const char* title;
};

// The table is searched both by operator and by name, and the first match wins, so both must stay
// unique.
const OperatorName operatorNames[] = {
    {Op::Contains, "contains", "contains"},
    {Op::BeginsWith, "beginswith", "begins with"},
    {Op::EndsWith, "endswith", "ends with"},
    {Op::Equal, "==", "is"},
    {Op::NotEqual, "!=", "is not"},
    {Op::Less, "<", "is less than"},
    {Op::LessOrEqual, "<=", "is at most"},
    {Op::Greater, ">", "is greater than"},
    {Op::GreaterOrEqual, ">=", "is at least"},
    {Op::Matches, "matches", "matches the pattern"},
    {Op::IsEmpty, "isempty", "is empty"},
    {Op::IsNotEmpty, "isnotempty", "is not empty"},
};

const OperatorName* nameOf(Op op) {
    for (const OperatorName& entry : operatorNames)
        if (entry.op == op)
            return &entry;
    return nullptr;
}

std::optional<Op> operatorNamed(const QString& name) {
    for (const OperatorName& entry : operatorNames)
        if (name == QLatin1String(entry.name))
            return entry.op;
    return std::nullopt;
}

// Each operator given here needs a row in operatorNames, as the lookup result is used directly.
// The last field says whether the rule takes a value, which the two emptiness tests do not.
QList<PredicateOperatorTemplate> operators(std::initializer_list<Op> ops) {
    QList<PredicateOperatorTemplate> result;
    for (Op op : ops) {
        const OperatorName* entry = nameOf(op);
        result.append({QString::fromLatin1(entry->name), kit::localized(QString::fromLatin1(entry->title)),
                       op != Op::IsEmpty && op != Op::IsNotEmpty});
    }
    return result;
}

// Built once on first use, so the localized titles stay as they were then.
const QList<PredicateOperatorTemplate>& textOperators() {
    static const auto list = operators({Op::Contains, Op::BeginsWith, Op::EndsWith, Op::Equal, Op::NotEqual,
                                        Op::Matches, Op::IsEmpty, Op::IsNotEmpty});
    return list;
}

// The emptiness tests are for column values, which may be missing; level and number of children
// are offered without them.
const QList<PredicateOperatorTemplate>& orderedOperators(bool withEmpty) {
    static const auto withEmptyList = operators({Op::Equal, Op::NotEqual, Op::Less, Op::LessOrEqual, Op::Greater,
                                                 Op::GreaterOrEqual, Op::IsEmpty, Op::IsNotEmpty});
    static const auto plain =
        operators({Op::Equal, Op::NotEqual, Op::Less, Op::LessOrEqual, Op::Greater, Op::GreaterOrEqual});
    return withEmpty ? withEmptyList : plain;
}

const QStringList& checkboxStates() {
    static const QStringList states = {QStringLiteral("checked"), QStringLiteral("unchecked"),
                                       QStringLiteral("indeterminate")};
    return states;
}

// The column's value class picks the editor kind and the operators. Text leaves valueKind at its
// default, and durations share the number rules.
PredicateKeyTemplate columnTemplate(const QString& key, const TLColumn& column) {
    PredicateKeyTemplate t;
    t.key = key;
    t.title = column.label();
    switch (column.valueClass()) {
    case TLValueClass::TextStorage:
        t.operators = textOperators();
        break;
    case TLValueClass::Number:
    case TLValueClass::Duration:
        t.valueKind = PredicateKeyTemplate::ValueKind::Number;
        t.operators = orderedOperators(true);
        break;
    case TLValueClass::Date:
        t.valueKind = PredicateKeyTemplate::ValueKind::Date;
        t.operators = orderedOperators(true);
        break;
    case TLValueClass::Population:
        t.valueKind = PredicateKeyTemplate::ValueKind::Choice;
        t.operators = operators({Op::Equal, Op::NotEqual});
        t.choices = checkboxStates();
        break;
    case TLValueClass::EnumerationMember:
        t.valueKind = PredicateKeyTemplate::ValueKind::Choice;
        t.operators = operators({Op::Equal, Op::NotEqual, Op::IsEmpty, Op::IsNotEmpty});
        // Without an enumeration the rule is still offered, with an empty list of choices.
        if (TLEnumeration* list = column.enumeration())
            for (const auto& member : list->orderedMembers())
                t.choices.append(member->name());
        break;
    }
    return t;
}

std::optional<KeyKind> keyKindNamed(const QString& key) {
    static const QList<std::pair<QString, KeyKind>> names = {
        {QStringLiteral("anytext"), KeyKind::AnyText}, {QStringLiteral("topic"), KeyKind::Topic},
        {QStringLiteral("note"), KeyKind::Note},       {QStringLiteral("status"), KeyKind::Status},
        {QStringLiteral("level"), KeyKind::Level},     {QStringLiteral("children"), KeyKind::Children},
    };
    for (const auto& [name, kind] : names)
        if (name == key)
            return kind;
    // Only the prefix is checked, so "column:" with any identifier passes; whether the column
    // exists is settled in ruleToPredicate.
    if (key.startsWith(columnKeyPrefix))
        return KeyKind::Column;
    return std::nullopt;
}

// The inverse of keyKindNamed, so a kind added to one needs its word in the other.
QString keyName(const TLPredicate& comparison) {
    switch (comparison.keyKind()) {
    case KeyKind::AnyText:
        return QStringLiteral("anytext");
    case KeyKind::Topic:
        return QStringLiteral("topic");
    case KeyKind::Note:
        return QStringLiteral("note");
    case KeyKind::Status:
        return QStringLiteral("status");
    case KeyKind::Level:
        return QStringLiteral("level");
    case KeyKind::Children:
        return QStringLiteral("children");
    case KeyKind::Column:
        return columnKeyPrefix + comparison.columnIdentifier();
    }
    return {};
}

// Checks the rule in stages: known words, an offered key and operator, a usable value, an existing
// column. Failing one gives null, and rowToPredicate then leaves the rule out.
TLPredicate::Ptr ruleToPredicate(const TLSchema& schema, const QList<PredicateKeyTemplate>& templates,
                                 const PredicateRow& rule) {
    const std::optional<KeyKind> kind = keyKindNamed(rule.key);
    const std::optional<Op> op = operatorNamed(rule.op);
    if (!kind || !op)
        return nullptr;
    // Only what the editor offers for the key: a rule of another column type, or of a column that is gone, is
    // none.
    const PredicateKeyTemplate* keyTemplate = nullptr;
    for (const PredicateKeyTemplate& candidate : templates)
        if (candidate.key == rule.key)
            keyTemplate = &candidate;
    if (!keyTemplate || !keyTemplate->operatorNamed(rule.op))
        return nullptr;
    // An emptiness test passes on an invalid value, even if the row still holds text from an
    // earlier operator.
    const bool takesValue = *op != Op::IsEmpty && *op != Op::IsNotEmpty;
    QVariant value;
    if (takesValue) {
        value = rule.value;
        // Level and children compare as numbers, so " 3 " becomes 3.0, while "abc" or an empty
        // text voids the rule. Other keys pass the row's value on unchanged, number and date
        // columns included.
        if (*kind == KeyKind::Level || *kind == KeyKind::Children) {
            bool ok = false;
            const double number = rule.value.trimmed().toDouble(&ok);
            if (!ok)
                return nullptr;
            value = number;
        }
    }
    if (*kind == KeyKind::Column) {
        const QString identifier = rule.key.mid(columnKeyPrefix.size());
        if (!schema.columnForIdentifier(identifier))
            return nullptr;
        return TLPredicate::columnComparison(identifier, *op, value);
    }
    return TLPredicate::comparison(*kind, *op, value);
}

// Works from the leaves up and skips children that give no predicate: an All group of a good topic
// rule and a level rule with "abc" becomes the topic rule alone.
TLPredicate::Ptr rowToPredicate(const TLSchema& schema, const QList<PredicateKeyTemplate>& templates,
                                const PredicateRow& row) {
    if (row.kind == PredicateRow::Kind::Rule)
        return ruleToPredicate(schema, templates, row);
    QList<TLPredicate::Ptr> parts;
    for (const PredicateRow& child : row.rows)
        if (TLPredicate::Ptr part = rowToPredicate(schema, templates, child))
            parts.append(part);
    // Tested before the match kind, so a None group with nothing usable in it gives no predicate
    // instead of negating an empty one.
    if (parts.isEmpty())
        return nullptr;
    switch (row.match) {
    case PredicateRow::Match::All:
        return parts.size() == 1 ? parts.first() : TLPredicate::andPredicate(parts);
    case PredicateRow::Match::Any:
        return parts.size() == 1 ? parts.first() : TLPredicate::orPredicate(parts);
    case PredicateRow::Match::None:
        // None of a and b is not(a or b); with one part left it is not(a). rowsForPredicate reads
        // both forms back as a None group.
        return TLPredicate::notPredicate(parts.size() == 1 ? parts.first() : TLPredicate::orPredicate(parts));
    }
    return nullptr;
}

// Must name a key and operator offered for every schema; predicateKeyTemplates adds any text
// unconditionally.
PredicateRow emptyRule() {
    return PredicateRow::rule(QStringLiteral("anytext"), QStringLiteral("contains"));
}

} // namespace

QList<PredicateKeyTemplate> predicateKeyTemplates(const TLSchema& schema) {
    QList<PredicateKeyTemplate> result;
    PredicateKeyTemplate any{QStringLiteral("anytext"), kit::localized(QStringLiteral("Any Text")),
                             PredicateKeyTemplate::ValueKind::Text, textOperators(), {}};
    result.append(any);
    if (TLColumn* outline = schema.outlineColumn())
        result.append(
            {QStringLiteral("topic"), outline->label(), PredicateKeyTemplate::ValueKind::Text, textOperators(), {}});
    result.append(
        {QStringLiteral("note"), kit::localized(QStringLiteral("Note")), PredicateKeyTemplate::ValueKind::Text,
         textOperators(), {}});
    if (TLColumn* status = schema.statusColumn()) {
        PredicateKeyTemplate t = columnTemplate(QStringLiteral("status"), *status);
        result.append(t);
    }
    result.append({QStringLiteral("level"), kit::localized(QStringLiteral("Level")),
                   PredicateKeyTemplate::ValueKind::Number, orderedOperators(false), {}});
    result.append({QStringLiteral("children"), kit::localized(QStringLiteral("Number of Children")),
                   PredicateKeyTemplate::ValueKind::Number, orderedOperators(false), {}});
    // Only user columns get a "column:" key. A rule naming a column of another role this way finds
    // no template and is dropped by ruleToPredicate.
    for (const TLColumn::Ptr& column : schema.columns())
        if (column->role() == TLColumnRole::User)
            result.append(columnTemplate(columnKeyPrefix + column->identifier(), *column));
    return result;
}

TLPredicate::Ptr predicateForContainer(const TLSchema& schema, const PredicateContainer& container) {
    return rowToPredicate(schema, predicateKeyTemplates(schema), container.root());
}

// Recurses through the tree. True and False have no rule form, so a predicate holding either one
// anywhere gives none.
std::optional<PredicateRow> rowsForPredicate(const TLPredicate& predicate) {
    // A null part or one without rows voids the whole list, since leaving it out would show a
    // filter with another meaning.
    auto children = [](const QList<TLPredicate::Ptr>& parts) -> std::optional<QList<PredicateRow>> {
        QList<PredicateRow> rows;
        for (const TLPredicate::Ptr& part : parts) {
            std::optional<PredicateRow> row = part ? rowsForPredicate(*part) : std::nullopt;
            if (!row)
                return std::nullopt;
            rows.append(*row);
        }
        return rows;
    };
    switch (predicate.kind()) {
    case TLPredicate::Kind::True:
    case TLPredicate::Kind::False:
        return std::nullopt;
    case TLPredicate::Kind::And:
    case TLPredicate::Kind::Or: {
        std::optional<QList<PredicateRow>> rows = children(predicate.subpredicates());
        if (!rows)
            return std::nullopt;
        return PredicateRow::group(
            predicate.kind() == TLPredicate::Kind::And ? PredicateRow::Match::All : PredicateRow::Match::Any, *rows);
    }
    case TLPredicate::Kind::Not: {
        if (predicate.subpredicates().isEmpty() || !predicate.subpredicates().first())
            return std::nullopt;
        const TLPredicate& inner = *predicate.subpredicates().first();
        // not(a or b) becomes one None group of a and b, without an Any group inside it; not(a and
        // b) becomes a None group around an All group.
        std::optional<QList<PredicateRow>> rows =
            children(inner.kind() == TLPredicate::Kind::Or ? inner.subpredicates() : predicate.subpredicates());
        if (!rows)
            return std::nullopt;
        return PredicateRow::group(PredicateRow::Match::None, *rows);
    }
    case TLPredicate::Kind::Comparison: {
        const OperatorName* op = nameOf(predicate.comparisonOperator());
        const QVariant& value = predicate.value();
        // The value must be expressible as text, since the row is given a string. An invalid
        // value, as the emptiness tests have, becomes an empty one.
        if (!op || (value.isValid() && !value.canConvert<QString>()))
            return std::nullopt;
        return PredicateRow::rule(keyName(predicate), QString::fromLatin1(op->name),
                                  value.isValid() ? value.toString() : QString());
    }
    }
    return std::nullopt;
}

void setupPredicateContainer(PredicateContainer& container, const TLOutlineFilter* filter, const TLSchema&) {
    if (filter && filter->json()) {
        kit::Error error;
        if (container.setJson(*filter->json(), &error))
            return;
        qCWarning(lcFilterRules).noquote() << "the rules of filter" << filter->name()
                                           << "are damaged; they are shown from its predicate:"
                                           << error.localizedDescription();
    }
    std::optional<PredicateRow> rows =
        filter && filter->predicate() ? rowsForPredicate(*filter->predicate()) : std::nullopt;
    // A predicate of one comparison comes back as a bare rule; it is wrapped so that the root is a
    // group, as in the other cases.
    if (rows && rows->kind == PredicateRow::Kind::Rule)
        rows = PredicateRow::group(PredicateRow::Match::All, {*rows});
    container.setRoot(rows ? *rows : PredicateRow::group(PredicateRow::Match::All, {emptyRule()}));
}

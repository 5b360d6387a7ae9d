/*
 * Builds, prints, parses and evaluates filter conditions, held as a tree of predicate nodes. Text
 * goes through the Parser, which creates its nodes with the same factory methods that other
 * callers use; format() walks a tree back into text, and evaluate() walks it for one item and
 * leaves the leaves to evaluateComparison. The operator and key tables serve both printing and
 * parsing, so the two share their spellings. A regular expression is compiled when its node is
 * made and reused in each evaluation.
 */
#include "Frameworks/TLModel/TLPredicate.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLSchema.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

// --- Making

TLPredicate::Ptr TLPredicate::truePredicate() {
    static const Ptr value = std::make_shared<TLPredicate>(Kind::True);
    return value;
}

TLPredicate::Ptr TLPredicate::falsePredicate() {
    static const Ptr value = std::make_shared<TLPredicate>(Kind::False);
    return value;
}

namespace {

struct OperatorName {
    TLPredicate::Operator op;
    const char* text;
};

// The order matters, because the parser takes the first row that matches. "<=" must come before
// "<"; otherwise "level <= 3" would be read as "<" with "= 3" left where a value is expected.
const OperatorName kOperators[] = {
    {TLPredicate::Operator::LessOrEqual, "<="},
    {TLPredicate::Operator::GreaterOrEqual, ">="},
    {TLPredicate::Operator::NotEqual, "!="},
    {TLPredicate::Operator::Equal, "=="},
    {TLPredicate::Operator::Less, "<"},
    {TLPredicate::Operator::Greater, ">"},
    {TLPredicate::Operator::Contains, "CONTAINS"},
    {TLPredicate::Operator::BeginsWith, "BEGINSWITH"},
    {TLPredicate::Operator::EndsWith, "ENDSWITH"},
    {TLPredicate::Operator::Matches, "MATCHES"},
    {TLPredicate::Operator::IsEmpty, "ISEMPTY"},
    {TLPredicate::Operator::IsNotEmpty, "ISNOTEMPTY"},
};

struct KeyName {
    TLPredicate::KeyKind key;
    const char* text;
};

// KeyKind::Column has no row, because it carries an identifier: format() and parseComparison
// handle its column("...") form themselves.
const KeyName kKeys[] = {
    {TLPredicate::KeyKind::Topic, "topic"},       {TLPredicate::KeyKind::Note, "note"},
    {TLPredicate::KeyKind::Status, "status"},     {TLPredicate::KeyKind::Level, "level"},
    {TLPredicate::KeyKind::Children, "children"}, {TLPredicate::KeyKind::AnyText, "anytext"},
};

// Puts a backslash before quotes and backslashes, the two characters that parseString would
// otherwise treat as syntax. The text a"b becomes "a\"b".
QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

} // namespace

// The list may be empty, which evaluates to true here and to false for orPredicate. Its elements
// must not be null, since format() and evaluate() dereference them unchecked.
TLPredicate::Ptr TLPredicate::andPredicate(const QList<Ptr>& subpredicates) {
    auto p = std::make_shared<TLPredicate>(Kind::And);
    p->m_subpredicates = subpredicates;
    return p;
}

TLPredicate::Ptr TLPredicate::orPredicate(const QList<Ptr>& subpredicates) {
    auto p = std::make_shared<TLPredicate>(Kind::Or);
    p->m_subpredicates = subpredicates;
    return p;
}

TLPredicate::Ptr TLPredicate::notPredicate(const Ptr& subpredicate) {
    auto p = std::make_shared<TLPredicate>(Kind::Not);
    // A null argument is replaced by the true predicate, so a Not node has exactly one child.
    // format() and evaluate() call first() on the list and depend on that.
    p->m_subpredicates = {subpredicate ? subpredicate : truePredicate()};
    return p;
}

TLPredicate::Ptr TLPredicate::comparison(KeyKind key, Operator op, const QVariant& value,
                                         const QString& columnIdentifier) {
    auto p = std::make_shared<TLPredicate>(Kind::Comparison);
    p->m_key = key;
    p->m_operator = op;
    p->m_value = value;
    p->m_columnIdentifier = columnIdentifier;
    if (op == Operator::Matches) {
        // The anchored pattern must cover the whole text, and case is ignored: "ab.*" matches
        // "ABC" but not "xabc". The Unicode option lets classes such as \w match letters beyond
        // ASCII.
        auto expression = std::make_shared<QRegularExpression>(QRegularExpression::anchoredPattern(value.toString()),
                                                               QRegularExpression::CaseInsensitiveOption |
                                                                   QRegularExpression::UseUnicodePropertiesOption);
        // textTest casts this pointer back to QRegularExpression without a check, so nothing of
        // another type may be stored in it.
        p->m_cache = expression;
    }
    return p;
}

// --- Text form

QString TLPredicate::format() const {
    // Adds parentheses only where precedence would change the meaning. An Or inside an And prints
    // as "(a OR b) AND c", while an And inside an Or stays bare, because AND binds tighter when
    // read back.
    auto sub = [](const Ptr& p, Kind parent) {
        QString text = p->format();
        const bool needsParens = (p->kind() == Kind::Or && parent == Kind::And) ||
                                 ((p->kind() == Kind::And || p->kind() == Kind::Or) && parent == Kind::Not);
        return needsParens ? QStringLiteral("(%1)").arg(text) : text;
    };
    switch (m_kind) {
    case Kind::True:
        return QStringLiteral("TRUEPREDICATE");
    case Kind::False:
        return QStringLiteral("FALSEPREDICATE");
    case Kind::Not:
        return QStringLiteral("NOT ") + sub(m_subpredicates.first(), Kind::Not);
    case Kind::And:
    case Kind::Or: {
        // An empty group has no parts to join, so it prints as the constant it evaluates to.
        if (m_subpredicates.isEmpty())
            return m_kind == Kind::And ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
        QStringList parts;
        for (const Ptr& p : m_subpredicates)
            parts << sub(p, m_kind);
        return parts.join(m_kind == Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case Kind::Comparison:
        break;
    }
    QString key;
    if (m_key == KeyKind::Column) {
        key = QStringLiteral("column(%1)").arg(quoted(m_columnIdentifier));
    } else {
        for (const KeyName& k : kKeys)
            if (k.key == m_key)
                key = QLatin1String(k.text);
    }
    QString op;
    for (const OperatorName& o : kOperators)
        if (o.op == m_operator)
            op = QLatin1String(o.text);
    if (m_operator == Operator::IsEmpty || m_operator == Operator::IsNotEmpty)
        return key + u' ' + op;
    QString value;
    // Booleans and numbers print without quotes, so the parser reads them back as typed values and
    // not as strings. Seventeen significant digits are enough to restore a double exactly: 0.1
    // prints as 0.10000000000000001. Values of other types are written as quoted text.
    if (m_value.metaType() == QMetaType::fromType<bool>())
        value = m_value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (m_value.metaType() == QMetaType::fromType<double>() || m_value.metaType() == QMetaType::fromType<int>())
        value = QString::number(m_value.toDouble(), 'g', 17);
    else
        value = quoted(m_value.toString());
    return key + u' ' + op + u' ' + value;
}

namespace {

// A recursive descent parser with one method per precedence level: parseOr calls parseAnd, which
// calls parseUnary, which calls parseComparison or returns to parseOr for parentheses. They share
// the cursor m_pos, and a null result unwinds them all after a failure. The text is held by
// reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text) {}

    TLPredicate::Ptr parse(kit::Error* error) {
        TLPredicate::Ptr result = parseOr();
        skipSpace();
        // A complete condition followed by more text is an error too, so "level > 3 topic" is
        // rejected and not cut short. The position in the message counts from 1.
        if (result && m_pos < m_text.size())
            fail(QStringLiteral("unexpected text"));
        if (!m_failure.isEmpty()) {
            kit::Error::assign(error, kit::Error::make(TLModelErrorDomain, 1,
                                                       QStringLiteral("The filter condition cannot be read: %1 at "
                                                                      "position %2.")
                                                           .arg(m_failure)
                                                           .arg(m_failurePos + 1)));
            return nullptr;
        }
        return result;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Keeps the first failure only. In column("abc without a closing quote, "unterminated string"
    // is recorded first and survives the more general message that parseComparison then passes.
    std::nullptr_t fail(const QString& why) {
        if (m_failure.isEmpty()) {
            m_failure = why;
            m_failurePos = int(m_pos);
        }
        return nullptr;
    }

    // A keyword: letters only, matched whole and ignoring case.
    bool keyword(const char* word) {
        skipSpace();
        const QLatin1String w(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        qsizetype end = m_pos + w.size();
        // Without this check "ORDER" would be taken for OR. After a mismatch the cursor has moved
        // past spaces at most, so the caller can go on to try another word.
        if (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == u'_'))
            return false;
        m_pos = end;
        return true;
    }

    bool symbol(const char* text) {
        skipSpace();
        const QLatin1String s(text);
        if (!m_text.mid(m_pos, s.size()).startsWith(s))
            return false;
        m_pos += s.size();
        return true;
    }

    // Collects a whole chain in one node: "a OR b OR c" gives a single Or with three children, and
    // "a OR b AND c" gives Or(a, And(b, c)). A single part is returned unwrapped. The loop stops
    // at the first null part, so only the last one needs checking.
    TLPredicate::Ptr parseOr() {
        QList<TLPredicate::Ptr> parts{parseAnd()};
        while (parts.last() && (keyword("OR") || symbol("||")))
            parts << parseAnd();
        if (!parts.last())
            return nullptr;
        return parts.size() == 1 ? parts.first() : TLPredicate::orPredicate(parts);
    }

    TLPredicate::Ptr parseAnd() {
        QList<TLPredicate::Ptr> parts{parseUnary()};
        while (parts.last() && (keyword("AND") || symbol("&&")))
            parts << parseUnary();
        if (!parts.last())
            return nullptr;
        return parts.size() == 1 ? parts.first() : TLPredicate::andPredicate(parts);
    }

    // NOT applies to the next unary term alone, so "NOT a AND b" means And(Not(a), b).
    TLPredicate::Ptr parseUnary() {
        // Damaged or hostile text must not nest deeper than the stack allows.
        struct Depth {
            int& depth;
            explicit Depth(int& d)
                : depth(++d) {}
            ~Depth() { --depth; }
        } guard(m_depth);
        // The outermost call has depth 1, and each NOT or opening parenthesis adds one. So 255
        // nested levels pass and the 256th fails; the guard's destructor lowers the count on every
        // return.
        if (m_depth > kMaxDepth)
            return fail(QStringLiteral("conditions nested too deeply"));
        if (keyword("NOT") || symbol("!")) {
            TLPredicate::Ptr inner = parseUnary();
            return inner ? TLPredicate::notPredicate(inner) : nullptr;
        }
        if (symbol("(")) {
            TLPredicate::Ptr inner = parseOr();
            if (!inner)
                return nullptr;
            if (!symbol(")"))
                return fail(QStringLiteral("missing \")\""));
            return inner;
        }
        if (keyword("TRUEPREDICATE"))
            return TLPredicate::truePredicate();
        if (keyword("FALSEPREDICATE"))
            return TLPredicate::falsePredicate();
        return parseComparison();
    }

    // False has two meanings: with no failure recorded there was no opening quote and the caller
    // may try another kind of value, while an unclosed string records a failure. The output is
    // written only on success.
    bool parseString(QString* out) {
        skipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != u'"')
            return false;
        ++m_pos;
        QString value;
        while (m_pos < m_text.size() && m_text[m_pos] != u'"') {
            // The character after a backslash is taken literally, whatever it is, so \" gives a
            // quote and \n gives the letter n.
            if (m_text[m_pos] == u'\\' && m_pos + 1 < m_text.size())
                ++m_pos;
            value += m_text[m_pos++];
        }
        if (m_pos >= m_text.size()) {
            fail(QStringLiteral("unterminated string"));
            return false;
        }
        ++m_pos;
        *out = value;
        return true;
    }

    TLPredicate::Ptr parseComparison() {
        skipSpace();
        TLPredicate::KeyKind key = TLPredicate::KeyKind::Topic;
        QString column;
        bool found = false;
        if (keyword("column")) {
            if (!symbol("(") || !parseString(&column) || !symbol(")"))
                return fail(QStringLiteral("expected column(\"identifier\")"));
            key = TLPredicate::KeyKind::Column;
            found = true;
        }
        for (const KeyName& k : kKeys) {
            // Testing found first keeps keyword() from running, and so from moving the cursor,
            // once a key has been read.
            if (!found && keyword(k.text)) {
                key = k.key;
                found = true;
            }
        }
        if (!found)
            return fail(QStringLiteral("expected a condition"));
        skipSpace();
        std::optional<TLPredicate::Operator> op;
        for (const OperatorName& o : kOperators) {
            // Word operators need a word boundary after them, symbols do not, so "level>3" is read
            // without spaces.
            const bool word = QChar(QLatin1Char(o.text[0])).isLetter();
            if (word ? keyword(o.text) : symbol(o.text)) {
                op = o.op;
                break;
            }
        }
        // A single "=" is accepted as another spelling of "==", which is the one format() prints.
        if (!op && symbol("="))
            op = TLPredicate::Operator::Equal;
        if (!op)
            return fail(QStringLiteral("expected an operator"));
        if (*op == TLPredicate::Operator::IsEmpty || *op == TLPredicate::Operator::IsNotEmpty)
            return TLPredicate::comparison(key, *op, {}, column);
        QVariant value;
        QString text;
        skipSpace();
        if (parseString(&text)) {
            value = text;
        } else if (!m_failure.isEmpty()) {
            return nullptr;
        } else if (keyword("true")) {
            value = true;
        } else if (keyword("false")) {
            value = false;
        } else {
            // The match must begin at the cursor and end in a digit or an exponent. "-.5" and
            // "1e3" are read whole, but "5." yields 5 and leaves the dot to be reported as
            // unexpected text.
            static const QRegularExpression number(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
            auto match = number.match(m_text, m_pos, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                return fail(QStringLiteral("expected a value"));
            value = match.captured(0).toDouble();
            m_pos += match.capturedLength();
        }
        // comparison() cannot report an error, so a bad pattern has to be caught here, while the
        // position is still known.
        if (*op == TLPredicate::Operator::Matches &&
            !QRegularExpression(QRegularExpression::anchoredPattern(value.toString())).isValid())
            return fail(QStringLiteral("invalid regular expression"));
        return TLPredicate::comparison(key, *op, value, column);
    }

    static constexpr int kMaxDepth = 256;
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_failure;
    int m_failurePos = 0;
};

} // namespace

TLPredicate::Ptr TLPredicate::parse(const QString& text, kit::Error* error) {
    return Parser(text).parse(error);
}

// --- Evaluating

bool TLPredicate::evaluate(const TLItem* item) const {
    switch (m_kind) {
    case Kind::True:
        return true;
    case Kind::False:
        return false;
    case Kind::And:
        for (const Ptr& p : m_subpredicates)
            if (!p->evaluate(item))
                return false;
        return true;
    case Kind::Or:
        for (const Ptr& p : m_subpredicates)
            if (p->evaluate(item))
                return true;
        return false;
    case Kind::Not:
        return !m_subpredicates.first()->evaluate(item);
    case Kind::Comparison:
        // Without an item a comparison is false, so a NOT around it is true; the constant
        // predicates ignore the item altogether.
        return item && evaluateComparison(item);
    }
    return false;
}

namespace {

int compareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool orderResult(TLPredicate::Operator op, int c) {
    switch (op) {
    case TLPredicate::Operator::Equal:
        return c == 0;
    case TLPredicate::Operator::NotEqual:
        return c != 0;
    case TLPredicate::Operator::Less:
        return c < 0;
    case TLPredicate::Operator::LessOrEqual:
        return c <= 0;
    case TLPredicate::Operator::Greater:
        return c > 0;
    case TLPredicate::Operator::GreaterOrEqual:
        return c >= 0;
    default:
        return false;
    }
}

// Comparisons ignore case, and text of spaces alone counts as empty. The ordering operators fall
// to the default branch and compare as text, where "10" is less than "9".
bool textTest(TLPredicate::Operator op, const QString& text, const QVariant& value, const void* cache) {
    const QString needle = value.toString();
    switch (op) {
    case TLPredicate::Operator::Contains:
        return text.contains(needle, Qt::CaseInsensitive);
    case TLPredicate::Operator::BeginsWith:
        return text.startsWith(needle, Qt::CaseInsensitive);
    case TLPredicate::Operator::EndsWith:
        return text.endsWith(needle, Qt::CaseInsensitive);
    case TLPredicate::Operator::Matches:
        return cache && static_cast<const QRegularExpression*>(cache)->match(text).hasMatch();
    case TLPredicate::Operator::IsEmpty:
        return text.trimmed().isEmpty();
    case TLPredicate::Operator::IsNotEmpty:
        return !text.trimmed().isEmpty();
    default:
        return orderResult(op, text.compare(needle, Qt::CaseInsensitive));
    }
}

bool isTextOperator(TLPredicate::Operator op) {
    return op == TLPredicate::Operator::Contains || op == TLPredicate::Operator::BeginsWith ||
           op == TLPredicate::Operator::EndsWith || op == TLPredicate::Operator::Matches;
}

} // namespace

bool TLPredicate::evaluateComparison(const TLItem* item) const {
    TLSchema* schema = item->schema();
    if (!schema)
        return false;
    // Levels and child counts are never empty. Text operators work on the printed digits, so a
    // level of 12 satisfies CONTAINS "1"; for the others, a constant that cannot be read as a
    // number counts as 0.
    auto numberTest = [&](double n) {
        if (m_operator == Operator::IsEmpty)
            return false;
        if (m_operator == Operator::IsNotEmpty)
            return true;
        if (isTextOperator(m_operator))
            return textTest(m_operator, QString::number(n), m_value, m_cache.get());
        return orderResult(m_operator, compareNumbers(n, m_value.toDouble()));
    };
    switch (m_key) {
    case KeyKind::Level:
        return numberTest(item->level());
    case KeyKind::Children:
        return numberTest(item->countOfChildren());
    case KeyKind::Topic:
        return textTest(m_operator, TLColumnType::plainString(item->valueRefForColumn(schema->outlineColumn())),
                        m_value, m_cache.get());
    case KeyKind::Note:
        return textTest(m_operator, TLColumnType::plainString(item->valueRefForColumn(schema->noteColumn())), m_value,
                        m_cache.get());
    case KeyKind::AnyText: {
        // For an item with topic "a" and note "b", anytext == "a" holds through the topic, while
        // anytext != "a" fails because of it.
        const bool negative = m_operator == Operator::NotEqual || m_operator == Operator::IsEmpty;
        for (const auto& column : schema->columns()) {
            if (column->valueClass() != TLValueClass::TextStorage)
                continue;
            const bool hit = textTest(m_operator, TLColumnType::plainString(item->valueRefForColumn(column.get())),
                                      m_value, m_cache.get());
            // "not equal" and "is empty" must hold in every text; the others in any.
            if (negative && !hit)
                return false;
            if (!negative && hit)
                return true;
        }
        // Reached when no column settled the answer, so with no text columns at all the negative
        // tests hold and the others fail.
        return negative;
    }
    case KeyKind::Status:
    case KeyKind::Column:
        break;
    }
    const TLColumn* column =
        m_key == KeyKind::Status ? schema->statusColumn() : schema->columnForIdentifier(m_columnIdentifier);
    // A condition on a column the schema does not have is false for every operator, NotEqual
    // included.
    if (!column)
        return false;
    const TLColumnType* type = column->type();
    QVariant value = column->valueClass() == TLValueClass::Population ? QVariant(int(item->stateInColumn(column)))
                                                                      : item->valueForColumn(column);
    // An unchecked Population column counts as empty for these two operators only; the value test
    // further down still compares its state like any other.
    const bool empty = type->isEmptyValue(value) || (column->valueClass() == TLValueClass::Population &&
                                                     TLColumnType::checkboxState(value) == TLCheckboxStateUnchecked);
    if (m_operator == Operator::IsEmpty)
        return empty;
    if (m_operator == Operator::IsNotEmpty)
        return !empty;
    // Enumeration members are compared by the name shown and ignoring case, so "<" follows the
    // alphabet and not the order of the members.
    if (column->valueClass() == TLValueClass::TextStorage || isTextOperator(m_operator) ||
        column->valueClass() == TLValueClass::EnumerationMember)
        return textTest(m_operator, type->displayString(value), m_value, m_cache.get());
    // Typed comparison: the constant is read as the column's type (a number, an ISO date, a state name).
    QVariant constant = m_value;
    if (m_value.metaType() == QMetaType::fromType<QString>()) {
        constant = type->valueFromDisplayString(m_value.toString(), column);
        // A constant the column type cannot read equals no value, so only NotEqual holds.
        if (!constant.isValid())
            return m_operator == Operator::NotEqual;
    }
    // An empty value is not ordered against the constant: "<" and ">" are both false for it, and
    // only NotEqual is true.
    if (type->isEmptyValue(value))
        return m_operator == Operator::NotEqual;
    const TLSortKey a = type->sortKey(value);
    const TLSortKey b = type->sortKey(constant);
    if (b.empty)
        return m_operator == Operator::NotEqual;
    return orderResult(m_operator, a.compare(b));
}

// Compares structure, not meaning: children are matched by position, so "a AND b" differs from "b
// AND a". The compiled expression is left out, since it follows from the operator and value.
bool TLPredicate::operator==(const TLPredicate& other) const {
    if (m_kind != other.m_kind || m_subpredicates.size() != other.m_subpredicates.size())
        return false;
    for (int i = 0; i < m_subpredicates.size(); ++i)
        if (!(*m_subpredicates[i] == *other.m_subpredicates[i]))
            return false;
    if (m_kind != Kind::Comparison)
        return true;
    return m_key == other.m_key && m_operator == other.m_operator && m_columnIdentifier == other.m_columnIdentifier &&
           m_value == other.m_value;
}

#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class TLItem;
class TLSchema;

// A condition on rows, as named filters keep it. Immutable and shared.
//
// Text form (what files store and what filter editors read back):
//   predicate  := or
//   or         := and ("OR" and)*
//   and        := unary ("AND" unary)*
//   unary      := "NOT" unary | "(" predicate ")" | "TRUEPREDICATE" | "FALSEPREDICATE" | comparison
//   comparison := key op value | key ("ISEMPTY" | "ISNOTEMPTY")
//   key        := "topic" | "note" | "status" | "level" | "children" | "anytext" | column("<identifier>")
//   op         := "==" | "!=" | "<" | "<=" | ">" | ">=" | "CONTAINS" | "BEGINSWITH" | "ENDSWITH" | "MATCHES"
//   value      := "string" | number | true | false
// Keywords ignore case. Strings use \" and \\ escapes. Text comparisons ignore case; MATCHES is a regular
// expression over the whole text. A column's value compares by the column's type: numbers, dates (ISO text),
// durations (seconds), check box states ("checked", "unchecked", "indeterminate") and pop-up list members (name).
// "anytext" is true when any text column or the note satisfies the comparison.
class TLPredicate {
public:
    using Ptr = std::shared_ptr<const TLPredicate>;

    enum class Kind { True, False, And, Or, Not, Comparison };
    enum class Operator {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Contains,
        BeginsWith,
        EndsWith,
        Matches,
        IsEmpty,
        IsNotEmpty
    };
    enum class KeyKind { Topic, Note, Status, Level, Children, AnyText, Column };

    static Ptr truePredicate(); // predicateWithValue: true
    static Ptr falsePredicate();
    static Ptr andPredicate(const QList<Ptr>& subpredicates);
    static Ptr orPredicate(const QList<Ptr>& subpredicates);
    static Ptr notPredicate(const Ptr& subpredicate);
    static Ptr comparison(KeyKind key, Operator op, const QVariant& value = {}, const QString& columnIdentifier = {});
    static Ptr columnComparison(const QString& columnIdentifier, Operator op, const QVariant& value = {}) {
        return comparison(KeyKind::Column, op, value, columnIdentifier);
    }

    // Parses the text form; none, with an error naming the position, when it does not parse.
    static Ptr parse(const QString& text, kit::Error* error = nullptr);
    QString format() const;

    Kind kind() const { return m_kind; }
    const QList<Ptr>& subpredicates() const { return m_subpredicates; }
    KeyKind keyKind() const { return m_key; }
    Operator comparisonOperator() const { return m_operator; }
    const QVariant& value() const { return m_value; }
    const QString& columnIdentifier() const { return m_columnIdentifier; }

    // Whether the row satisfies the predicate. A column the row's schema does not have makes its comparison false.
    bool evaluate(const TLItem* item) const;

    bool operator==(const TLPredicate& other) const;

    TLPredicate(Kind kind)
        : m_kind(kind) {}

private:
    bool evaluateComparison(const TLItem* item) const;

    Kind m_kind;
    QList<Ptr> m_subpredicates;
    KeyKind m_key = KeyKind::Topic;
    Operator m_operator = Operator::Equal;
    QVariant m_value;
    QString m_columnIdentifier;
    mutable std::shared_ptr<void> m_cache; // compiled regular expression of MATCHES
};

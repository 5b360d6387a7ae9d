#pragma once

#include "Frameworks/TLModel/TLPredicate.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TLColumn;

// How a filter shows its matching rows.
enum class FilterDisplayStyle { GroupHierarchy = 0, FlatList = 1 };

// Where a search looks: everything, the topic, the status, one column, or the notes.
enum TLSearchScope : int {
    TLSearchScopeEntireDocument = 0,
    TLSearchScopeOutlineColumn = 1,
    TLSearchScopeStatusColumn = 2,
    TLSearchScopeColumn = 3,
    TLSearchScopeNotes = 4,
};

// One chosen column as a single number (the Batch Find field's modes are plain numbers): TLSearchScopeColumn in
// the low byte, above it the column's position in its schema's columns plus one (zero: no column named).
constexpr int TLSearchScopeKindMask = 0xff;
constexpr int TLSearchScopeForColumnAtIndex(int index) {
    return TLSearchScopeColumn | ((index + 1) << 8);
}
constexpr int TLSearchScopeKind(int scope) {
    return scope & TLSearchScopeKindMask;
}
// The column's position, or -1 when the scope names none.
constexpr int TLSearchScopeColumnIndex(int scope) {
    return scope >= 0 && TLSearchScopeKind(scope) == TLSearchScopeColumn ? (scope >> 8) - 1 : -1;
}

// A named filter of an outline: a predicate over rows, how matches are shown, and whether summaries count only the
// rows it shows. Values; the outline keeps them by identifier.
class TLOutlineFilter {
public:
    using Ptr = std::shared_ptr<TLOutlineFilter>;

    // The designated initialiser; an empty identifier gets a new one.
    TLOutlineFilter(const QString& identifier, const QString& name, TLPredicate::Ptr predicate,
                    FilterDisplayStyle displayStyle = FilterDisplayStyle::GroupHierarchy,
                    bool summariesIncludeVisibleNodesOnly = false);
    // The search-string initialiser: rows whose text in the scope contains the string (ignoring case); named after
    // the string. None for an empty string, or for scope 3 without a column.
    static Ptr filterWithSearchString(const QString& searchString, int searchScope, const TLColumn* column,
                                      FilterDisplayStyle displayStyle);

    const QString& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const TLPredicate::Ptr& predicate() const { return m_predicate; }
    void setPredicate(TLPredicate::Ptr predicate);
    FilterDisplayStyle displayStyle() const { return m_displayStyle; }
    void setDisplayStyle(FilterDisplayStyle style) {
        m_displayStyle = style;
        ++m_revision;
    }
    bool summariesIncludeVisibleNodesOnly() const { return m_summariesIncludeVisibleNodesOnly; }
    void setSummariesIncludeVisibleNodesOnly(bool value) {
        m_summariesIncludeVisibleNodesOnly = value;
        ++m_revision;
    }
    // Counts the changes of what rows it passes and how; a tree arranged by it knows when to arrange again.
    quint64 revision() const { return m_revision; }
    // The filter editor's rows as text, kept for the editor; the model never reads it.
    const std::optional<QString>& json() const { return m_json; }
    void setJson(const std::optional<QString>& json) { m_json = json; }

    bool matches(const TLItem* item) const { return m_predicate->evaluate(item); }

    // By name (compareNames), then identifier: the order of filter menus and lists.
    static QList<Ptr> sorted(const QList<Ptr>& filters);
    // Names as the user's file lists order them: localized, ignoring case, numbers by value. -1, 0 or 1.
    static int compareNames(const QString& a, const QString& b);

private:
    QString m_identifier;
    QString m_name;
    TLPredicate::Ptr m_predicate;
    FilterDisplayStyle m_displayStyle;
    bool m_summariesIncludeVisibleNodesOnly;
    std::optional<QString> m_json;
    quint64 m_revision = 0;
};

#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One row of a rule editor: a rule (key, operator, value, all as text the rule's owner gives meaning to) or a group
// of rows that must all, any or none hold.
struct PredicateRow {
    enum class Kind { Rule, Group };
    enum class Match { All, Any, None };

    Kind kind = Kind::Rule;
    QString key;
    QString op;
    QString value;
    Match match = Match::All;
    QList<PredicateRow> rows;

    static PredicateRow rule(const QString& key, const QString& op, const QString& value = {}) {
        PredicateRow row;
        row.key = key;
        row.op = op;
        row.value = value;
        return row;
    }
    static PredicateRow group(Match match, const QList<PredicateRow>& rows = {}) {
        PredicateRow row;
        row.kind = Kind::Group;
        row.match = match;
        row.rows = rows;
        return row;
    }
    bool operator==(const PredicateRow& other) const = default;
};

// The rows of a rule editor, under one root group, and their text form. The text is JSON that names no code and no
// key paths: {"match":"all","rows":[{"key":…,"operator":…,"value":…},{"match":"any","rows":[…]}]}. Reading is
// bounded (size, depth, row count) because the text comes from documents.
//
// Ownership: a plain QObject, owned by whoever shows the rows. Main thread only.
class PredicateContainer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumJsonLength = 1024 * 1024;
    static constexpr int maximumDepth = 32;
    static constexpr int maximumRowCount = 10000;

    explicit PredicateContainer(QObject* parent = nullptr);

    // Always a group.
    const PredicateRow& root() const { return m_root; }
    void setRoot(const PredicateRow& root);
    // Edits the row at the path (indexes from the root); nothing for a path that leads nowhere.
    PredicateRow* rowAtPath(const QList<int>& path);
    void noteRowsChanged() { emit changed(); }

    // The text of the rows; none when the root holds no rows.
    std::optional<QString> json() const;
    // Replaces the rows with those of the text; false, with an error and the rows unchanged, when the text is
    // damaged or beyond the bounds.
    bool setJson(const QString& json, kit::Error* error = nullptr);

    static QString matchName(PredicateRow::Match match);

signals:
    void changed();

private:
    PredicateRow m_root = PredicateRow::group(PredicateRow::Match::All);
};

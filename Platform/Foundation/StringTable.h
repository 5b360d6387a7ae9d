#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QString>
#include <QVariantList>

namespace kit {

// A table of localized texts, key -> text. Stored as a JSON object whose values are strings;
// other values are refused so that a damaged table is noticed rather than half used.
class StringTable {
public:
    StringTable() = default;
    explicit StringTable(QHash<QString, QString> entries)
        : m_entries(std::move(entries)) {}

    // Reads a table file; an empty table with an error when it is missing or damaged.
    static StringTable fromFile(const QString& path, Error* error = nullptr);
    static StringTable fromJSON(const QByteArray& json, Error* error = nullptr);

    bool isEmpty() const { return m_entries.isEmpty(); }
    int count() const { return int(m_entries.size()); }
    bool contains(const QString& key) const { return m_entries.contains(key); }
    // The text for key, or fallback when the table has no entry.
    QString value(const QString& key, const QString& fallback = {}) const { return m_entries.value(key, fallback); }
    const QHash<QString, QString>& entries() const { return m_entries; }

    // Entries of other replace entries of this with the same key.
    void merge(const StringTable& other);

private:
    QHash<QString, QString> m_entries;
};

// Fills a format written with the placeholders of the string tables: %@ (any value), %d %i %ld %lld %u %lu
// %llu (integers), %f %g (numbers, "%.2f" precision allowed), %s, positional forms such as %1$@ and %2$d,
// and %% for a percent sign. A placeholder without an argument stays as written.
QString formatString(const QString& format, const QVariantList& arguments);

} // namespace kit

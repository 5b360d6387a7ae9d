#pragma once

#include <QList>
#include <QString>

// The values of an enumerated style attribute: names stored in styles and files, numbers used by callers.
// Entries keep their order (enumForIndex) and the first entry is the default unless another is named.
class VSEnumTable {
public:
    struct Entry {
        int value = 0;
        QString name;
    };

    VSEnumTable() = default;
    explicit VSEnumTable(QList<Entry> entries, int defaultEnum = 0);

    bool isEmpty() const { return m_entries.isEmpty(); }
    int count() const { return int(m_entries.size()); }
    int defaultEnum() const { return m_defaultEnum; }
    QString defaultName() const { return nameForEnum(m_defaultEnum); }

    // Unknown names give the default; unknown numbers give an empty name.
    int enumForName(const QString& name) const;
    QString nameForEnum(int value) const;
    bool hasName(const QString& name) const;
    bool hasEnum(int value) const;

    // By position in the table, 0 <= index < count(); out of range gives the default / an empty name.
    int enumForIndex(int index) const;
    QString nameForIndex(int index) const;
    int indexForEnum(int value) const; // -1 when absent

    const QList<Entry>& entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
    int m_defaultEnum = 0;
};

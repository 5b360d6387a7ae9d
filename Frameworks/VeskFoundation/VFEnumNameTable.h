#pragma once

#include <QHash>
#include <QList>
#include <QString>

// A two-way table between the values of an enumeration and their names, in the order they were added, with a
// default value answered for names it does not know.
class VFEnumNameTable {
public:
    explicit VFEnumNameTable(qint64 defaultEnumValue)
        : m_defaultEnumValue(defaultEnumValue) {}

    qint64 defaultEnumValue() const { return m_defaultEnumValue; }
    // A later name for a value replaces the value's name; a later value for a name replaces the name's value.
    void setName(const QString& name, qint64 enumValue);

    // The value's name; the default value's name (or empty) for an unknown value.
    QString nameForEnum(qint64 enumValue) const;
    // The name's value; the default value for an unknown name.
    qint64 enumForName(const QString& name) const;
    bool isEnumValue(qint64 enumValue) const { return m_names.contains(enumValue); }
    bool isEnumName(const QString& name) const { return m_values.contains(name); }

    int count() const { return int(m_order.size()); }
    qint64 enumAtIndex(int index) const { return m_order.value(index, m_defaultEnumValue); }

private:
    qint64 m_defaultEnumValue;
    QHash<qint64, QString> m_names;
    QHash<QString, qint64> m_values;
    QList<qint64> m_order;
};

/*
 * Keeps a name hash and a value hash as inverses of each other, plus a list holding the order of
 * values; setName clears stale pairings before inserting.
 */
#include "Frameworks/VeskFoundation/VFEnumNameTable.h"

void VFEnumNameTable::setName(const QString& name, qint64 enumValue) {
    if (auto old = m_names.constFind(enumValue); old != m_names.constEnd())
        m_values.remove(old.value());
    // Moving a name takes its former value out entirely: after ("a", 1) and then ("a", 2), only 2
    // is left, also in m_order.
    if (auto old = m_values.constFind(name); old != m_values.constEnd()) {
        m_names.remove(old.value());
        m_order.removeOne(old.value());
    }
    if (!m_order.contains(enumValue))
        m_order.append(enumValue);
    m_names.insert(enumValue, name);
    m_values.insert(name, enumValue);
}

QString VFEnumNameTable::nameForEnum(qint64 enumValue) const {
    auto found = m_names.constFind(enumValue);
    if (found != m_names.constEnd())
        return found.value();
    return m_names.value(m_defaultEnumValue);
}

qint64 VFEnumNameTable::enumForName(const QString& name) const {
    return m_values.value(name, m_defaultEnumValue);
}

/*
 * Translates between the names and numbers of an enumerated attribute by walking a short ordered
 * list. Each search stops at the first match, so with duplicate names or values the earlier entry
 * wins.
 */
#include "Frameworks/VeskStyle/VSEnumTable.h"

// The default is kept as given and not checked against the entries; if no entry has that number,
// defaultName() is empty.
VSEnumTable::VSEnumTable(QList<Entry> entries, int defaultEnum)
    : m_entries(std::move(entries))
    , m_defaultEnum(defaultEnum) {}

int VSEnumTable::enumForName(const QString& name) const {
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return entry.value;
    return m_defaultEnum;
}

QString VSEnumTable::nameForEnum(int value) const {
    for (const Entry& entry : m_entries)
        if (entry.value == value)
            return entry.name;
    return {};
}

// Tells an unknown name from one that really means the default, which enumForName() cannot.
bool VSEnumTable::hasName(const QString& name) const {
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return true;
    return false;
}

bool VSEnumTable::hasEnum(int value) const {
    return indexForEnum(value) >= 0;
}

int VSEnumTable::enumForIndex(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].value : m_defaultEnum;
}

QString VSEnumTable::nameForIndex(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].name : QString();
}

int VSEnumTable::indexForEnum(int value) const {
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].value == value)
            return i;
    return -1;
}

#pragma once

#include <QHash>
#include <QList>

// A dictionary holding several values per key, each key's values in the order they were added. Adding a value
// twice under one key holds it twice; removing takes out one occurrence.
template <class Key, class Value>
class VFMultiValueDictionary {
public:
    void addObjectForKey(const Value& value, const Key& key) { m_values[key].append(value); }

    void removeObjectForKey(const Value& value, const Key& key) {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return;
        it->removeOne(value);
        if (it->isEmpty())
            m_values.erase(it);
    }

    QList<Value> arrayForKey(const Key& key) const { return m_values.value(key); }
    // The first value added under the key; a default value when there is none.
    Value firstObjectForKey(const Key& key) const {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() || it->isEmpty() ? Value() : it->constFirst();
    }

    QList<Value> allValues() const {
        QList<Value> all;
        for (const QList<Value>& values : m_values)
            all += values;
        return all;
    }

    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QHash<Key, QList<Value>> m_values;
};

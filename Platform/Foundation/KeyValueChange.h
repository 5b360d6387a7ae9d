#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kit {

enum class KeyValueObservingOption {
    New = 0x1,     // the record carries the new value
    Old = 0x2,     // the record carries the old value
    Initial = 0x4, // one notice while observe() runs, before it returns
    Prior = 0x8,   // a notice before each change as well as after it
};
Q_DECLARE_FLAGS(KeyValueObservingOptions, KeyValueObservingOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyValueObservingOptions)

enum class KeyValueChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

// What an observer is told about one change. An invalid QVariant is nil. For to-many changes (insertion, removal,
// replacement) `indexes` are the positions concerned and old/new are the whole collection before and after.
struct KeyValueChange {
    KeyValueChangeKind kind = KeyValueChangeKind::Setting;
    QVariant oldValue;
    QVariant newValue;
    QList<int> indexes;
    bool isPrior = false;
    // The observed key path and whether this notice comes from observe()'s Initial option.
    QString keyPath;
    bool isInitial = false;
};

using KeyValueCallback = std::function<void(const KeyValueChange&)>;

} // namespace kit

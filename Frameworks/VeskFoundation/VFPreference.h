#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace kit {
class UserDefaults;
}

// One user preference, keyed by its user-defaults key. Reads give the user's value, else the default given when the
// preference was made, else the registered default, else nil. Preferences made through preferenceForKey are shared:
// one object per key and process. Observers hear every write and reset of the key, whoever makes it.
class VFPreference {
public:
    using Observer = std::function<void(const VFPreference&)>;

    // The shared preference for `key` in the standard defaults. A default value given here is kept by the first
    // call for the key; later calls return the same object.
    static std::shared_ptr<VFPreference> preferenceForKey(const QString& key, const QVariant& defaultValue = {});

    // A preference on the given defaults (the standard ones when null).
    explicit VFPreference(QString key, QVariant defaultValue = {}, kit::UserDefaults* defaults = nullptr);

    const QString& key() const { return m_key; }
    kit::UserDefaults& userDefaults() const { return *m_defaults; }

    QVariant objectValue() const;
    bool boolValue() const;
    int integerValue() const;
    double doubleValue() const;
    QString stringValue() const;
    QStringList stringArrayValue() const;

    // The value reads fall back to when the user has set none.
    QVariant defaultObjectValue() const;
    bool hasNonDefaultValue() const;

    void setObjectValue(const QVariant& value);
    void setBoolValue(bool value) { setObjectValue(value); }
    void setIntegerValue(int value) { setObjectValue(value); }
    void setDoubleValue(double value) { setObjectValue(value); }
    void setStringValue(const QString& value) { setObjectValue(value); }
    // Drops the user's value.
    void restoreDefaultValue();

    // Calls `observer` after each change of this preference, on the changing thread, until the token ends.
    [[nodiscard]] kit::ObserverToken observe(Observer observer) const;

    // Class-level forms. `owner` allows NotificationCenter::defaultCenter().removeAll(owner).
    [[nodiscard]] static kit::ObserverToken addObserverForPreference(const VFPreference& preference, Observer observer);
    [[nodiscard]] static kit::ObserverToken addObserver(const void* owner, Observer observer,
                                                        const VFPreference& preference);

private:
    kit::ObserverToken observe(Observer observer, const void* owner) const;

    QString m_key;
    QVariant m_defaultValue;
    kit::UserDefaults* m_defaults;
};

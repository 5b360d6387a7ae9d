#pragma once

#include <QString>
#include <QVariant>

namespace kit {
class UserDefaults;
}

// Reads and writes preferences by key without making a VFPreference for each; the values are those of the
// preferences of the same keys (user's value, else the registered default).
class VFPreferenceWrapper {
public:
    static VFPreferenceWrapper& sharedPreferenceWrapper();

    explicit VFPreferenceWrapper(kit::UserDefaults* defaults = nullptr);

    bool boolForKey(const QString& key) const;
    void setBool(bool value, const QString& key);
    int integerForKey(const QString& key) const;
    void setInteger(int value, const QString& key);
    QVariant objectForKey(const QString& key) const;
    void setObject(const QVariant& value, const QString& key);

private:
    kit::UserDefaults* m_defaults;
};

/*
 * Gives typed access to one key of a UserDefaults store without keeping a copy of the value: each
 * read asks the store whether the user has set the key, and otherwise turns to the default. Writes
 * go directly to the store, and observers listen for its change notification, filtered by key.
 */
#include "Frameworks/VeskFoundation/VFPreference.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

std::shared_ptr<VFPreference> VFPreference::preferenceForKey(const QString& key, const QVariant& defaultValue) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<VFPreference>> preferences;
    QMutexLocker lock(&mutex);
    // A new key gets a null entry here, which the next test fills. Only the first request's
    // default counts: asked with 3 and later with 5, the key keeps 3. The lock covers lookup and
    // creation, not later use of the preference.
    auto& preference = preferences[key];
    if (!preference)
        preference = std::make_shared<VFPreference>(key, defaultValue);
    return preference;
}

// A null store selects the standard one, so the other methods use m_defaults without testing it.
VFPreference::VFPreference(QString key, QVariant defaultValue, kit::UserDefaults* defaults)
    : m_key(std::move(key))
    , m_defaultValue(std::move(defaultValue))
    , m_defaults(defaults ? defaults : &kit::UserDefaults::standard()) {}

QVariant VFPreference::defaultObjectValue() const {
    // A valid default given to the constructor, even 0 or an empty string, takes precedence over
    // the one registered with the store.
    return m_defaultValue.isValid() ? m_defaultValue : m_defaults->registeredDefault(m_key);
}

bool VFPreference::hasNonDefaultValue() const {
    return m_defaults->hasUserValue(m_key);
}

QVariant VFPreference::objectValue() const {
    if (!m_defaults->hasUserValue(m_key))
        return defaultObjectValue();
    return m_defaults->value(m_key);
}

// The typed reads go through UserDefaults so that text kept by the settings file converts the same way.
bool VFPreference::boolValue() const {
    // An absent default is an invalid QVariant, which converts to false here and to 0 or an empty
    // result in the reads below.
    return hasNonDefaultValue() ? m_defaults->boolValue(m_key) : defaultObjectValue().toBool();
}

int VFPreference::integerValue() const {
    return hasNonDefaultValue() ? m_defaults->integerValue(m_key) : defaultObjectValue().toInt();
}

double VFPreference::doubleValue() const {
    return hasNonDefaultValue() ? m_defaults->doubleValue(m_key) : defaultObjectValue().toDouble();
}

QString VFPreference::stringValue() const {
    return hasNonDefaultValue() ? m_defaults->stringValue(m_key) : defaultObjectValue().toString();
}

QStringList VFPreference::stringArrayValue() const {
    return hasNonDefaultValue() ? m_defaults->stringListValue(m_key) : defaultObjectValue().toStringList();
}

void VFPreference::setObjectValue(const QVariant& value) {
    m_defaults->setValue(m_key, value);
}

void VFPreference::restoreDefaultValue() {
    // Removes the user's value instead of writing the default over it, so reads turn to
    // defaultObjectValue() again.
    m_defaults->removeValue(m_key);
}

kit::ObserverToken VFPreference::observe(Observer observer) const {
    return observe(std::move(observer), nullptr);
}

kit::ObserverToken VFPreference::observe(Observer observer, const void* owner) const {
    // Calling an empty std::function would throw, so nothing is registered for one.
    if (!observer)
        return {};
    // Observers hold the preference by value of its key and defaults, so a token may outlive this object.
    auto self = std::make_shared<VFPreference>(m_key, m_defaultValue, m_defaults);
    return kit::NotificationCenter::defaultCenter().addObserver(
        kit::UserDefaultsDidChangeNotification, m_defaults,
        [self, observer = std::move(observer)](const kit::Notification& notification) {
            // A notification that carries no key converts to an empty string and so doesn't match
            // a non-empty key.
            if (notification.userInfo().value(kit::UserDefaultsChangedKeyKey).toString() == self->key())
                observer(*self);
        },
        owner);
}

kit::ObserverToken VFPreference::addObserverForPreference(const VFPreference& preference, Observer observer) {
    return preference.observe(std::move(observer), nullptr);
}

kit::ObserverToken VFPreference::addObserver(const void* owner, Observer observer, const VFPreference& preference) {
    return preference.observe(std::move(observer), owner);
}

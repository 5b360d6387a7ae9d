/*
 * Passes preference reads and writes by key straight to one UserDefaults object, with no cache of
 * its own.
 */
#include "Frameworks/VeskFoundation/VFPreferenceWrapper.h"

#include "Platform/Foundation/UserDefaults.h"

VFPreferenceWrapper& VFPreferenceWrapper::sharedPreferenceWrapper() {
    // Built on the first call, on the standard defaults, and the same object from then on.
    static VFPreferenceWrapper wrapper;
    return wrapper;
}

// Null selects the standard defaults, so m_defaults is not null afterwards. Only the pointer is
// kept: defaults given here must outlive the wrapper.
VFPreferenceWrapper::VFPreferenceWrapper(kit::UserDefaults* defaults)
    : m_defaults(defaults ? defaults : &kit::UserDefaults::standard()) {}

bool VFPreferenceWrapper::boolForKey(const QString& key) const {
    return m_defaults->boolValue(key);
}

void VFPreferenceWrapper::setBool(bool value, const QString& key) {
    m_defaults->setValue(key, value);
}

int VFPreferenceWrapper::integerForKey(const QString& key) const {
    return m_defaults->integerValue(key);
}

void VFPreferenceWrapper::setInteger(int value, const QString& key) {
    m_defaults->setValue(key, value);
}

QVariant VFPreferenceWrapper::objectForKey(const QString& key) const {
    return m_defaults->value(key);
}

void VFPreferenceWrapper::setObject(const QVariant& value, const QString& key) {
    m_defaults->setValue(key, value);
}

/*
 * Looks a key up in QSettings first and in the registered defaults second, and fits stored text to
 * the type of the registered default. The typed getters build on value() and add their own parsing
 * for values that are still text. Writes touch only QSettings and then post a change notification.
 * One non-recursive mutex guards both stores, so it is released before anything is posted.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSettings>

namespace kit {

// Built on the first call, which is when the organization and application names are read.
UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName())) {}

UserDefaults::UserDefaults(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() {
    m_settings->sync();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::registeredDefault(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_registered.value(key);
}

QVariant UserDefaults::value(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QVariant registered = m_registered.value(key);
    if (!m_settings->contains(key))
        return registered;
    QVariant stored = m_settings->value(key);
    // The ini file keeps booleans and numbers as text, and one-element lists as a single string: give the value
    // back in the type of its registered default when it converts.
    if (registered.isValid() && stored.isValid() && stored.metaType() != registered.metaType()) {
        // Converts a copy, because a failed convert() clears the variant and the stored value must
        // still be returned. With a registered default of 10, the stored text "5" comes back as
        // the integer 5.
        QVariant converted = stored;
        if (converted.convert(registered.metaType()))
            return converted;
    }
    return stored;
}

bool UserDefaults::boolValue(const QString& key) const {
    const QVariant v = value(key);
    // Text arrives here when no registered default gave it a type. QVariant's own toBool() would
    // take "no" for true; here "yes", "true" and non-zero integers are true, and other text is
    // false.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text.toInt() != 0;
    }
    return v.toBool();
}

int UserDefaults::integerValue(const QString& key) const {
    const QVariant v = value(key);
    // Parsing as a double lets "3.7" give 3, where a direct integer parse would fail and give 0.
    // Text that is no number gives 0.
    if (v.typeId() == QMetaType::QString)
        return static_cast<int>(v.toString().trimmed().toDouble());
    return v.toInt();
}

double UserDefaults::doubleValue(const QString& key) const {
    return value(key).toDouble();
}

QString UserDefaults::stringValue(const QString& key) const {
    const QVariant v = value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

QStringList UserDefaults::stringListValue(const QString& key) const {
    const QVariant v = value(key);
    // A one-element list reads back from the ini file as a plain string, so it is wrapped again. A
    // missing key without a default gives an empty list.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return v.toStringList();
}

bool UserDefaults::hasUserValue(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    // Delegates before locking, since removeValue() takes the same mutex.
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    {
        // The lock ends with this block, so an observer can read the defaults during the
        // notification without a deadlock. The notification goes out even when the value is
        // unchanged.
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
    }
    postChange(key);
}

void UserDefaults::removeValue(const QString& key) {
    {
        QMutexLocker lock(&m_mutex);
        // QSettings also removes the keys below this one: removing "window" drops "window/width"
        // too, while the notification names only "window".
        m_settings->remove(key);
    }
    postChange(key);
}

bool UserDefaults::synchronize() {
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::filePath() const {
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

// Call without holding m_mutex, since observers may read or write these defaults.
void UserDefaults::postChange(const QString& key) {
    NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification, this,
                                             {{UserDefaultsChangedKeyKey, key}});
}

} // namespace kit

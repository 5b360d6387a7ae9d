#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

namespace kit {

// Posted (object: the UserDefaults, user info UserDefaultsChangedKeyKey: the key) after each write or removal.
inline const QString UserDefaultsDidChangeNotification = QStringLiteral("UserDefaultsDidChangeNotification");
inline const QString UserDefaultsChangedKeyKey = QStringLiteral("key");

// The user's preferences: values the user set (stored with QSettings in the XDG config folder), falling back to the
// registered defaults, else nil. Thread-safe; notifications are posted on the writing thread.
class UserDefaults {
public:
    // The application's defaults: <XDG config>/<organization>/<application>.conf. First use must come after the
    // application's organization and name are set, since they name the file.
    static UserDefaults& standard();

    // Defaults stored in the given ini file; for tests and tools.
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Adds to the registration defaults (not stored); a later registration of a key replaces the earlier one.
    void registerDefaults(const QVariantMap& defaults);
    QVariant registeredDefault(const QString& key) const;

    QVariant value(const QString& key) const;
    bool boolValue(const QString& key) const;
    int integerValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    QString stringValue(const QString& key) const;
    QStringList stringListValue(const QString& key) const;
    // True when the user's own value exists for the key.
    bool hasUserValue(const QString& key) const;

    // Stores a value; an invalid QVariant removes it.
    void setValue(const QString& key, const QVariant& value);
    // Drops the user's value so that reads fall back to the registered default.
    void removeValue(const QString& key);

    // Writes pending changes to disk and reads changes made by others; false when the file cannot be written.
    bool synchronize();

    QString filePath() const;

private:
    UserDefaults();
    void postChange(const QString& key);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

} // namespace kit

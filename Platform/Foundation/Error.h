#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kit {

// Well-known error domains of the platform layer.
inline const QString FoundationErrorDomain = QStringLiteral("kit.FoundationErrorDomain");
inline const QString URLErrorDomain = QStringLiteral("kit.URLErrorDomain");
inline const QString POSIXErrorDomain = QStringLiteral("kit.POSIXErrorDomain");

// Codes of FoundationErrorDomain and URLErrorDomain that callers test for.
namespace ErrorCode {
inline constexpr int FileNoSuchFile = 4;
inline constexpr int FileReadUnknown = 256;
inline constexpr int FileReadNoSuchFile = 260;
inline constexpr int FileReadCorruptFile = 259;
inline constexpr int FileWriteUnknown = 512;
inline constexpr int KeyValueValidation = 2048;
inline constexpr int UserCancelled = 3072;
inline constexpr int PropertyListReadCorrupt = 3840;
inline constexpr int URLUnsupported = -1002; // "bad URL" in the callers' words
} // namespace ErrorCode

// Keys of Error::userInfo() with a meaning of their own.
inline const QString LocalizedDescriptionKey = QStringLiteral("LocalizedDescription");
inline const QString LocalizedRecoverySuggestionKey = QStringLiteral("LocalizedRecoverySuggestion");
inline const QString LocalizedFailureReasonKey = QStringLiteral("LocalizedFailureReason");
inline const QString LocalizedRecoveryOptionsKey = QStringLiteral("LocalizedRecoveryOptions");
inline const QString FilePathErrorKey = QStringLiteral("FilePath");
inline const QString URLErrorKey = QStringLiteral("URL");

// A failure reported to a caller: domain, code, texts for the user and an optional underlying cause.
// A value type; copies share the underlying error.
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QVariantMap userInfo = {});
    static Error make(const QString& domain, int code, const QString& description,
                      const QString& recoverySuggestion = {});

    bool isNull() const { return m_domain.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    bool is(const QString& domain, int code) const { return m_domain == domain && m_code == code; }
    bool isUserCancelled() const { return is(FoundationErrorDomain, ErrorCode::UserCancelled); }

    const QVariantMap& userInfo() const { return m_userInfo; }
    void setUserInfoValue(const QString& key, const QVariant& value);

    // The description for the user; falls back to a generic text naming domain and code.
    QString localizedDescription() const;
    QString localizedRecoverySuggestion() const;
    QString localizedFailureReason() const;
    QStringList localizedRecoveryOptions() const;

    void setLocalizedDescription(const QString& text) { setUserInfoValue(LocalizedDescriptionKey, text); }
    void setLocalizedRecoverySuggestion(const QString& text) { setUserInfoValue(LocalizedRecoverySuggestionKey, text); }

    const Error* underlyingError() const { return m_underlying.get(); }
    void setUnderlyingError(const Error& underlying);

    // Fills *out when out is given; the idiom of operations with an optional error out-parameter.
    static void assign(Error* out, const Error& error) {
        if (out)
            *out = error;
    }

    bool operator==(const Error& other) const { return m_domain == other.m_domain && m_code == other.m_code; }

private:
    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
    std::shared_ptr<const Error> m_underlying;
};

QDebug operator<<(QDebug debug, const Error& error);

} // namespace kit

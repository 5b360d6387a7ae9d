/*
 * Builds errors and reads their user-facing texts out of the user-info map. The texts share one
 * setter, and only the description has a fallback.
 */
#include "Platform/Foundation/Error.h"

#include <QCoreApplication>
#include <QDebug>

namespace kit {

Error::Error(QString domain, int code, QVariantMap userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo)) {}

Error Error::make(const QString& domain, int code, const QString& description, const QString& recoverySuggestion) {
    Error error(domain, code);
    if (!description.isEmpty())
        error.setLocalizedDescription(description);
    if (!recoverySuggestion.isEmpty())
        error.setLocalizedRecoverySuggestion(recoverySuggestion);
    return error;
}

// An invalid variant removes the key instead of storing it, so the getters then see no value.
void Error::setUserInfoValue(const QString& key, const QVariant& value) {
    if (value.isValid())
        m_userInfo.insert(key, value);
    else
        m_userInfo.remove(key);
}

QString Error::localizedDescription() const {
    const QString text = m_userInfo.value(LocalizedDescriptionKey).toString();
    if (!text.isEmpty())
        return text;
    // Checked after the stored text, so a description set on an error without a domain is still
    // shown. With a domain and no text, code 260 reads "(kit.FoundationErrorDomain error 260.)" at
    // the end.
    if (isNull())
        return {};
    return QCoreApplication::translate("kit::Error", "The operation couldn\u2019t be completed. (%1 error %2.)")
        .arg(m_domain)
        .arg(m_code);
}

QString Error::localizedRecoverySuggestion() const {
    return m_userInfo.value(LocalizedRecoverySuggestionKey).toString();
}

QString Error::localizedFailureReason() const { return m_userInfo.value(LocalizedFailureReasonKey).toString(); }

QStringList Error::localizedRecoveryOptions() const {
    return m_userInfo.value(LocalizedRecoveryOptionsKey).toStringList();
}

// Stores an immutable copy, so later changes to the caller's error don't reach it; a null error
// clears the cause.
void Error::setUnderlyingError(const Error& underlying) {
    if (underlying.isNull())
        m_underlying.reset();
    else
        m_underlying = std::make_shared<const Error>(underlying);
}

QDebug operator<<(QDebug debug, const Error& error) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "kit::Error(" << error.domain() << ", " << error.code() << ", "
                    << error.localizedDescription();
    // Printing the cause uses this operator again, so a whole chain of causes comes out nested.
    if (const Error* under = error.underlyingError())
        debug << ", underlying " << *under;
    debug << ')';
    return debug;
}

} // namespace kit

#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>

namespace kit {

// Names of exceptions the callers tell apart.
inline const QString InvalidArgumentException = QStringLiteral("InvalidArgumentException");
inline const QString OperationNotSupportedForKeyException = QStringLiteral("OperationNotSupportedForKeyException");
inline const QString InternalInconsistencyException = QStringLiteral("InternalInconsistencyException");

// User-info keys of an exception meant for a script: the error number and message it should answer with.
inline const QString AppleScriptErrorNumberKey = QStringLiteral("AppleScriptErrorNumber");
inline const QString AppleScriptErrorMessageKey = QStringLiteral("AppleScriptErrorMessage");

// The platform's exception: a programming error or a value that cannot be used, with a name, a reason and a
// user info. Script commands catch it and answer a script error; any other thrown object is not one of these.
class Exception : public std::exception {
public:
    Exception(QString name, QString reason, QVariantMap userInfo = {})
        : m_name(std::move(name))
        , m_reason(std::move(reason))
        , m_userInfo(std::move(userInfo))
        , m_what(m_reason.toUtf8()) {}

    static Exception invalidArgument(const QString& reason) { return Exception(InvalidArgumentException, reason); }

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    const char* what() const noexcept override { return m_what.constData(); }

    // The script error number and message the exception carries (0 and empty when none).
    int appleScriptErrorNumber() const { return m_userInfo.value(AppleScriptErrorNumberKey).toInt(); }
    QString appleScriptErrorMessage() const { return m_userInfo.value(AppleScriptErrorMessageKey).toString(); }

    // "name: reason", for log lines.
    QString description() const { return m_name + QStringLiteral(": ") + m_reason; }

private:
    QString m_name;
    QString m_reason;
    QVariantMap m_userInfo;
    QByteArray m_what;
};

} // namespace kit

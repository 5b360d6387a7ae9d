#pragma once

#include <QJSValue>
#include <QString>
#include <QVariant>
#include <QUrl>

#include <functional>
#include <memory>

class VJSEnvironment;

// A script that arrived in a link's "script" query value. begin() asks the user first (the link's origin is
// unknown); after consent the script runs once in the environment's engine, or in an engine of its own with no
// outline when there is no environment. A failure is presented.
class VJSRemoteScriptInvocation {
public:
    VJSRemoteScriptInvocation(const QUrl& url, const QString& senderBundleIdentifier,
                              VJSEnvironment* originalEnvironment);

    // A script another program sent: the question names the program where a link's origin would be, and a
    // failure is kept for the caller (failure()) instead of shown.
    static VJSRemoteScriptInvocation fromProgram(const QString& source, const QString& scriptName,
                                                 const QString& programName, VJSEnvironment* originalEnvironment);

    QString script() const;
    // Answers whether the script ran (declined, empty or failing scripts did not).
    bool begin();
    bool wasDeclined() const { return m_declined; }
    // The value of the script's last expression, as plain data; invalid when it did not run.
    QVariant result() const { return m_result; }
    QString failure() const { return m_failure; }

    // Makes the environment a script from outside runs in, fresh for the same outline as the one it was started
    // with (the application sets it up); when not set, or when it gives none, the original environment is used.
    using TemporaryEnvironmentMaker = std::function<std::shared_ptr<VJSEnvironment>(VJSEnvironment* original)>;
    static void setMakeTemporaryEnvironmentForExternalScriptBlock(TemporaryEnvironmentMaker maker);
    // The maker's environment for the original; null without a maker or an original.
    static std::shared_ptr<VJSEnvironment> temporaryEnvironmentForExternalScript(VJSEnvironment* originalEnvironment);

private:
    QUrl m_url;
    QString m_sender;
    VJSEnvironment* m_environment;
    bool m_fromProgram = false;
    QString m_source;
    QString m_scriptName;
    bool m_declined = false;
    QVariant m_result;
    QString m_failure;
};

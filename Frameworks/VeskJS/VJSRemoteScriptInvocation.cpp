/*
 * Asks the user for consent and then evaluates script text that came from outside, either from a
 * link's query or from another program. Both kinds are one class told apart by a flag, which
 * selects the text, the wording of the question and how a failure is reported. begin() does the
 * work and leaves its outcome in the object, so the declined flag, the result and the failure mean
 * something only after it has returned.
 */
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"

#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSScriptConsent.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"

#include <QJSEngine>
#include <QUrlQuery>

namespace {
// A function-local static, so the maker is constructed on first use, whatever order other static
// objects are set up in.
VJSRemoteScriptInvocation::TemporaryEnvironmentMaker& temporaryEnvironmentMaker() {
    static VJSRemoteScriptInvocation::TemporaryEnvironmentMaker maker;
    return maker;
}
} // namespace

// The environment is a plain pointer and not owned, so it must stay alive until begin() has
// returned.
VJSRemoteScriptInvocation::VJSRemoteScriptInvocation(const QUrl& url, const QString& senderBundleIdentifier,
                                                     VJSEnvironment* originalEnvironment)
    : m_url(url)
    , m_sender(senderBundleIdentifier)
    , m_environment(originalEnvironment) {}

void VJSRemoteScriptInvocation::setMakeTemporaryEnvironmentForExternalScriptBlock(TemporaryEnvironmentMaker maker) {
    temporaryEnvironmentMaker() = std::move(maker);
}

std::shared_ptr<VJSEnvironment>
VJSRemoteScriptInvocation::temporaryEnvironmentForExternalScript(VJSEnvironment* originalEnvironment) {
    // Calling an empty std::function throws, so an unset maker is ruled out first.
    if (!originalEnvironment || !temporaryEnvironmentMaker())
        return nullptr;
    return temporaryEnvironmentMaker()(originalEnvironment);
}

VJSRemoteScriptInvocation VJSRemoteScriptInvocation::fromProgram(const QString& source, const QString& scriptName,
                                                                 const QString& programName,
                                                                 VJSEnvironment* originalEnvironment) {
    // The program's name takes the sender's place, so begin() can word both origins from one
    // field. The URL stays empty and script() does not read it.
    VJSRemoteScriptInvocation invocation(QUrl(), programName, originalEnvironment);
    invocation.m_fromProgram = true;
    invocation.m_source = source;
    invocation.m_scriptName = scriptName;
    return invocation;
}

QString VJSRemoteScriptInvocation::script() const {
    if (m_fromProgram)
        return m_source;
    // The value is percent-decoded: "script=1%2B1" gives "1+1". A link without the key gives an
    // empty string, which begin() turns away.
    return QUrlQuery(m_url).queryItemValue(QStringLiteral("script"), QUrl::FullyDecoded);
}

bool VJSRemoteScriptInvocation::begin() {
    const QString source = script();
    // Blank text ends here without a question, so wasDeclined() stays false.
    if (source.trimmed().isEmpty())
        return false;
    // Kept until the script has run.
    const std::shared_ptr<VJSEnvironment> temporary = temporaryEnvironmentForExternalScript(m_environment);
    // Chosen before the question is asked, because the question names the outline the script will
    // run against.
    VJSEnvironment* environment = temporary ? temporary.get() : m_environment;
    QString origin;
    if (m_fromProgram)
        origin = m_sender.isEmpty() ? kit::localized(QStringLiteral("another program"))
                                    : kit::localizedFormat(QStringLiteral("the program “%@”"), {m_sender});
    else
        origin = m_sender.isEmpty() ? kit::localized(QStringLiteral("a link of unknown origin"))
                                    : kit::localizedFormat(QStringLiteral("a link sent by “%@”"), {m_sender});
    const QString target =
        environment && !environment->displayName().isEmpty()
            ? kit::localizedFormat(QStringLiteral("It will run against “%@”."), {environment->displayName()})
            : kit::localized(QStringLiteral("It will run with no outline."));
    const QString informative =
        m_fromProgram
            ? kit::localizedFormat(
                  QStringLiteral("This script comes from %@. %@ Run it only if you started that program yourself."),
                  {origin, target})
            : kit::localizedFormat(
                  QStringLiteral("This script comes from %@. %@ Run it only if you trust where the link came from."),
                  {origin, target});
    const QString message = m_fromProgram ? kit::localized(QStringLiteral("Run a script from another program?"))
                                          : kit::localized(QStringLiteral("Run a script from a link?"));
    if (!VJSAskScriptConsent(message, informative, kit::localized(QStringLiteral("Run Script")), source)) {
        m_declined = true;
        return false;
    }

    QJSEngine ownEngine;
    QJSEngine& engine = environment ? environment->engine() : ownEngine;
    const QString fileName =
        m_fromProgram && !m_scriptName.isEmpty() ? m_scriptName : QStringLiteral("link script");
    // The result is declared after the engine and the temporary environment, so it is destroyed
    // before either of them.
    const QJSValue result = engine.evaluate(source, fileName);
    // A script that ends in undefined gives a valid variant holding null, which a caller can tell
    // from the invalid one left when nothing ran.
    if (!result.isError()) {
        // Plain data now: the engine may be the temporary environment's, which goes when this returns.
        m_result = result.isUndefined() ? QVariant::fromValue(nullptr) : result.toVariant();
        return true;
    }
    m_failure = result.toString();
    if (m_fromProgram)
        return false;
    kit::Application::shared().presentError(
        kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                         kit::localized(QStringLiteral("The script from the link failed.")), result.toString()));
    return false;
}

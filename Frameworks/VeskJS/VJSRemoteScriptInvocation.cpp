#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"

#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSScriptConsent.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"

#include <QJSEngine>
#include <QUrlQuery>

namespace {
VJSRemoteScriptInvocation::TemporaryEnvironmentMaker& temporaryEnvironmentMaker() {
    static VJSRemoteScriptInvocation::TemporaryEnvironmentMaker maker;
    return maker;
}
} // namespace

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
    if (!originalEnvironment || !temporaryEnvironmentMaker())
        return nullptr;
    return temporaryEnvironmentMaker()(originalEnvironment);
}

QString VJSRemoteScriptInvocation::script() const {
    return QUrlQuery(m_url).queryItemValue(QStringLiteral("script"), QUrl::FullyDecoded);
}

bool VJSRemoteScriptInvocation::begin() {
    const QString source = script();
    if (source.trimmed().isEmpty())
        return false;
    // Kept until the script has run.
    const std::shared_ptr<VJSEnvironment> temporary = temporaryEnvironmentForExternalScript(m_environment);
    VJSEnvironment* environment = temporary ? temporary.get() : m_environment;
    const QString origin = m_sender.isEmpty() ? kit::localized(QStringLiteral("a link of unknown origin"))
                                              : kit::localizedFormat(QStringLiteral("a link sent by “%@”"), {m_sender});
    const QString target =
        environment && !environment->displayName().isEmpty()
            ? kit::localizedFormat(QStringLiteral("It will run against “%@”."), {environment->displayName()})
            : kit::localized(QStringLiteral("It will run with no outline."));
    const QString informative = kit::localizedFormat(
        QStringLiteral("This script comes from %@. %@ Run it only if you trust where the link came from."),
        {origin, target});
    if (!VJSAskScriptConsent(kit::localized(QStringLiteral("Run a script from a link?")), informative,
                             kit::localized(QStringLiteral("Run Script")), source))
        return false;

    QJSEngine ownEngine;
    QJSEngine& engine = environment ? environment->engine() : ownEngine;
    const QJSValue result = engine.evaluate(source, QStringLiteral("link script"));
    if (!result.isError())
        return true;
    kit::Application::shared().presentError(
        kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                         kit::localized(QStringLiteral("The script from the link failed.")), result.toString()));
    return false;
}

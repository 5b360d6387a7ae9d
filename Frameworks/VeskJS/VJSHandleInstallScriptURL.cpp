/*
 * Turns an install link into a script file in the plug-ins folder. The link's values are checked
 * first, then the user consents with the source in view, then confirms any replacement, and only
 * then is the disk written. False covers both a refusal by the user and a failure; failures have
 * already been shown as an error.
 */
#include "Frameworks/VeskJS/VJSHandleInstallScriptURL.h"

#include "Frameworks/VeskJS/VJSScriptConsent.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalResponse.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>

QString VJSHandleInstallScriptURL::plugInsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tandrel/Plug-Ins"));
}

bool VJSHandleInstallScriptURL::installFromURL(const QUrl& url) {
    const QUrlQuery query(url);
    const QString source = query.queryItemValue(QStringLiteral("script"), QUrl::FullyDecoded);
    QString name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded).trimmed();
    // "tidy" becomes "tidy.js", while "Tidy.JS" stays as it is. An empty name is left empty so
    // that the check below refuses it.
    if (!name.isEmpty() && !name.endsWith(QStringLiteral(".js"), Qt::CaseInsensitive))
        name += QStringLiteral(".js");
    // The name comes from outside: only a plain file name inside the plug-ins folder.
    if (source.trimmed().isEmpty() || name.isEmpty() || name.startsWith(QLatin1Char('.')) ||
        !kit::Paths::isSafeFilename(name)) {
        kit::Application::shared().presentError(
            kit::Error::make(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported,
                             kit::localized(QStringLiteral("The plug-in link is not valid.")),
                             kit::localized(QStringLiteral("It needs a plain file name and a script."))));
        return false;
    }
    // The message shows the final name, with any added extension, and the folder it goes to.
    const QString informative = kit::localizedFormat(
        QStringLiteral("This plug-in comes from a link of unknown origin. It will be installed as “%@” in %@ and "
                       "can then run against your outlines. Install it only if you trust where the link came from."),
        {name, plugInsFolder()});
    if (!VJSAskScriptConsent(kit::localized(QStringLiteral("Install a plug-in from a link?")), informative,
                             kit::localized(QStringLiteral("Install Plug-In")), source))
        return false;

    const QString path = QDir(plugInsFolder()).filePath(name);
    // Checked after consent, so a declined link never leads to the question about replacing.
    if (QFileInfo::exists(path)) {
        auto alert = kit::Alert::make();
        alert->setMessageText(
            kit::localizedFormat(QStringLiteral("A plug-in named “%@” is installed already."), {name}));
        alert->setInformativeText(kit::localized(QStringLiteral("Do you want to replace it?")));
        alert->addButtonWithTitle(kit::localized(QStringLiteral("Replace")));
        alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
        // Any answer but the first button, Replace, leaves the installed plug-in as it was.
        if (alert->runModal() != kit::ModalResponse::AlertFirstButton)
            return false;
    }
    // The result is not tested here: if the folder cannot be made, opening the file fails and is
    // reported below.
    QDir().mkpath(plugInsFolder());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write keeps
    // the plug-in being replaced.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0 || !file.commit()) {
        kit::Application::shared().presentError(
            kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                             kit::localizedFormat(QStringLiteral("The plug-in “%@” could not be installed."), {name}),
                             file.errorString()));
        return false;
    }
    return true;
}

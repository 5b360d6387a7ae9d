/*
 * Brings the program up in a fixed order: names and defaults, crash catching, the single-instance
 * check, then the application objects and the main loop. A launch that can pass its requests to a
 * running instance ends before any of those objects exist. Failures in the crash catcher or the
 * listening socket are logged and the launch goes on without them. The objects live on the stack
 * of run(), so they last exactly as long as the main loop needs them.
 */
#include "App/Application/TLLaunch.h"

#include "App/Application/TLApplication.h"
#include "App/Application/TLController.h"
#include "App/Automation/TLAutomationServer.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "Frameworks/VeskCrashCatcher/VCCCrashCatcher.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ClipboardPasteboardBackend.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SVGIcon.h"
#include "Platform/Kit/DockMenu.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <sys/prctl.h>

namespace {

Q_LOGGING_CATEGORY(lcLaunch, "tandrel.app.launch")

const QString processName = QStringLiteral("Tandrel 6");

} // namespace

void TLLaunch::configureProcess() {
    // The names are set before the defaults are touched, because Qt derives per-application
    // locations from them.
    QCoreApplication::setOrganizationName(QStringLiteral("Tandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    QCoreApplication::setApplicationVersion(kit::Bundle::mainBundle()->shortVersionString());
    registerDefaults();
}

void TLLaunch::registerDefaults() {
    const QByteArray data =
        kit::Bundle::mainBundle()->dataForResource(QStringLiteral("RegistrationDefaults"), QStringLiteral("json"));
    const QJsonDocument json = QJsonDocument::fromJson(data);
    // Data that is missing, unparsable or not an object ends here alike; the launch continues with
    // no registered defaults.
    if (!json.isObject()) {
        qCWarning(lcLaunch) << "the registration defaults are missing or damaged";
        return;
    }
    kit::UserDefaults::standard().registerDefaults(json.object().toVariantMap());
}

void TLLaunch::setProcessName() {
    // The kernel keeps 15 bytes and a terminator for a name, hence the cut; "Tandrel 6" takes 9
    // and fits. The call names the calling thread, so it belongs on the main thread.
    kit::Application::shared().setProcessName(processName);
    ::prctl(PR_SET_NAME, processName.toUtf8().left(15).constData(), 0, 0, 0);
}

void TLLaunch::setApplicationIcon() {
    QGuiApplication::setDesktopFileName(QStringLiteral("tandrel"));
    QFile svg(QStringLiteral(":/Icons/tandrel.svg"));
    if (!svg.open(QIODevice::ReadOnly))
        return;
    const QIcon icon = kit::iconFromSVG(svg.readAll());
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

int TLLaunch::run(const QStringList& arguments) {
    configureProcess();

    VCCCrashCatcher& crashCatcher = VCCCrashCatcher::shared();
    // Reads the defaults, so it has to follow configureProcess().
    crashCatcher.setCrashEmailAddress(
        kit::UserDefaults::standard().stringValue(QStringLiteral("VCCCrashReportAddress")));
    kit::Error crashError;
    if (!crashCatcher.enableCrashCatching(&crashError))
        qCWarning(lcLaunch).noquote() << "crash reports are off:" << crashError.localizedDescription();

    setProcessName();

    // One instance per user: a later launch hands its files and links to the running one.
    kit::SingleInstance instance(kit::Bundle::mainBundle()->bundleIdentifier());
    instance.setAcceptedSchemes(kit::Bundle::mainBundle()->urlSchemes());
    // Drops the program name and makes paths absolute against this launch's directory, since the
    // running instance may have another one: notes.txt started from /tmp becomes /tmp/notes.txt.
    const QStringList requests = kit::SingleInstance::absoluteArguments(arguments.mid(1), QDir::currentPath());
    if (instance.sendToRunningInstance(requests))
        return 0;
    kit::Error listenError;
    if (instance.listen(&listenError))
        instance.forwardRequestsToApplication();
    else
        qCWarning(lcLaunch).noquote() << "open requests from later launches are off:"
                                      << listenError.localizedDescription();

    setApplicationIcon();
    // Destroyed in reverse order when run() returns, the controller before the application and the
    // instance last.
    TLApplication application;
    TLController controller;
    TLDocumentController documentController;
    // Scripts and actions from other programs come through the same socket, once the user allows them.
    TLAutomationServer automation;
    if (instance.isListening())
        automation.serveRequestsOf(instance);
    // The document class, error presenter and pasteboard have to be in place before platform.run()
    // opens the first file.
    TLDocument::registerDocumentClass(documentController);
    kit::ModalPresenter::shared().installAsErrorPresenter();
    kit::ClipboardPasteboardBackend::installOnGeneralPasteboard();
    kit::Application& platform = kit::Application::shared();
    platform.setDelegate(&controller);
    // The desktop entry's actions are the dock menu's; a launch may send those and no other.
    QStringList dockActions;
    // The menu is built only to read its action names and is freed after the loop.
    if (std::unique_ptr<kit::Menu> dock = controller.applicationDockMenu(platform))
        for (const kit::DesktopAction& action : kit::DockMenu::desktopActions(*dock))
            dockActions.append(action.action);
    instance.setAcceptedActions(dockActions);

    // Must come after the accepted schemes and actions are set, as the launch's own requests are
    // checked against them.
    const kit::SingleInstance::Requests launchRequests = instance.checkRequests(requests);
    controller.setLaunchActions(launchRequests.actions);
    // Files go first and links second, whatever their order on the command line.
    QList<QUrl> open = launchRequests.files;
    open.append(launchRequests.urls);
    const int status = platform.run(open);
    // The delegate is a local object, so the platform lets go of it before it is destroyed.
    platform.setDelegate(nullptr);
    return status;
}

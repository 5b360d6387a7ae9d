/*
 * Builds the About panel and fills it with the program's name, version and credits. showAboutPanel
 * makes the window when there is none, sets all the texts again on every call, runs the subclass
 * hook and then brings the panel to the front. The widgets are held through QPointer, which turns
 * null when its object is destroyed, so a panel deleted elsewhere is simply made again. Clicks in
 * the credits go to openLink, which decides by the scheme of the link.
 */
#include "Frameworks/VeskAppKit/VAAboutPanelController.h"

#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Frameworks/VeskAppKit/VAController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Panel.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

VAAboutPanelController::VAAboutPanelController(QObject* parent)
    : QObject(parent) {}

// The panel is created without a parent, so it is deleted here. If it was never made or is already
// gone, the pointer is null and the delete does nothing.
VAAboutPanelController::~VAAboutPanelController() {
    delete m_panel.data();
}

kit::Window* VAAboutPanelController::panel() const {
    return m_panel.data();
}

QLabel* VAAboutPanelController::applicationNameField() const {
    return m_nameField.data();
}

QLabel* VAAboutPanelController::versionField() const {
    return m_versionField.data();
}

QTextBrowser* VAAboutPanelController::creditsView() const {
    return m_credits.data();
}

QString VAAboutPanelController::creditsHTML() const {
    return QString::fromUtf8(
        kit::Bundle::mainBundle()->dataForResource(QStringLiteral("Credits"), QStringLiteral("html")));
}

void VAAboutPanelController::makePanel() {
    auto* panel = new kit::Panel();
    // The labels and the credits view are children of this widget and are destroyed along with it.
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    // The program's icon above its name, when it has one.
    auto* icon = new QLabel(content);
    icon->setAlignment(Qt::AlignHCenter);
    const QIcon windowIcon = QGuiApplication::windowIcon();
    if (windowIcon.isNull())
        icon->hide();
    else
        icon->setPixmap(windowIcon.pixmap(96, 96));
    auto* name = new QLabel(content);
    QFont font = name->font();
    font.setBold(true);
    // The size is relative to the default font: 10 points become 14.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    name->setFont(font);
    name->setAlignment(Qt::AlignHCenter);
    auto* version = new QLabel(content);
    version->setAlignment(Qt::AlignHCenter);
    auto* credits = new QTextBrowser(content);
    // Links are help anchors or web pages: never followed inside the panel.
    credits->setOpenLinks(false);
    credits->setOpenExternalLinks(false);
    // The view still emits anchorClicked with link opening turned off, which is what lets openLink
    // handle each click.
    connect(credits, &QTextBrowser::anchorClicked, this, &VAAboutPanelController::openLink);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(credits);
    panel->setContentView(content);
    panel->resize(360, 340);
    m_panel = panel;
    m_nameField = name;
    m_versionField = version;
    m_credits = credits;
}

void VAAboutPanelController::openLink(const QUrl& url) {
    if (url.scheme() == QStringLiteral("help")) {
        // The path is what follows the scheme: "help:anchor:Printing" passes on "anchor:Printing",
        // a form that helpURLForQuery looks up in the anchor table.
        VAApplication::shared().showHelpURL(url.path());
        return;
    }
    // Web pages open in the browser; nothing else in the credits is followed.
    if (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"))
        QDesktopServices::openUrl(url);
}

void VAAboutPanelController::showAboutPanel(QObject*) {
    if (!m_panel)
        makePanel();
    auto bundle = kit::Bundle::mainBundle();
    // The name comes from the shared controller when there is one, else from the bundle.
    const QString name =
        VAController::sharedController() ? VAController::sharedController()->applicationName() : bundle->name();
    m_panel->setTitle(kit::localizedFormat(QStringLiteral("About %@"), {name}));
    m_nameField->setText(name);
    m_versionField->setText(
        kit::localizedFormat(QStringLiteral("Version %@ (%@)"), {bundle->shortVersionString(), bundle->version()}));
    // creditsHTML() is asked at every showing, so a subclass may return different credits each
    // time.
    m_credits->setHtml(creditsHTML());
    // The hook runs after the texts are set, so a subclass can still change them; its changes last
    // until the next call fills the fields again.
    willShowAboutPanel();
    m_panel->makeKeyAndOrderFront(nullptr);
}

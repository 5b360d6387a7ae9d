/*
 * Builds the document info bar and passes its button clicks on to the window controller. loadView
 * runs buildDocumentInfoBar through the scene loader; the builder creates the widgets and hands
 * them back through setOutlets, which also writes the explanation held so far. A click goes the
 * other way: button action, the handler registered in the constructor, then tryToPerform on the
 * window controller. The explanation may be set before or after the view exists, since both
 * setExplanation and setOutlets write the label.
 */
#include "App/Window/DocumentInfoBarViewController.h"

#include "App/Filters/BarScene.h"
#include "App/Window/TLWindowController.h"
#include "Platform/Kit/Button.h"

#include <QHBoxLayout>
#include <QLabel>

// Accepts the listed kinds and nothing else: 4 gives LegacyReadOnlyFormat, 3 gives nullopt. A
// plain cast would turn 3 into an enum value without a name, so a new kind needs its case here
// too.
std::optional<DocumentInfoBarType> documentInfoBarTypeFromRawValue(int rawValue) {
    switch (rawValue) {
    case int(DocumentInfoBarType::None):
    case int(DocumentInfoBarType::OlderNativeFormat):
    case int(DocumentInfoBarType::LegacyReadOnlyFormat):
    case int(DocumentInfoBarType::OPML):
        return DocumentInfoBarType(rawValue);
    default:
        return std::nullopt;
    }
}

namespace {

std::any buildDocumentInfoBar(const kit::SceneContext& context) {
    auto* owner = context.ownerAs<DocumentInfoBarViewController>();
    QHBoxLayout* layout = nullptr;
    QWidget* bar = makeBarRoot(QStringLiteral("DocumentInfoBar"), layout);
    auto* explanation = new QLabel(bar);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setTextFormat(Qt::PlainText);
    // The action strings must match those the constructor registers, or a click finds no handler
    // here.
    auto* info = makeBarButton(QStringLiteral("ⓘ"), QStringLiteral("displayExtendedInfo:"), owner, bar);
    info->setBordered(false);
    auto* action = makeBarButton(QString(), QStringLiteral("upgradeFile:"), owner, bar);
    auto* dismiss = makeBarButton(QStringLiteral("✕"), QStringLiteral("dismissBar:"), owner, bar);
    dismiss->setBordered(false);
    // The stretch of 1 gives the text the spare width; the buttons after it keep their own size.
    layout->addWidget(explanation, 1);
    layout->addWidget(info);
    layout->addWidget(action);
    layout->addWidget(dismiss);
    if (owner)
        owner->setOutlets(action, dismiss, info, explanation);
    return static_cast<QWidget*>(bar);
}

} // namespace

DocumentInfoBarViewController::DocumentInfoBarViewController(QObject* parent)
    : kit::ViewController(parent) {
    Responder::addAction(QStringLiteral("upgradeFile:"), [this](QObject* sender) { upgradeFile(sender); });
    Responder::addAction(QStringLiteral("dismissBar:"), [this](QObject* sender) { dismissBar(sender); });
    Responder::addAction(QStringLiteral("displayExtendedInfo:"),
                         [this](QObject* sender) { displayExtendedInfo(sender); });
}

DocumentInfoBarViewController::~DocumentInfoBarViewController() = default;

void DocumentInfoBarViewController::setExplanation(const QString& explanation) {
    if (m_explanation == explanation)
        return;
    m_explanation = explanation;
    if (m_explanationLabel)
        m_explanationLabel->setText(explanation);
    emit explanationChanged(explanation);
}

// The three buttons share one type, so a swapped argument still compiles; the order here is
// action, dismiss, info, not the order on screen.
void DocumentInfoBarViewController::setOutlets(kit::Button* actionButton, kit::Button* dismissButton,
                                               kit::Button* infoButton, QLabel* explanationLabel) {
    m_actionButton = actionButton;
    m_dismissButton = dismissButton;
    m_infoButton = infoButton;
    m_explanationLabel = explanationLabel;
    if (explanationLabel)
        explanationLabel->setText(m_explanation);
}

void DocumentInfoBarViewController::loadView() {
    loadViewFromScene(*this, nibName(), buildDocumentInfoBar);
}

// The window controller carries the buttons out; it handles them as actions of its own.
void DocumentInfoBarViewController::upgradeFile(QObject*) {
    if (m_windowController)
        m_windowController->tryToPerform(QStringLiteral("performActionFromDocumentInfoBar"), this);
}

void DocumentInfoBarViewController::dismissBar(QObject*) {
    if (m_windowController)
        m_windowController->tryToPerform(QStringLiteral("dismissDocumentInfoBar"), this);
}

void DocumentInfoBarViewController::displayExtendedInfo(QObject* sender) {
    // Passes the clicked sender on, where the other two handlers pass this controller.
    if (m_windowController)
        m_windowController->tryToPerform(QStringLiteral("displayDocumentInfoExpanation:"), sender);
}

TLWindowController* DocumentInfoBarViewController::tlWindowController() const {
    return m_windowController;
}

void DocumentInfoBarViewController::setTlWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
}

/*
 * Builds a settings window from a list of pane declarations and switches between its panes on
 * demand. The toolbar gets one checkable action per declaration. Triggering it looks up the pane,
 * which is made on first request by the factory registered under its class name, then puts the
 * pane's control box into the stacked area and tells the old and new pane about the change.
 * Factories sit in one table for the process, so a class must be registered before its pane is
 * first requested. The identifier of the current pane goes to the user defaults, from which
 * showPreferencesPanel picks the pane to open with.
 */
#include "Frameworks/VeskAppKit/VAPreferenceController.h"

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Panel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHash>
#include <QJsonArray>
#include <QLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcPreferences, "tandrel.preferences")

const QString currentPaneKey = QStringLiteral("VAPreferencesCurrentPane");

// The table is constructed on first use, so a registration made during the static initialization
// of another source file already finds it alive.
QHash<QString, VAPreferenceController::Factory>& factories() {
    static QHash<QString, VAPreferenceController::Factory> table;
    return table;
}

QIcon paneIcon(const QString& name) {
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull())
        return icon;
    // Without an icon theme, the style's own pictures keep the panes apart.
    static const QHash<QString, QStyle::StandardPixmap> fallbacks = {
        {QStringLiteral("preferences-system"), QStyle::SP_ComputerIcon},
        {QStringLiteral("input-keyboard"), QStyle::SP_DesktopIcon},
        {QStringLiteral("audio-input-microphone"), QStyle::SP_MediaVolume},
        {QStringLiteral("text-x-generic"), QStyle::SP_FileIcon},
        {QStringLiteral("x-office-document"), QStyle::SP_FileDialogContentsView},
    };
    // A name found neither in the theme nor in the table falls back to the detailed-view picture.
    return QApplication::style()->standardIcon(fallbacks.value(name, QStyle::SP_FileDialogDetailedView));
}

} // namespace

void VAPreferenceController::registerClientClass(const QString& className, Factory factory) {
    // Registering a class name again replaces the earlier factory. Panes already made by the old
    // one stay in use.
    factories().insert(className, std::move(factory));
}

std::vector<VAPreferencePaneDeclaration> VAPreferenceController::declarationsFromData(const QByteArray& data) {
    std::vector<VAPreferencePaneDeclaration> declarations;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Text that fails to parse gives a null document, for which isArray() is false as well, so
    // this one test covers both malformed JSON and valid JSON with another root.
    if (!document.isArray()) {
        qCWarning(lcPreferences) << "The pane list is not a JSON array:" << error.errorString();
        return declarations;
    }
    for (const QJsonValue& value : document.array()) {
        // An entry that is not an object becomes an empty object here. Its fields then come out
        // empty and the check below drops it, so no separate type test is needed.
        const QJsonObject entry = value.toObject();
        VAPreferencePaneDeclaration declaration;
        declaration.identifier = entry.value(QStringLiteral("identifier")).toString();
        declaration.className = entry.value(QStringLiteral("class")).toString();
        declaration.title = entry.value(QStringLiteral("title")).toString();
        declaration.iconName = entry.value(QStringLiteral("icon")).toString();
        // Keys that are not strings are left out one by one: ["a", 5, "b"] gives a and b. A
        // missing list counts as an empty one.
        for (const QJsonValue& key : entry.value(QStringLiteral("defaults")).toArray())
            if (key.isString())
                declaration.defaults.append(key.toString());
        if (declaration.identifier.isEmpty() || declaration.className.isEmpty()) {
            qCWarning(lcPreferences) << "Skipping a pane declaration without identifier or class";
            continue;
        }
        declarations.push_back(std::move(declaration));
    }
    return declarations;
}

std::vector<VAPreferencePaneDeclaration> VAPreferenceController::mainBundleDeclarations() {
    const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
    if (!bundle)
        return {};
    return declarationsFromData(bundle->dataForResource(QStringLiteral("VAPreferencePanes"), QStringLiteral("json")));
}

VAPreferenceController::VAPreferenceController(std::vector<VAPreferencePaneDeclaration> declarations)
    : m_declarations(std::move(declarations)) {}

VAPreferenceController::~VAPreferenceController() {
    // The resign call has to come while the pane is alive: m_current is a plain pointer and
    // dangles once m_ownedClients is cleared.
    if (m_current)
        m_current->resignCurrentPreferenceClient();
    // The panes' views live in the window's stack; let the panes go first so that they delete their own views.
    m_clients.clear();
    m_ownedClients.clear();
}

VAPreferenceClient* VAPreferenceController::clientWithIdentifier(const QString& identifier) {
    if (VAPreferenceClient* client = m_clients.value(identifier))
        return client;
    // The first declaration with the identifier decides. A later duplicate is never reached, even
    // when the first one's class is unknown or its factory returns null.
    for (const VAPreferencePaneDeclaration& declaration : m_declarations) {
        if (declaration.identifier != identifier)
            continue;
        const auto factory = factories().constFind(declaration.className);
        if (factory == factories().constEnd()) {
            qCWarning(lcPreferences) << "No pane class" << declaration.className;
            return nullptr;
        }
        std::unique_ptr<VAPreferenceClient> client = (*factory)(declaration, this);
        // A failed attempt is not remembered, so the next request for this identifier calls the
        // factory again.
        if (!client)
            return nullptr;
        // Set before the pane is handed out, because setCurrentClient uses it to find the toolbar
        // action and to store the current pane.
        client->setIdentifier(identifier);
        // Taken before the move below empties the unique_ptr. m_ownedClients owns the pane and
        // m_clients only indexes it; the pointer stays valid when the vector grows, since the pane
        // itself does not move.
        VAPreferenceClient* made = client.get();
        m_ownedClients.push_back(std::move(client));
        m_clients.insert(identifier, made);
        return made;
    }
    return nullptr;
}

kit::Window* VAPreferenceController::loadWindow() {
    auto* window = new kit::Panel();
    window->setObjectName(QStringLiteral("SettingsWindow"));
    window->setExcludedFromWindowsMenu(true);
    m_toolBar = new QToolBar(window);
    m_toolBar->setObjectName(QStringLiteral("SettingsPanes"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_paneActions = new QActionGroup(m_toolBar);
    m_paneActions->setExclusive(true);
    for (const VAPreferencePaneDeclaration& declaration : m_declarations) {
        QAction* action = m_toolBar->addAction(paneIcon(declaration.iconName), kit::localized(declaration.title));
        // The object name carries the pane's identifier; setCurrentClient compares it to decide
        // which action to check.
        action->setObjectName(declaration.identifier);
        action->setCheckable(true);
        m_paneActions->addAction(action);
        const QString identifier = declaration.identifier;
        // The signal is triggered and not toggled, because setCurrentClient calls setChecked(),
        // which emits toggled but not triggered. Switching panes from code therefore does not come
        // back in here. The lambda holds its own copy of the identifier.
        connect(action, &QAction::triggered, this, [this, identifier] { showPaneWithIdentifier(identifier); });
    }
    m_stack = new QStackedWidget();
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->addWidget(m_stack);
    window->setContentView(content);
    auto* close = new QShortcut(QKeySequence::Close, window);
    connect(close, &QShortcut::activated, window, [window] { window->performClose(); });
    return window;
}

void VAPreferenceController::windowWillClose() {
    // setCurrentClient only sets the current pane's value; the synchronize call waits until the
    // window closes.
    kit::UserDefaults::standard().synchronize();
}

void VAPreferenceController::setCurrentClient(VAPreferenceClient* client) {
    if (!client)
        return;
    // Called for its effect: m_stack and m_paneActions are null until loadWindow() has run.
    window();
    QWidget* box = client->controlBox();
    // indexOf() is -1 for a box not yet in the stack, so each box is added once, when its pane is
    // first shown.
    if (m_stack->indexOf(box) < 0)
        m_stack->addWidget(box);
    // Choosing the current pane again sends no resign call, but the title, controls and size below
    // are still refreshed and the pane is again told that it became current.
    if (m_current != client) {
        if (m_current)
            m_current->resignCurrentPreferenceClient();
        m_current = client;
    }
    m_stack->setCurrentWidget(box);
    for (QAction* action : m_paneActions->actions())
        action->setChecked(action->objectName() == client->identifier());
    window()->setTitle(kit::localized(client->title()));
    client->updateUI();
    kit::UserDefaults::standard().setValue(currentPaneKey, client->identifier());
    // The stack sizes itself by the pane shown only: the others are left out of its size.
    for (int index = 0; index < m_stack->count(); ++index) {
        // The stack's size hint is the largest over its pages, and an Ignored page counts as zero.
        // With pages 300 and 500 high and the first one shown, the stack asks for 300 instead of
        // 500.
        const QSizePolicy::Policy policy = m_stack->widget(index) == box ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_stack->widget(index)->setSizePolicy(policy, policy);
    }
    box->adjustSize();
    window()->adjustSize();
    if (client->wantsAutosizing())
        window()->resize(window()->sizeHint());
    // Comes last, so that the pane is already on top of the stack, updated and sized when it is
    // told.
    client->didBecomeCurrentPreferenceClient();
}

void VAPreferenceController::showPaneWithIdentifier(const QString& identifier) {
    VAPreferenceClient* client = clientWithIdentifier(identifier);
    if (!client)
        return;
    // The pane is made current before the window is shown, so the window appears with its final
    // title, content and size.
    setCurrentClient(client);
    showWindow(nullptr);
}

void VAPreferenceController::showPreferencesPanel(QObject*) {
    if (m_declarations.empty())
        return;
    QString identifier = kit::UserDefaults::standard().stringValue(currentPaneKey);
    // The remembered identifier may name a pane that is no longer declared or can't be made; the
    // first declaration then takes over. A pane found here is kept, so the call below does not
    // make it twice.
    if (!clientWithIdentifier(identifier))
        identifier = m_declarations.front().identifier;
    showPaneWithIdentifier(identifier);
}

/*
 * Registers the application-wide actions for the About panel, release notes, feedback, help and
 * finding, and does the work behind several of them. Pages and mails leave through openURL, which
 * prefers an installed opener to the desktop's handler. Preference links take a separate, static
 * path: preferenceChangesForURL checks the whole query against the registered keys, and only then
 * does handleChangePreferenceURL write to user defaults. Keys therefore have to be registered
 * before a link that uses them is handled.
 */
#include "Frameworks/VeskAppKit/VAController.h"

#include "Frameworks/VeskAppKit/VAAboutPanelController.h"
#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Frameworks/VeskAppKit/VAFindController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDesktopServices>
#include <QMutex>
#include <QUrlQuery>

namespace {

VAController* sharedInstance = nullptr;

// Guards the set of registered keys, not the user defaults. Code that calls changeablePreferences
// holds this lock for as long as it uses the returned reference.
QMutex preferenceMutex;
QSet<QString>& changeablePreferences() {
    static QSet<QString> keys;
    return keys;
}

const QString messageOfTheDayVersionKey = QStringLiteral("VAMessageOfTheDayVersion");

kit::Error preferenceError(const QString& reason) {
    return kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                            kit::localized(QStringLiteral("The preference could not be changed.")), reason);
}

} // namespace

VAController::VAController() {
    // A later instance does not replace the first, and the destructor clears the pointer only for
    // the instance it names, so destroying an extra controller leaves the shared one in place.
    if (!sharedInstance)
        sharedInstance = this;
    addAction(QStringLiteral("orderFrontStandardAboutPanel:"),
              [this](QObject* sender) { aboutPanelController().showAboutPanel(sender); });
    // The call is virtual and happens when the action runs, so a subclass's override is used
    // although the action is registered in the base constructor.
    addAction(QStringLiteral("showMessageOfTheDay:"), [this](QObject* sender) { showMessageOfTheDay(sender); });
    addAction(QStringLiteral("sendFeedback:"), [this](QObject* sender) { sendFeedback(sender); });
    // Without an address in the Info table there is nowhere to send feedback.
    addValidator(derivedValidatorName(QStringLiteral("sendFeedback:"), kit::UserInterfaceItem::Kind::MenuItem),
                 [this](kit::UserInterfaceItem&) { return !feedbackURL().isEmpty(); });
    // The help index, or the page the sender's "helpAnchor" names (alerts' help buttons send one).
    addAction(QStringLiteral("showHelp:"), [](QObject* sender) {
        VAApplication::shared().showHelpURL(sender ? sender->property("helpAnchor").toString() : QString());
    });
    // The Find panel's commands, for whichever window is in front.
    addAction(QStringLiteral("orderFrontFindPanel:"), [](QObject*) { VAFindController::shared().showFindPanel(); });
    addAction(QStringLiteral("findNext:"), [](QObject*) { VAFindController::shared().findNext(); });
    addAction(QStringLiteral("findPrevious:"), [](QObject*) { VAFindController::shared().findPrevious(); });
    // Both items follow the same test, so they are unavailable while the find string is empty or
    // no responder offers a target.
    for (const QString& action : {QStringLiteral("findNext:"), QStringLiteral("findPrevious:")})
        addValidator(derivedValidatorName(action, kit::UserInterfaceItem::Kind::MenuItem),
                     [](kit::UserInterfaceItem&) { return VAFindController::shared().canFindAgain(); });
}

VAController::~VAController() {
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

VAController* VAController::sharedController() {
    return sharedInstance;
}

QString VAController::applicationName() const {
    auto bundle = kit::Bundle::mainBundle();
    const QString display = bundle->objectForInfoDictionaryKey(kit::InfoKey::DisplayName).toString();
    return display.isEmpty() ? bundle->name() : display;
}

void VAController::applicationWillFinishLaunching(kit::Application&) {}

void VAController::applicationDidFinishLaunching(kit::Application&) {
    // Set only here: a subclass that overrides this method without calling up leaves
    // hasFinishedLaunching false.
    m_launched = true;
}

void VAController::applicationWillTerminate(kit::Application&) {
    kit::UserDefaults::standard().synchronize();
}

// --- Message of the day ---

QUrl VAController::messageOfTheDayURL() const {
    return kit::Bundle::mainBundle()->urlForResource(QStringLiteral("MessageOfTheDay"), QStringLiteral("html"));
}

void VAController::checkMessageOfTheDay() {
    const QString version = kit::Bundle::mainBundle()->shortVersionString();
    auto& defaults = kit::UserDefaults::standard();
    // The test is for a different version, not a newer one: with 2.1 stored, running 2.0 shows the
    // page again. Without a page nothing is recorded, so the stored version stays as it was.
    if (defaults.stringValue(messageOfTheDayVersionKey) == version || messageOfTheDayURL().isEmpty())
        return;
    defaults.setValue(messageOfTheDayVersionKey, version);
    showMessageOfTheDay(nullptr);
}

void VAController::showMessageOfTheDay(QObject*) {
    const QUrl url = messageOfTheDayURL();
    if (!url.isEmpty())
        openURL(url);
}

// --- Feedback ---

QUrl VAController::feedbackURL() const {
    const QString address =
        kit::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("VAFeedbackAddress")).toString();
    // An empty result means no feedback is possible, which the menu validator and sendFeedback
    // both rely on. In a mailto URL a "?" starts the header fields, and the subject set below is
    // meant to be the only one.
    if (address.isEmpty() || address.contains(QLatin1Char('?')) || !address.contains(QLatin1Char('@')))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    // The two-argument arg fills both places in one pass, so a "%2" inside the application's name
    // stays as text.
    query.addQueryItem(
        QStringLiteral("subject"),
        QStringLiteral("%1 %2 Feedback").arg(applicationName(), kit::Bundle::mainBundle()->shortVersionString()));
    url.setQuery(query);
    return url;
}

void VAController::sendFeedback(QObject*) {
    const QUrl url = feedbackURL();
    if (!url.isEmpty())
        openURL(url);
}

void VAController::openURL(const QUrl& url) {
    if (m_opener)
        m_opener(url);
    else
        QDesktopServices::openUrl(url);
}

// --- About panel ---

VAAboutPanelController& VAController::aboutPanelController() {
    // Made here and not in the constructor, where the virtual call would not reach a subclass's
    // makeAboutPanelController.
    if (!m_aboutPanel)
        m_aboutPanel = makeAboutPanelController();
    return *m_aboutPanel;
}

std::unique_ptr<VAAboutPanelController> VAController::makeAboutPanelController() {
    return std::make_unique<VAAboutPanelController>();
}

// --- Preference URLs ---

void VAController::registerURLChangeablePreference(const QString& key) {
    QMutexLocker lock(&preferenceMutex);
    changeablePreferences().insert(key);
}

void VAController::resetURLChangeablePreferencesForTesting() {
    QMutexLocker lock(&preferenceMutex);
    changeablePreferences().clear();
}

bool VAController::handleChangePreferenceURL(const QUrl& url, kit::Error* error) {
    // Every pair is checked before the first write, so one unregistered key among several leaves
    // all preferences as they were. Pairs are written in query order: with "a=1&a=2" the second
    // value stays.
    const std::optional<QList<QPair<QString, QVariant>>> changes = preferenceChangesForURL(url, error);
    if (!changes)
        return false;
    for (const auto& [key, value] : *changes)
        kit::UserDefaults::standard().setValue(key, value);
    return true;
}

std::optional<QList<QPair<QString, QVariant>>> VAController::preferenceChangesForURL(const QUrl& url, kit::Error* error) {
    const QUrlQuery query(url);
    // Percent escapes are decoded before keys are compared and values are read. A key without "="
    // comes back with empty text.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    if (items.isEmpty()) {
        kit::Error::assign(error, preferenceError(kit::localized(QStringLiteral("The link names no preference."))));
        return std::nullopt;
    }
    QList<QPair<QString, QVariant>> changes;
    {
        // One lock covers the whole loop, so all keys are checked against the same set. It is
        // released on the early return too, and before the caller writes any defaults.
        QMutexLocker lock(&preferenceMutex);
        for (const auto& [key, text] : items) {
            if (!changeablePreferences().contains(key)) {
                kit::Error::assign(error, preferenceError(kit::localizedFormat(
                                              QStringLiteral("“%@” cannot be changed by a link."), {key})));
                return std::nullopt;
            }
            QVariant value = text;
            if (text == QStringLiteral("YES") || text == QStringLiteral("true"))
                value = true;
            else if (text == QStringLiteral("NO") || text == QStringLiteral("false"))
                value = false;
            else {
                bool isNumber = false;
                const double number = text.toDouble(&isNumber);
                if (isNumber)
                    value = number;
            }
            changes.append({key, value});
        }
    }
    return changes;
}

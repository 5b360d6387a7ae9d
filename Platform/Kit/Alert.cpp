/*
 * Keeps an alert's texts and buttons, works out which key and response code belong to each button,
 * and passes the alert to the shared presenter's responder, as a modal dialog or as a sheet.
 * Titles, keys and responses are all derived from shownButtons(), which supplies an OK button when
 * none was added, so they agree on the index of a button. The window is made on demand and deleted
 * with the alert.
 */
#include "Platform/Kit/Alert.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/DialogSheet.h"

#include <algorithm>

namespace kit {

namespace {
const QString ReturnKey = QStringLiteral("\r");
const QString EscapeKey = QStringLiteral("\033");
} // namespace

Alert::Alert() = default;

Alert::~Alert() {
    delete m_window.data();
    // A parent widget deletes its children, so the alert deletes the accessory only while it has
    // no parent.
    if (m_accessory && !m_accessory->parent())
        delete m_accessory.data();
}

std::shared_ptr<Alert> Alert::alertWithError(const Error& error) {
    auto alert = make();
    alert->setMessageText(error.localizedDescription());
    QString informative = error.localizedRecoverySuggestion();
    // The recovery suggestion is preferred; the failure reason stands in when there is none.
    if (informative.isEmpty())
        informative = error.localizedFailureReason();
    alert->setInformativeText(informative);
    // Buttons keep the order of the options, so the response minus AlertFirstButton is the index
    // of the chosen option. Without options the implicit OK button appears.
    for (const QString& option : error.localizedRecoveryOptions())
        alert->addButtonWithTitle(option);
    return alert;
}

AlertButton* Alert::addButtonWithTitle(const QString& title) {
    auto button = std::make_unique<AlertButton>();
    button->title = title;
    // Computed before the button is appended: the third button gets AlertFirstButton + 2. Each
    // button is allocated separately, so the returned pointer stays valid as others are added; the
    // alert owns it.
    button->tag = ModalResponse::AlertFirstButton + int(m_buttons.size());
    m_buttons.push_back(std::move(button));
    return m_buttons.back().get();
}

QStringList Alert::buttonTitles() const {
    QStringList titles;
    for (const AlertButton& button : shownButtons())
        titles.append(button.title);
    return titles;
}

std::vector<AlertButton> Alert::shownButtons() const {
    std::vector<AlertButton> shown;
    for (const auto& button : m_buttons)
        shown.push_back(*button);
    // The implicit OK exists only in this copy and answers like a first button; adding a real
    // button later replaces it.
    if (shown.empty())
        shown.push_back({localized(QStringLiteral("OK")), {}, ModalResponse::AlertFirstButton});
    return shown;
}

// A button's own key wins, then Return for the first button, then Escape for Cancel. Save, Cancel
// and Delete without keys of their own get Return, Escape and none. Only explicitly set keys count
// as claims, and a Cancel in first place gets Return.
QString Alert::effectiveKeyEquivalent(int index) const {
    const std::vector<AlertButton> shown = shownButtons();
    if (index < 0 || index >= int(shown.size()))
        return {};
    if (!shown[size_t(index)].keyEquivalent.isEmpty())
        return shown[size_t(index)].keyEquivalent;
    // Return belongs to the first button unless some button claims it.
    auto claimed = [&](const QString& key) {
        return std::any_of(shown.begin(), shown.end(), [&](const AlertButton& b) { return b.keyEquivalent == key; });
    };
    if (index == 0 && !claimed(ReturnKey))
        return ReturnKey;
    if (shown[size_t(index)].title == localized(QStringLiteral("Cancel")) && !claimed(EscapeKey)) {
        // Only the first button so titled.
        for (int i = 0; i < index; ++i) {
            // An earlier Cancel that has its own key does not use up Escape, so the search passes
            // over it.
            if (shown[size_t(i)].title == shown[size_t(index)].title && shown[size_t(i)].keyEquivalent.isEmpty())
                return {};
        }
        return EscapeKey;
    }
    return {};
}

std::optional<int> Alert::responseForKeyEquivalent(const QString& key) const {
    const std::vector<AlertButton> shown = shownButtons();
    // The first matching button wins, and for each button the effective key is tried before the
    // alternate one.
    for (int i = 0; i < int(shown.size()); ++i) {
        if (effectiveKeyEquivalent(i) == key)
            return shown[size_t(i)].tag;
        if (!key.isEmpty() && shown[size_t(i)].alternateKeyEquivalent == key)
            return shown[size_t(i)].tag;
    }
    return std::nullopt;
}

void Alert::showHelp() {
    // A handler that returns true has dealt with the request; otherwise the presenter shows the
    // help anchor.
    if (m_helpHandler && m_helpHandler(*this))
        return;
    ModalPresenter::shared().showHelp(m_helpAnchor);
}

QString Alert::suppressionButtonTitle() const {
    return m_suppressionTitle.isEmpty() ? localized(QStringLiteral("Do not show this message again"))
                                        : m_suppressionTitle;
}

void Alert::setAccessoryView(QWidget* view) {
    // The replaced view is deleted only if no parent owns it; setting the same view again must not
    // delete it.
    if (m_accessory && m_accessory != view && !m_accessory->parent())
        delete m_accessory.data();
    m_accessory = view;
}

int Alert::runModal() {
    ModalPresenter& presenter = ModalPresenter::shared();
    return presenter.runModal([&] { return presenter.responder().runAlert(*this); });
}

void Alert::beginSheetModalForWindow(Window* window, std::function<void(int response)> completion) {
    // Shares the generic sheet code with other dialogs; the member pointer selects the responder
    // call that shows an alert.
    detail::beginDialogSheet(*this, window, std::move(completion), &ModalResponder::showAlertSheet);
}

Window* Alert::window() {
    if (!m_window) {
        m_window = new Window();
        // The title is taken from the message text once, at creation; later calls return the same
        // window unchanged.
        m_window->setTitle(m_messageText);
    }
    return m_window.data();
}

} // namespace kit

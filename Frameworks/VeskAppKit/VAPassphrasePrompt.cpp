/*
 * Wraps a kit::PassphrasePrompt, which holds the texts, buttons and passphrase, and adds the
 * option bits, validation and accept action. The constructor installs one check on the platform's
 * prompt. For each choice that check runs the validation, then the rule against an empty
 * passphrase, then the accept action; a non-empty answer is the message that refuses the choice.
 */
#include "Frameworks/VeskAppKit/VAPassphrasePrompt.h"

#include "Frameworks/VeskAppKit/VAOK.h"
#include "Platform/Foundation/Bundle.h"

VAPassphrasePrompt::VAPassphrasePrompt(int options)
    : m_options(options)
    , m_prompt(kit::PassphrasePrompt::make()) {
    m_prompt->setOKButton(VAOK(), kit::ModalResponse::OK);
    m_prompt->setCancelButton(VACancel(), kit::ModalResponse::Cancel);
    // The options are a bit mask: 24 is 8 + 16, a confirmed passphrase with a hint line.
    m_prompt->setAsksForConfirmation((options & VAPassphrasePromptConfirmsPassphrase) != 0);
    install();
}

VAPassphrasePrompt::~VAPassphrasePrompt() {
    m_prompt->clearPassphrase();
}

void VAPassphrasePrompt::install() {
    // The platform's prompt asks one check per choice: validation first, then the accept action.
    m_prompt->setAcceptCheck([this](int tag, const QString& passphrase) -> QString {
        // Held only while the validation runs, so that a validation calling isValid() is answered
        // for the text being checked. It is cleared before the accept action, which gets the
        // passphrase as its argument.
        m_typed = passphrase;
        const bool valid = m_validation ? m_validation(tag) : true;
        const bool needsPassphrase =
            (m_options & VAPassphrasePromptChecksExistingPassphrase) != 0 || m_prompt->asksForConfirmation();
        m_typed.clear();
        // With option 64, OK on an empty field is refused here, while the cancel button's tag
        // passes on to the accept action. The tag is read at each check, so a later
        // setCancelButton counts. A failed validation is refused with the same message whatever
        // the tag.
        if (!valid || (needsPassphrase && passphrase.isEmpty() && tag != m_prompt->cancelButton().tag))
            return kit::localized(QStringLiteral("Enter a password."));
        return m_accept ? m_accept(tag, passphrase) : QString();
    });
}

QString VAPassphrasePrompt::title() const {
    return m_prompt->messageText();
}

void VAPassphrasePrompt::setTitle(const QString& title) {
    m_prompt->setMessageText(title);
}

QString VAPassphrasePrompt::informativeText() const {
    return m_prompt->informativeText();
}

void VAPassphrasePrompt::setInformativeText(const QString& text) {
    m_prompt->setInformativeText(text);
}

void VAPassphrasePrompt::setHint(const QString& hint) {
    m_hint = hint;
    // hint() still answers the text when the option is missing; only the platform's prompt gets an
    // empty one.
    m_prompt->setHint((m_options & VAPassphrasePromptShowsHint) ? hint : QString());
}

void VAPassphrasePrompt::setOKButton(const QString& title, int tag) {
    m_prompt->setOKButton(title, tag);
}

void VAPassphrasePrompt::setCancelButton(const QString& title, int tag) {
    m_prompt->setCancelButton(title, tag);
}

void VAPassphrasePrompt::setAuxiliaryButton(const QString& title, int tag) {
    // Without the option bit the call does nothing.
    if (m_options & VAPassphrasePromptHasAuxiliaryButton)
        m_prompt->setAuxiliaryButton(title, tag);
}

QStringList VAPassphrasePrompt::buttonTitles() const {
    return m_prompt->buttonTitles();
}

bool VAPassphrasePrompt::isValid() const {
    // During a choice the typed text is the one being checked; otherwise the last accepted one.
    const QString typed = m_typed.isEmpty() ? m_prompt->passphrase() : m_typed;
    return !typed.isEmpty();
}

int VAPassphrasePrompt::runModal() {
    return m_prompt->runModal();
}

void VAPassphrasePrompt::beginSheetModalForWindow(kit::Window* window, std::function<void(int response)> completion) {
    // The completion's capture of self is what holds the prompt. For an object not owned by a
    // shared_ptr, lock() gives null, and the caller has to keep it alive until the sheet ends.
    auto self = weak_from_this().lock(); // kept alive until the completion when shared
    m_prompt->beginSheetModalForWindow(window, [self, completion](int response) {
        if (completion)
            completion(response);
    });
}

QString VAPassphrasePrompt::password() const {
    return m_prompt->passphrase();
}

void VAPassphrasePrompt::clearPassword() {
    m_prompt->clearPassphrase();
}

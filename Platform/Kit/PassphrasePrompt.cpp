/*
 * Keeps the fields of a passphrase prompt and judges each proposed choice, while a responder
 * reached through the modal presenter does the asking. The responder passes a button tag and the
 * typed texts to tryAccept, which either takes the choice and answers true or leaves an error
 * message and answers false. After an accepted choice the caller reads the passphrase, then wipes
 * it with clearPassphrase; cancelling and destruction wipe it too.
 */
#include "Platform/Kit/PassphrasePrompt.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/DialogSheet.h"

namespace kit {

PassphrasePrompt::PassphrasePrompt()
    : m_ok{localized(QStringLiteral("OK")), ModalResponse::OK}
    , m_cancel{localized(QStringLiteral("Cancel")), ModalResponse::Cancel} {}

PassphrasePrompt::~PassphrasePrompt() {
    clearPassphrase();
    delete m_window.data();
}

QStringList PassphrasePrompt::buttonTitles() const {
    QStringList titles{m_ok.title, m_cancel.title};
    if (!m_auxiliary.title.isEmpty())
        titles.append(m_auxiliary.title);
    return titles;
}

bool PassphrasePrompt::tryAccept(int tag, const QString& passphrase, const QString& confirmation,
                                 const std::optional<QString>& hint) {
    m_errorMessage.clear();
    // Cancel comes before the checks, so mismatched fields or a refusing accept check cannot hold
    // the prompt open.
    if (tag == m_cancel.tag) {
        clearPassphrase();
        return true;
    }
    if (m_confirms && tag == m_ok.tag && passphrase != confirmation) {
        m_errorMessage = localized(QStringLiteral("The passwords do not match."));
        return false;
    }
    const QString typedHint = hint.value_or(m_enteredHint).trimmed();
    // With the passphrase "rose" the hint "My Rose garden" is refused, as case is ignored. An
    // empty passphrase skips this test because every string contains the empty one.
    if (m_asksForHint && tag == m_ok.tag && !passphrase.isEmpty() &&
        typedHint.contains(passphrase, Qt::CaseInsensitive)) {
        // The hint is readable without the password: it must not hold the password itself.
        m_errorMessage = localized(QStringLiteral("The hint must not contain the password."));
        return false;
    }
    if (m_acceptCheck) {
        m_errorMessage = m_acceptCheck(tag, passphrase);
        if (!m_errorMessage.isEmpty())
            return false;
    }
    m_passphrase = passphrase;
    if (m_asksForHint && tag == m_ok.tag)
        m_enteredHint = typedHint;
    return true;
}

int PassphrasePrompt::runModal() {
    ModalPresenter& presenter = ModalPresenter::shared();
    return presenter.runModal([&] { return presenter.responder().runPassphrasePrompt(*this); });
}

void PassphrasePrompt::beginSheetModalForWindow(Window* window, std::function<void(int response)> completion) {
    detail::beginDialogSheet(*this, window, std::move(completion), &ModalResponder::showPassphraseSheet);
}

Window* PassphrasePrompt::window() {
    if (!m_window) {
        m_window = new Window();
        m_window->setTitle(m_title);
    }
    return m_window.data();
}

void PassphrasePrompt::clearPassphrase() {
    // Overwrite before release, so the text does not linger in freed memory.
    m_passphrase.fill(QLatin1Char('\0'));
    m_passphrase.clear();
}

} // namespace kit

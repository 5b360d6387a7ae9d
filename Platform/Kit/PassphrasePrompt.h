#pragma once

#include "Platform/Kit/ModalResponse.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

class Window;

// A prompt for a passphrase: message and informative text, an optional hint line, an optional second field that
// must repeat the first, and up to three buttons (OK, cancel, auxiliary) with tags. The accept check may refuse a
// choice with a message; the prompt then shows it and stays open.
//
// The typed passphrase is never logged or recorded; clearPassphrase() wipes it once the caller has used it.
// Ownership: as Alert (make() for sheets).
class PassphrasePrompt : public std::enable_shared_from_this<PassphrasePrompt> {
public:
    PassphrasePrompt();
    ~PassphrasePrompt();
    PassphrasePrompt(const PassphrasePrompt&) = delete;
    PassphrasePrompt& operator=(const PassphrasePrompt&) = delete;
    static std::shared_ptr<PassphrasePrompt> make() { return std::make_shared<PassphrasePrompt>(); }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString messageText() const { return m_messageText; }
    void setMessageText(const QString& text) { m_messageText = text; }
    QString informativeText() const { return m_informativeText; }
    void setInformativeText(const QString& text) { m_informativeText = text; }
    QString hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    bool asksForConfirmation() const { return m_confirms; }
    void setAsksForConfirmation(bool asks) { m_confirms = asks; }
    // A field for a new password's hint, shown in the clear (the hint is stored readable beside the encrypted data).
    // enteredHint() is what the field starts with and, once a choice is taken, what was typed.
    bool asksForHint() const { return m_asksForHint; }
    void setAsksForHint(bool asks) { m_asksForHint = asks; }
    QString enteredHint() const { return m_enteredHint; }
    void setEnteredHint(const QString& hint) { m_enteredHint = hint; }

    struct Button {
        QString title;
        int tag = 0;
    };
    // Defaults: "OK" tagged 1 and "Cancel" tagged 0, no auxiliary button.
    Button okButton() const { return m_ok; }
    void setOKButton(const QString& title, int tag) { m_ok = {title, tag}; }
    Button cancelButton() const { return m_cancel; }
    void setCancelButton(const QString& title, int tag) { m_cancel = {title, tag}; }
    Button auxiliaryButton() const { return m_auxiliary; } // empty title: none
    void setAuxiliaryButton(const QString& title, int tag) { m_auxiliary = {title, tag}; }
    QStringList buttonTitles() const;

    // Called when a button other than cancel is chosen with the typed passphrase; a non-empty answer is shown as an
    // error and keeps the prompt open.
    using AcceptCheck = std::function<QString(int tag, const QString& passphrase)>;
    void setAcceptCheck(AcceptCheck check) { m_acceptCheck = std::move(check); }
    QString errorMessage() const { return m_errorMessage; }

    // Who answers the prompt proposes a choice: answers whether it is taken (the check passed, with confirmation both
    // fields agree, and a hint asked for does not give the passphrase away); on refusal errorMessage() tells why.
    bool tryAccept(int tag, const QString& passphrase, const QString& confirmation = {},
                   const std::optional<QString>& hint = {});

    int runModal();
    void beginSheetModalForWindow(Window* window, std::function<void(int response)> completion);
    Window* window();

    QString passphrase() const { return m_passphrase; }
    void clearPassphrase();

private:
    QString m_title;
    QString m_messageText;
    QString m_informativeText;
    QString m_hint;
    bool m_confirms = false;
    bool m_asksForHint = false;
    QString m_enteredHint;
    Button m_ok;
    Button m_cancel;
    Button m_auxiliary;
    AcceptCheck m_acceptCheck;
    QString m_errorMessage;
    QString m_passphrase;
    QPointer<Window> m_window;
};

} // namespace kit

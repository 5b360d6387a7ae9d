#pragma once

#include "Platform/Kit/PassphrasePrompt.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace kit {
class Window;
}

// Option bits of VAPassphrasePrompt.
enum VAPassphrasePromptOption {
    VAPassphrasePromptConfirmsPassphrase = 8, // a second field that must repeat the first (a new password)
    VAPassphrasePromptShowsHint = 16,         // a hint line under the field
    VAPassphrasePromptHasAuxiliaryButton = 32,
    VAPassphrasePromptChecksExistingPassphrase = 64, // the OK and auxiliary buttons need a passphrase typed
};

// The maker's passphrase prompt on the platform's: a title field, an icon, an optional hint, OK / cancel / auxiliary
// buttons with tags, an accept action that may refuse a typed passphrase with a message (the prompt stays open),
// and a validation per tag. Runs modally or as a sheet.
//
// The passphrase is never logged or stored; read it with password() in the completion, then clearPassword().
// Ownership: shared (make()), so a sheet keeps it alive until its completion has run.
class VAPassphrasePrompt : public std::enable_shared_from_this<VAPassphrasePrompt> {
public:
    explicit VAPassphrasePrompt(int options = 0);
    ~VAPassphrasePrompt();
    static std::shared_ptr<VAPassphrasePrompt> make(int options = 0) {
        return std::make_shared<VAPassphrasePrompt>(options);
    }

    int options() const { return m_options; }

    // The text above the field.
    QString title() const;
    void setTitle(const QString& title);
    QString informativeText() const;
    void setInformativeText(const QString& text);
    QImage icon() const { return m_icon; }
    void setIcon(const QImage& icon) { m_icon = icon; }
    // Shown only with VAPassphrasePromptShowsHint.
    QString hint() const { return m_hint; }
    void setHint(const QString& hint);

    // A field for the hint of a new password (shown in the clear; a hint holding the password is refused).
    void setAsksForHint(bool asks) { m_prompt->setAsksForHint(asks); }
    QString enteredHint() const { return m_prompt->enteredHint(); }
    void setEnteredHint(const QString& hint) { m_prompt->setEnteredHint(hint); }

    void setOKButton(const QString& title, int tag);
    void setCancelButton(const QString& title, int tag);
    // Shown only with VAPassphrasePromptHasAuxiliaryButton.
    void setAuxiliaryButton(const QString& title, int tag);
    QStringList buttonTitles() const;

    // (tag, passphrase) -> an error message to show and stay open, or empty to accept.
    using AcceptAction = std::function<QString(int tag, const QString& passphrase)>;
    void setAcceptAction(AcceptAction action) { m_accept = std::move(action); }
    // (tag) -> whether a choice of that button may be made with what is typed now.
    using Validation = std::function<bool(int tag)>;
    void setValidation(Validation validation) { m_validation = std::move(validation); }
    // Something is typed (and, when confirming, both fields agree).
    bool isValid() const;

    int runModal();
    void beginSheetModalForWindow(kit::Window* window, std::function<void(int response)> completion);

    QString password() const;
    void clearPassword();

    kit::PassphrasePrompt& prompt() { return *m_prompt; }

private:
    void install();

    int m_options;
    QString m_hint;
    QImage m_icon;
    AcceptAction m_accept;
    Validation m_validation;
    std::shared_ptr<kit::PassphrasePrompt> m_prompt;
    QString m_typed; // while a choice is checked
};

/*
 * Builds a modal alert around the script's source and turns the button pressed into a yes or no.
 */
#include "Frameworks/VeskJS/VJSScriptConsent.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalResponse.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

bool VJSAskScriptConsent(const QString& message, const QString& informative, const QString& actionTitle,
                         const QString& source) {
    auto alert = kit::Alert::make();
    alert->setAlertStyle(kit::AlertStyle::Critical);
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->addButtonWithTitle(actionTitle);
    kit::AlertButton* cancel = alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    // Return and Escape both go to Cancel, so neither key alone lets the script run.
    cancel->keyEquivalent = QStringLiteral("\r");
    cancel->alternateKeyEquivalent = QStringLiteral("\033");
    auto* text = new QPlainTextEdit();
    text->setObjectName(QStringLiteral("ScriptSource"));
    text->setReadOnly(true);
    // Set as plain text, so markup inside the script is shown literally and not rendered.
    text->setPlainText(source);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setMinimumSize(420, 160);
    alert->setAccessoryView(text);
    // The action button was added first, so only it gives this response; anything else counts as
    // refusal.
    return alert->runModal() == kit::ModalResponse::AlertFirstButton;
}

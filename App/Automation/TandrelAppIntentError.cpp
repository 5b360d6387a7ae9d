/*
 * Turns a failure case of the actions into its message and wraps it as an error object. makeError
 * localizes the text from localizedStringResource and stores it under the description key, with
 * the case's integer as the code: documentCloseFailed becomes code 3 with "Failed to close current
 * document."
 */
#include "App/Automation/TandrelAppIntentError.h"

#include "App/Automation/TLAppIntentFrame.h"

kit::LocalizedStringResource localizedStringResource(TandrelAppIntentError error) {
    // Without a default label, compilers that check enum switches can point out a new case that
    // has no message. A value outside the enum gets the default-constructed text at the end.
    switch (error) {
    case TandrelAppIntentError::noActiveWindow:
        return TLAppIntentText("There is no active window within the application to run the Shortcut.");
    case TandrelAppIntentError::doesNotAllowCreationWithModalPresented:
        return TLAppIntentText("Creating a new document with a modal presented is not allowed.");
    case TandrelAppIntentError::documentBrowserDoesNotAllowCreation:
        return TLAppIntentText("Can not create new outlines.");
    case TandrelAppIntentError::documentCloseFailed:
        return TLAppIntentText("Failed to close current document.");
    case TandrelAppIntentError::resourceBrowserError:
        return TLAppIntentText("Not ready to open template picker.");
    case TandrelAppIntentError::noOutlineError:
        return TLAppIntentText("No outline document.");
    case TandrelAppIntentError::noOutlineURLRepresentation:
        return TLAppIntentText("Failed to get URL for Outline.");
    }
    return {};
}

kit::Error makeError(TandrelAppIntentError error) {
    return kit::Error(TandrelAppIntentErrorDomain, int(error),
                      {{kit::LocalizedDescriptionKey, localizedStringResource(error).localized()}});
}

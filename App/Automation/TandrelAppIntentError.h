#pragma once

#include "Platform/Actions/ActionType.h"
#include "Platform/Foundation/Error.h"

// The actions' own failures. A case's position is its error code; equal cases are equal errors.
enum class TandrelAppIntentError : int {
    noActiveWindow = 0,
    doesNotAllowCreationWithModalPresented = 1,
    documentBrowserDoesNotAllowCreation = 2,
    documentCloseFailed = 3,
    resourceBrowserError = 4,
    noOutlineError = 5,
    noOutlineURLRepresentation = 6,
};

inline const QString TandrelAppIntentErrorDomain = QStringLiteral("Tandrel.TandrelAppIntentError");

// The case's message as a text of the actions' string table.
kit::LocalizedStringResource localizedStringResource(TandrelAppIntentError error);
// The error object of the case: the domain above, the case's position as code, its message, no other user info.
kit::Error makeError(TandrelAppIntentError error);

#pragma once

#include "Frameworks/VeskJS/VJSContext.h"
#include "Frameworks/VeskJS/VJSEnumerations.h"
#include "Platform/Actions/ActionRegistry.h"
#include "Platform/Foundation/Error.h"

#include <QList>

#include <any>
#include <functional>
#include <optional>

class QJSEngine;
class VJSEnvironment;

// The engine's one failure of the application's action hooks: no document window to act in.
enum class VJSAppIntentError { noDocumentWindow };
inline const QString VJSAppIntentErrorDomain = QStringLiteral("VeskJS.VeskJSAppIntentError");
kit::Error VJSMakeAppIntentError(VJSAppIntentError error = VJSAppIntentError::noDocumentWindow);

// The engine's enumerations as action choices.
kit::ActionPackage VeskJSAppIntentsPackage();

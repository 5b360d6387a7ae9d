#pragma once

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

// What the engine's own actions run a script with: a context and the arguments handed to the script.
struct VJSContextArguments {
    QJSEngine* context = nullptr;
    QList<std::any> arguments;
};
// An environment made for a script from outside, and the selection it acts on.
struct VJSEnvironmentSelection {
    VJSEnvironment* environment = nullptr;
    std::any selection;
};

// The static hooks through which the application gives the engine's actions their context. Unset hooks mean
// there is no environment. Set and read on the main thread.
class VJSContext {
public:
    using ContextArgumentsProvider = std::function<std::optional<VJSContextArguments>(kit::Error* error)>;
    using TemporaryEnvironmentSelectionProvider =
        std::function<std::optional<VJSEnvironmentSelection>(kit::Error* error)>;

    static const ContextArgumentsProvider& makeContextArgumentsProvider();
    static void setMakeContextArgumentsProvider(ContextArgumentsProvider provider);
    static const TemporaryEnvironmentSelectionProvider& makeTemporaryEnvironmentSelectionProvider();
    static void setMakeTemporaryEnvironmentSelectionProvider(TemporaryEnvironmentSelectionProvider provider);
};

// The engine's enumerations as action choices.
kit::ActionPackage VeskJSAppIntentsPackage();

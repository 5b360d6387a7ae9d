/*
 * Stores the application's two context hooks and describes the engine's enumerations for the
 * action registry. Each hook sits in a function-local static that its VJSContext getter and setter
 * share, so it is empty until set. The package registers nothing by itself: its function does so
 * when called with a registry.
 */
#include "Frameworks/VeskJS/VJSAppIntents.h"

#include "Frameworks/VeskJS/VJSToggleStateAppEnum.h"

#include "Platform/Foundation/Bundle.h"

namespace {
VJSContext::ContextArgumentsProvider& contextArgumentsProvider() {
    static VJSContext::ContextArgumentsProvider provider;
    return provider;
}
VJSContext::TemporaryEnvironmentSelectionProvider& temporaryEnvironmentProvider() {
    static VJSContext::TemporaryEnvironmentSelectionProvider provider;
    return provider;
}
kit::LocalizedStringResource name(const char* key) {
    return {QString::fromUtf8(key), QStringLiteral("VeskJS"), {}};
}
} // namespace

kit::Error VJSMakeAppIntentError(VJSAppIntentError error) {
    // The code is the enumerator's number, but the message is fixed, so a further enumerator would
    // need a text of its own.
    return kit::Error::make(VJSAppIntentErrorDomain, int(error),
                            kit::localized(QStringLiteral("There is no document window to run the action in."),
                                           QStringLiteral("VeskJS")));
}

const VJSContext::ContextArgumentsProvider& VJSContext::makeContextArgumentsProvider() {
    // This refers to the shared slot, not a copy: a later set changes what the caller's reference
    // sees.
    return contextArgumentsProvider();
}

void VJSContext::setMakeContextArgumentsProvider(ContextArgumentsProvider provider) {
    contextArgumentsProvider() = std::move(provider);
}

const VJSContext::TemporaryEnvironmentSelectionProvider& VJSContext::makeTemporaryEnvironmentSelectionProvider() {
    return temporaryEnvironmentProvider();
}

void VJSContext::setMakeTemporaryEnvironmentSelectionProvider(TemporaryEnvironmentSelectionProvider provider) {
    temporaryEnvironmentProvider() = std::move(provider);
}

kit::ActionPackage VeskJSAppIntentsPackage() {
    return {QStringLiteral("VeskJSAppIntentsPackage"), {}, [](kit::ActionRegistry& registry) {
                // The choices stand in the order of the enumerators' values: prepend 0, append 1,
                // set 2.
                registry.registerEnum({QStringLiteral("MutableValueOperation"),
                                       {name("Prepend"), name("Append"), name("Set")}});
                registry.registerEnum({QStringLiteral("PositionRelation"), {name("Before"), name("After")}});
                registry.registerEnum(ToggleStateAppEnumType());
            }};
}

/*
 * Decides which objects a script context may use by comparing the outline behind an object with
 * the outline that is the context's global object.
 */
#include "Frameworks/TLModel/TLRuntimeConfiguration.h"

VeskJS::Runtime::Configuration
TLRuntimeConfiguration(QList<VeskJS::Module> modules,
                       VeskJS::Runtime::Configuration::CheckerFactory makeCompatibleObjectsChecker) {
    return VeskJS::Runtime::Configuration(std::move(modules), std::move(makeCompatibleObjectsChecker));
}

const TLOutline* TLCompatibleObjectsChecker::outlineOfObject(const VeskJS::Proxy& object) {
    if (const auto* outline = object.target<TLOutline>())
        return outline;
    if (const auto* controller = object.target<TLItemTreeController>())
        return controller->outline();
    if (const auto* selection = object.target<TLActionSelection>())
        return selection->outline();
    return nullptr;
}

bool TLCompatibleObjectsChecker::isCompatible(const VeskJS::Proxy& object, const VeskJS::Runtime& runtime) const {
    // This test must come first: a dead object yields no outline, and the last line would then
    // accept it as one that belongs to none.
    if (!object.isAlive())
        return false;
    const TLOutline* outline = outlineOfObject(object);
    return !outline || outline == runtime.globalObject().target<TLOutline>();
}

bool TLHasLocalValidation(const VeskJS::ValidationCall* call) {
    return call && call->hasLocalValidation();
}

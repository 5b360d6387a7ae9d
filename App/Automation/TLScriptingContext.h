#pragma once

#include "Frameworks/TLModel/TLRuntimeConfiguration.h"
#include "Frameworks/VeskJS/VJSContext.h"

#include <memory>

class TLOutline;

// The model's checker, as the program's configuration uses it.
class CompatibleObjectsChecker : public TLCompatibleObjectsChecker {};

// Locally validated calls accept every object; any other call (or none) gets the model's checker.
std::unique_ptr<VeskJS::CompatibleObjectsChecker> compatibleObjectsCheckerFactory(const VeskJS::ValidationCall* call);

// The program's script context: the engine's context over a copy of the one configuration of the process, with the
// outline scripts work on as its global object.
class TLScriptingContext : public VJSContext {
public:
    TLScriptingContext(VeskJS::Runtime::Configuration configuration, const VeskJS::Proxy& globalObject,
                       const QString& name)
        : VJSContext(std::move(configuration), globalObject, name) {}

    // A new context for the outline, or one with no global object for none; the caller owns it, the factory keeps
    // nothing of it.
    static std::unique_ptr<VJSContext> make(TLOutline* outline);
    static std::unique_ptr<VJSContext> makeContextWithOutline(TLOutline* outline) { return make(outline); }

    // The configuration every context copies: the module, the model's base, the program's classes. Built once, on
    // first use from any thread, and never changed.
    static const VeskJS::Runtime::Configuration& runtimeConfiguration();
};

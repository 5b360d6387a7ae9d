#pragma once

#include "Frameworks/VeskJS/VJSContext.h"

#include <memory>

class TLOutline;

// The application's script context: the engine's context with the outline scripts work on as its global object.
class TLScriptingContext : public VJSContext {
public:
    using VJSContext::VJSContext;

    // A new context for the outline, or one with no global object for none; the caller owns it.
    static std::unique_ptr<VJSContext> makeContextWithOutline(TLOutline* outline);
};

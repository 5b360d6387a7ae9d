#pragma once

#include <memory>

class TLOutline;
class VJSContext;

// Who makes the script context of an outline (of none for nullptr): the application; not owned by the model.
class TLScriptingContextCreation {
public:
    virtual ~TLScriptingContextCreation() = default;
    virtual std::unique_ptr<VJSContext> makeScriptingContextForOutline(TLOutline* outline) = 0;
};

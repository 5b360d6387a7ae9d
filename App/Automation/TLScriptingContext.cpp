#include "App/Automation/TLScriptingContext.h"

std::unique_ptr<VJSContext> TLScriptingContext::makeContextWithOutline(TLOutline* outline) {
    return std::make_unique<TLScriptingContext>(outline ? std::any(outline) : std::any());
}

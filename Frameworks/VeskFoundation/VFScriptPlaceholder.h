#pragma once

#include "Platform/Scripting/ScriptKeyValueCoding.h"

// The object that stands for a not yet made object during a make command (or, subclassed, for the copy of one
// during a duplicate): the class to make, the script's properties keyed by key, and the real object once the
// container has made it (setTarget).
class VFScriptPlaceholder : public kit::ScriptPlaceholder {
public:
    explicit VFScriptPlaceholder(const kit::ScriptClassDescription* targetClass) // initWithTargetClass:
        : kit::ScriptPlaceholder(targetClass) {}

    // A placeholder of the class as the script object a make command inserts.
    static kit::ScriptObject make(const kit::ScriptClassDescription* targetClass) {
        return kit::ScriptObject(std::make_shared<VFScriptPlaceholder>(targetClass));
    }
};

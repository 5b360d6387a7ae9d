#pragma once

#include "Frameworks/TLModel/TLActionSelection.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskJS/VJSRuntime.h"

// The model's types as scripts see them. An outline stays a scripting target while it exists, also after its
// document closed: its "document" then reads as null.
VJS_DECLARE_TYPE(TLOutline, "TLOutline", void)
VJS_DECLARE_TYPE(TLActionSelection, "TLActionSelection", void)
VJS_DECLARE_TYPE(TLItemTreeController, "TLItemTreeController", void)

// The model's base configuration of script contexts: the modules and the checker factory.
VeskJS::Runtime::Configuration
TLRuntimeConfiguration(QList<VeskJS::Module> modules,
                       VeskJS::Runtime::Configuration::CheckerFactory makeCompatibleObjectsChecker);

// Objects are compatible with a context when they belong to its outline (the global object); an object that belongs
// to no outline (a document, say) is compatible everywhere.
class TLCompatibleObjectsChecker : public VeskJS::CompatibleObjectsChecker {
public:
    bool isCompatible(const VeskJS::Proxy& object, const VeskJS::Runtime& runtime) const override;
    // The outline the object belongs to; null for one that belongs to none (or is gone).
    static const TLOutline* outlineOfObject(const VeskJS::Proxy& object);
};

// Whether native code marked the call as validated locally; never for a call made for a script.
bool TLHasLocalValidation(const VeskJS::ValidationCall* call);

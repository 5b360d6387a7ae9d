#pragma once

class TLPlugInRegistry;

// Each class family of the module registers itself with a static TextFormatsRegistration; the module's
// registration function runs them all, in the order the module's files were loaded.
struct TextFormatsRegistration {
    using Function = void (*)(TLPlugInRegistry& registry);
    explicit TextFormatsRegistration(Function function);
};

// Registers every class of the module (the module's TLRegisterPlugIn).
void registerTextFormats(TLPlugInRegistry& registry);

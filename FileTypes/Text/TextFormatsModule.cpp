// The module's entry point; the tests link the classes without it.
#include "FileTypes/Text/TextFormatsPlugIn.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

extern "C" Q_DECL_EXPORT void TLRegisterPlugIn(TLPlugInRegistry& registry) {
    registerTextFormats(registry);
}

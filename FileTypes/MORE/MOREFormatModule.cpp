// The module's entry point; the tests link the classes without it.
#include "FileTypes/MORE/MOREFormatPlugIn.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

extern "C" Q_DECL_EXPORT void TLRegisterPlugIn(TLPlugInRegistry& registry) {
    registerMOREFormats(registry);
}

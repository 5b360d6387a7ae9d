// The module's entry point; the tests link the class without it.
#include "FileTypes/BravikBookmarks/com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

extern "C" Q_DECL_EXPORT void TLRegisterPlugIn(TLPlugInRegistry& registry) {
    com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::registerClasses(registry);
}

/*
 * Hands the loading of plug-in modules over to the shared registry.
 */
#include "Frameworks/TLModel/TLArchivePlugin.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

void TLArchivePlugin::loadAllBundledClasses() {
    TLPlugInRegistry::shared().loadAllPlugIns();
}

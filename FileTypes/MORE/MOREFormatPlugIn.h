#pragma once

class TLPlugInRegistry;

// Registers the MORE importer and exporter classes and the MORE types.
void registerMOREFormats(TLPlugInRegistry& registry);

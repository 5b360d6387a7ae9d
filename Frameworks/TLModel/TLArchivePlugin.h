#pragma once

// The archive plug-ins' entry point: loads every plug-in module once (the registry keeps their classes).
class TLArchivePlugin {
public:
    static void loadAllBundledClasses();
};

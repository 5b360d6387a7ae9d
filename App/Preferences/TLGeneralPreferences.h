#pragma once

#include "Frameworks/VeskFoundation/VFPreference.h"

#include <memory>

// The General preference pane. The pane's view comes with the Settings window; start-up needs its preferences.
class TLGeneralPreferences {
public:
    virtual ~TLGeneralPreferences() = default;
    // "AppearanceKind": 0 follows the system, 1 light, 2 dark. Made once and kept.
    static std::shared_ptr<VFPreference> appearanceKindPreference();
};

#include "App/Preferences/TLGeneralPreferences.h"

std::shared_ptr<VFPreference> TLGeneralPreferences::appearanceKindPreference() {
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("AppearanceKind"));
    return preference;
}

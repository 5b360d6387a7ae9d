#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"

#include "Frameworks/VeskFoundation/VFPreference.h"

#include <QString>

std::shared_ptr<VFPreference> VUIPasteSettingViewProvider::pasteBehaviorPreference() {
    return VFPreference::preferenceForKey(QStringLiteral("VUIPasteBehavior"), 1);
}

int VUIPasteSettingViewProvider::currentPasteBehavior() {
    const int kind = pasteBehaviorPreference()->integerValue();
    return kind >= 1 && kind <= 3 ? kind : 1;
}

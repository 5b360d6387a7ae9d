#pragma once

#include <memory>

class VFPreference;

// The paste kind that stands for the user's paste setting.
inline constexpr int VUIPasteKindDefault = 0;

// The user's paste setting: which concrete paste kind (1 match the destination's style, 2 keep the source's
// formatting, 3 keep it without the paragraph structure) a paste of the default kind uses.
class VUIPasteSettingViewProvider {
public:
    // The preference "VUIPasteBehavior" (an integer, 1 by default).
    static std::shared_ptr<VFPreference> pasteBehaviorPreference();
    // The preference's kind; out-of-range values read as 1.
    static int currentPasteBehavior();
};

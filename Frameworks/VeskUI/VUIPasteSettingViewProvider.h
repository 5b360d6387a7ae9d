#pragma once

#include <memory>

class QWidget;
class VFPreference;

// How styled text from other programs is pasted. Default stands for the user's setting.
enum class VUIPasteKind : int {
    Default = 0,
    MatchStyle = 1,
    KeepFormatting = 2,
    KeepFormattingStripStructure = 3,
};
// The kind as the outline's paste takes it (a plain number).
inline constexpr int VUIPasteKindDefault = int(VUIPasteKind::Default);

// The user's paste setting and the view that edits it.
class VUIPasteSettingViewProvider {
public:
    // "VUIPasteBehavior", one of the kinds 1 to 3 (1 by default).
    static std::shared_ptr<VFPreference> pasteBehaviorPreference();
    // The setting in force; a stored value outside 1 to 3 reads as matching the style.
    static VUIPasteKind currentPasteBehavior();
    static void setCurrentPasteBehavior(VUIPasteKind kind);

    // A view of three radio buttons (object names "PasteKind1" to "PasteKind3") that follows the setting while it
    // lives; with the offset its buttons are indented under a heading of their own.
    static QWidget* newPasteSettingViewIncludingOffset(bool includingOffset);
};

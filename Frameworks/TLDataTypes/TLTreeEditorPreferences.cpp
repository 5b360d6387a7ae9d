/*
 * Ties three editor settings to their stored preferences. The key and default of each stand only
 * in its preference function, which the getter and setter both go through, so observers and
 * callers use the same entry. Changing a key would leave a value stored under the old one unread.
 */
#include "Frameworks/TLDataTypes/TLTreeEditorPreferences.h"

#include "Frameworks/VeskFoundation/VFPreference.h"

std::shared_ptr<VFPreference> TLTreeEditorPreferences::tabShouldNavigateCellsPreference() {
    return VFPreference::preferenceForKey(QStringLiteral("TLTabShouldNavigateCells"), false);
}

std::shared_ptr<VFPreference> TLTreeEditorPreferences::returnShouldPossiblyIndentPreference() {
    return VFPreference::preferenceForKey(QStringLiteral("TLReturnShouldPossiblyIndent"), true);
}

std::shared_ptr<VFPreference> TLTreeEditorPreferences::returnKeyActionPreference() {
    // The enum is passed as an int, matching integerValue and setIntegerValue below; the default
    // is 0.
    return VFPreference::preferenceForKey(QStringLiteral("TLReturnKeyAction"), int(ReturnCreatesNewRow));
}

bool TLTreeEditorPreferences::tabShouldNavigateCells() {
    return tabShouldNavigateCellsPreference()->boolValue();
}
void TLTreeEditorPreferences::setTabShouldNavigateCells(bool value) {
    tabShouldNavigateCellsPreference()->setBoolValue(value);
}

bool TLTreeEditorPreferences::returnShouldPossiblyIndent() {
    return returnShouldPossiblyIndentPreference()->boolValue();
}
void TLTreeEditorPreferences::setReturnShouldPossiblyIndent(bool value) {
    returnShouldPossiblyIndentPreference()->setBoolValue(value);
}

// A stored number outside the enum comes back unchanged, hence the int result.
int TLTreeEditorPreferences::returnKeyAction() {
    return returnKeyActionPreference()->integerValue();
}
void TLTreeEditorPreferences::setReturnKeyAction(int action) {
    returnKeyActionPreference()->setIntegerValue(action);
}

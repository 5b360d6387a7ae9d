/*
 * Checks preferences as typed views of keys in a defaults store: which value wins, what reaches
 * the settings file, and who hears of changes. Preference objects hold no value of their own, so
 * several objects and the wrapper over one store see the same values and trigger the same notices.
 * All but the last test use a store in a temporary directory; the last one uses the standard
 * store.
 */
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskFoundation/VFPreferenceWrapper.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class VFPreferenceTest : public ::testing::Test {
protected:
    // Must be declared before defaults, whose path is taken from it; it is also destroyed after
    // defaults.
    QTemporaryDir dir;
    kit::UserDefaults defaults{dir.filePath("preferences.conf")};
};

TEST_F(VFPreferenceTest, ReadsTheUsersValueElseItsDefaultElseTheRegisteredOne) {
    defaults.registerDefaults({{"AppearanceKind", 1}, {"Template", "registered"}});
    VFPreference appearance("AppearanceKind", {}, &defaults);
    VFPreference chrome("ChromeAlwaysFollowsSystemTheme", true, &defaults);
    // Has both a default of its own and a registered one, and its own wins.
    VFPreference templatePath("Template", "own default", &defaults);
    VFPreference unknown("Unknown", {}, &defaults);

    EXPECT_EQ(appearance.integerValue(), 1);
    EXPECT_TRUE(chrome.boolValue());
    EXPECT_EQ(templatePath.stringValue(), "own default");
    EXPECT_FALSE(unknown.objectValue().isValid());
    EXPECT_FALSE(appearance.hasNonDefaultValue());

    appearance.setIntegerValue(2);
    // A stored false has to count as a value. If it were taken for missing, the default of true
    // would come back.
    chrome.setBoolValue(false);
    EXPECT_EQ(appearance.integerValue(), 2);
    EXPECT_FALSE(chrome.boolValue());
    EXPECT_TRUE(appearance.hasNonDefaultValue());

    // Removes the user's value rather than storing the default over it, so the registered 1 shows
    // through again.
    appearance.restoreDefaultValue();
    chrome.restoreDefaultValue();
    EXPECT_EQ(appearance.integerValue(), 1);
    EXPECT_TRUE(chrome.boolValue());
}

TEST_F(VFPreferenceTest, TypedValuesRoundTripThroughTheSettingsFile) {
    {
        // The writer is gone before the reader opens the same path, so the values checked below
        // come from the file.
        kit::UserDefaults writer(dir.filePath("typed.conf"));
        VFPreference("Flag", false, &writer).setBoolValue(true);
        VFPreference("Count", 0, &writer).setIntegerValue(-3);
        VFPreference("Scale", 1.0, &writer).setDoubleValue(0.25);
        VFPreference("Name", "", &writer).setStringValue("pict");
        VFPreference("Sets", QVariantMap{}, &writer).setObjectValue(QVariantMap{{"Default", QVariantList{1, 2}}});
        ASSERT_TRUE(writer.synchronize());
    }
    kit::UserDefaults reader(dir.filePath("typed.conf"));
    // The default given with each key differs from the value written, so falling back to a default
    // would fail the check.
    EXPECT_TRUE(VFPreference("Flag", false, &reader).boolValue());
    EXPECT_EQ(VFPreference("Count", 0, &reader).integerValue(), -3);
    EXPECT_DOUBLE_EQ(VFPreference("Scale", 1.0, &reader).doubleValue(), 0.25);
    EXPECT_EQ(VFPreference("Name", "", &reader).stringValue(), "pict");
    EXPECT_EQ(VFPreference("Sets", QVariantMap{}, &reader).objectValue(),
              QVariant(QVariantMap{{"Default", QVariantList{1, 2}}}));
}

TEST_F(VFPreferenceTest, ObserversHearChangesOfTheirKeyUntilTheTokenEnds) {
    VFPreference appearance("AppearanceKind", 0, &defaults);
    VFPreference other("Other", 0, &defaults);
    QVariantList heard;
    kit::ObserverToken token =
        appearance.observe([&](const VFPreference& preference) { heard << preference.integerValue(); });

    // Observation follows the key in the store, not the object that was used to observe it.
    VFPreference("AppearanceKind", 0, &defaults).setIntegerValue(2); // another object for the same key
    other.setIntegerValue(5);
    appearance.restoreDefaultValue();
    // Restoring the default is a change too: the observer hears 2 and then 0, and nothing of the 5
    // set under the other key.
    EXPECT_EQ(heard, (QVariantList{2, 0}));

    token.reset();
    appearance.setIntegerValue(1);
    EXPECT_EQ(heard.size(), 2);
}

TEST_F(VFPreferenceTest, ClassFormsOfObservationAndRemoveAll) {
    VFPreference preference("TLPrintShouldExpandAllRows", false, &defaults);
    int blockCalls = 0, ownerCalls = 0;
    int owner = 0;
    kit::ObserverToken block =
        VFPreference::addObserverForPreference(preference, [&](const VFPreference&) { ++blockCalls; });
    // The owner's address serves only to identify this observation for removal later.
    kit::ObserverToken owned = VFPreference::addObserver(
        &owner, [&](const VFPreference&) { ++ownerCalls; }, preference);
    preference.setBoolValue(true);
    // Ends the owner's observation although its token is still held. The block form has no tie to
    // the owner, so it hears the second change as well, giving 2 calls against 1.
    kit::NotificationCenter::defaultCenter().removeAll(&owner);
    preference.setBoolValue(false);
    EXPECT_EQ(blockCalls, 2);
    EXPECT_EQ(ownerCalls, 1);
}

TEST_F(VFPreferenceTest, TokenMayOutliveThePreference) {
    kit::ObserverToken token;
    int calls = 0;
    {
        VFPreference temporary("Key", {}, &defaults);
        // The callback is handed a usable preference even after the observed object is gone, so it
        // must not depend on that object's lifetime.
        token = temporary.observe([&](const VFPreference& p) {
            ++calls;
            EXPECT_EQ(p.key(), "Key");
        });
    }
    defaults.setValue("Key", 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(VFPreferenceTest, WrapperSharesValuesAndNoticesWithPreferences) {
    defaults.registerDefaults({{"DistractionFreeFullScreenMode", true}});
    VFPreferenceWrapper wrapper(&defaults);
    VFPreference preference("DistractionFreeFullScreenMode", {}, &defaults);
    int calls = 0;
    kit::ObserverToken token = preference.observe([&](const VFPreference&) { ++calls; });
    EXPECT_TRUE(wrapper.boolForKey("DistractionFreeFullScreenMode"));
    // The wrapper writes to the same store, so the preference reads the new value and its observer
    // is called once.
    wrapper.setBool(false, "DistractionFreeFullScreenMode");
    EXPECT_FALSE(preference.boolValue());
    EXPECT_EQ(calls, 1);
}

TEST(VFPreferenceShared, OneObjectPerKeyKeepingTheFirstDefault) {
    auto first = VFPreference::preferenceForKey("TLMOREImportAttachmentFormat", "pict");
    // The key already has a shared object, so this call returns it and the default "other" is
    // ignored.
    auto second = VFPreference::preferenceForKey("TLMOREImportAttachmentFormat", "other");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->stringValue(), "pict");
    EXPECT_EQ(&first->userDefaults(), &kit::UserDefaults::standard());
}

} // namespace

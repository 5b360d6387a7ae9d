/*
 * Checks how keyboard layouts, key codes, modifier flags and recorded shortcuts translate into one
 * another. Three key numberings meet here: evdev codes such as KEY_A, XKB key codes, which are 8
 * higher, and the recorder's own codes, which name a position on the keyboard and give A the
 * number 0. A layout turns an XKB key code into text, and the transformers turn recorder codes
 * into text or symbols. Tests that expect particular typed characters set a layout with a
 * KeyboardLayoutScope first, so the machine's own layout doesn't decide the result.
 */
#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"
#include "Frameworks/ShortcutRecorder/SRKeyEquivalentTransformer.h"
#include "Frameworks/ShortcutRecorder/SRModifierFlagsTransformer.h"
#include "Frameworks/ShortcutRecorder/SRShortcut.h"
#include "Tests/Support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Gives back null if the layout data can't be loaded, so callers check the pointer before using
// it.
std::shared_ptr<kit::KeyboardLayoutProvider> realLayout(const char* name) {
    return std::shared_ptr<kit::KeyboardLayoutProvider>(kit::KeyboardLayout::fromNames(QString::fromLatin1(name)));
}

TEST(KeyboardLayout, RealLayoutsSayWhatTheirKeysType) {
    auto us = realLayout("us");
    auto de = realLayout("de");
    ASSERT_TRUE(us && de) << "xkb-data must be installed";
    struct Case {
        kit::KeyboardLayoutProvider* layout;
        quint32 evdev;
        bool shift;
        const char* text;
    } cases[] = {
        {us.get(), KEY_Z, false, "z"}, {us.get(), KEY_Y, false, "y"}, {us.get(), KEY_1, true, "!"},
        {de.get(), KEY_Z, false, "y"}, {de.get(), KEY_Y, false, "z"}, {de.get(), KEY_1, true, "!"},
        {us.get(), KEY_LEFTSHIFT, false, ""},
    };
    // XKB key codes are evdev codes plus 8. The same physical key gives different text per layout:
    // KEY_Z types "z" on the US layout and "y" on the German one.
    for (const Case& c : cases)
        EXPECT_EQ(c.layout->text(c.evdev + 8, c.shift), QString::fromUtf8(c.text)) << c.evdev << c.shift;
    EXPECT_NE(us->identifier(), de->identifier());
    // An unknown name gives null and does not fall back to a default layout.
    EXPECT_FALSE(kit::KeyboardLayout::fromNames(QStringLiteral("no-such-layout")));
}

TEST(KeyboardLayout, TheSystemHasALayout) {
    // The display's keymap on X11, else the configured layout (XKB's defaults at the least).
    kit::KeyboardLayoutProvider* layout = kit::KeyboardLayout::current();
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->identifier().isEmpty());
    // Which letter it is depends on the machine: a French layout types "q" in this position.
    const QString a = layout->text(KEY_A + 8, false);
    ASSERT_EQ(a.size(), 1);
    EXPECT_TRUE(a.at(0).isLetter());
}

TEST(ShortcutRecorder, KeyCodeTransformersOnOneLayout) {
    test::KeyboardLayoutScope scope(realLayout("us"));
    const auto& plain = SRKeyCodeTransformer::shared();
    const auto& literal = SRLiteralKeyCodeTransformer::shared();
    const auto& symbolic = SRSymbolicKeyCodeTransformer::shared();
    const auto& ascii = SRASCIILiteralKeyCodeTransformer::shared();
    EXPECT_EQ(plain.transformedValue(SRKeyCodeK), "k");
    EXPECT_EQ(literal.transformedValue(SRKeyCodeK), "K");
    // Letters come out in upper case with or without Shift, whereas on the digit key below Shift
    // selects the other character.
    EXPECT_EQ(literal.transformedValue(SRKeyCodeK, SRShiftModifierFlag), "K");
    EXPECT_EQ(literal.transformedValue(18, SRShiftModifierFlag), "!");
    EXPECT_EQ(literal.transformedValue(SRKeyCodeReturn), "\r");
    // Keys that print nothing are given as private-use characters. Function keys count up from F1
    // at 0xF704, so F5 is 0xF704 + 4 = 0xF708.
    EXPECT_EQ(literal.transformedValue(SRKeyCodeDownArrow), QString(QChar(0xF701)));
    EXPECT_EQ(literal.transformedValue(96), QString(QChar(0xF704 + 4))); // F5
    EXPECT_EQ(symbolic.transformedValue(SRKeyCodeReturn), "↩");
    // In a right-to-left layout the symbol for the left arrow key is mirrored.
    EXPECT_EQ(symbolic.transformedValue(SRKeyCodeLeftArrow, 0, 0, SRLayoutDirection::RightToLeft), "→");
    EXPECT_EQ(ascii.transformedValue(96), "F5");
    EXPECT_EQ(ascii.transformedValue(SRKeyCodeUpArrow), "Up");
    EXPECT_EQ(literal.transformedValue(56), ""); // Shift types nothing
    EXPECT_EQ(literal.transformedValue(200), "");
}

TEST(ShortcutRecorder, AKeyPressBecomesItsPhysicalKeyAndPlainText) {
    test::KeyboardLayoutScope scope(realLayout("de"));
    // The key right of T on a German keyboard types "z"; the shortcut keeps the key's position.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, KEY_Y + 8, 0, 0,
                    QStringLiteral("Z"));
    const SRShortcut shortcut = SRShortcut::fromKeyEvent(press);
    EXPECT_EQ(shortcut.keyCode, 16);
    // Qt's Control modifier is recorded as Command.
    EXPECT_EQ(shortcut.modifierFlags, quint32(SRCommandModifierFlag | SRShiftModifierFlag));
    // The text without modifiers is the layout's "z" for this position, while the event's own text
    // keeps the "Z" that Shift produced.
    EXPECT_EQ(shortcut.charactersIgnoringModifiers, QStringLiteral("z"));
    EXPECT_EQ(shortcut.characters, QStringLiteral("Z"));
}

TEST(ShortcutRecorder, ModifierTextsAndKeyEquivalents) {
    const auto& flags = SRModifierFlagsTransformer::shared();
    // The value has bits 17 to 20 set, one for each of the four modifiers; the symbols come out in
    // a fixed order.
    EXPECT_EQ(flags.transformedValue(0x1E0000), "⌃⌥⇧⌘");
    EXPECT_EQ(flags.transformedValue(SRCommandModifierFlag | SRShiftModifierFlag), "⇧⌘");
    EXPECT_EQ(flags.transformedValue(0), "");
    // The display form reads like Qt's own key sequences.
    const quint32 all = 0x1E0000;
    EXPECT_EQ(flags.displayValue(all) + "K",
              QKeySequence(QKeyCombination(SRQtModifiersFromFlags(all), Qt::Key_K)).toString());
    EXPECT_EQ(SRFlagsFromQtModifiers(SRQtModifiersFromFlags(all)), all);

    SRShortcut shortcut;
    shortcut.keyCode = SRKeyCodeK;
    shortcut.modifierFlags = SRCommandModifierFlag | SRShiftModifierFlag;
    shortcut.characters = QStringLiteral("K");
    // The key equivalent is the lower-case letter, because Shift is already carried by the
    // modifier mask. A character without a lower case, such as "!", passes through unchanged.
    EXPECT_EQ(SRKeyEquivalentTransformer::shared().transformedValue(shortcut), "k");
    EXPECT_EQ(SRKeyEquivalentModifierMaskTransformer::shared().transformedValue(shortcut),
              Qt::ControlModifier | Qt::ShiftModifier);
    shortcut.characters = QStringLiteral("!");
    EXPECT_EQ(SRKeyEquivalentTransformer::shared().transformedValue(shortcut), "!");
    EXPECT_EQ(SRKeyEquivalentTransformer::shared().transformedValue(SRShortcut{}), "");
}

TEST(ShortcutRecorder, KeyCodesMapBothWaysByPosition) {
    EXPECT_EQ(SRKeyCodeFromXkbKeyCode(KEY_A + 8), 0);
    // Insert and Help share one recorder code, and the way back chooses KEY_HELP. The loop below
    // therefore starts from recorder codes: starting from XKB codes, Insert would not return to
    // itself.
    EXPECT_EQ(SRKeyCodeFromXkbKeyCode(KEY_INSERT + 8), SRKeyCodeHelp);
    EXPECT_EQ(SRXkbKeyCodeFromKeyCode(SRKeyCodeHelp), quint32(KEY_HELP + 8));
    // "No such key" is -1 in this direction, because 0 is the code of the A key. In the other
    // direction it is 0, which the loop uses to skip codes without a key.
    EXPECT_EQ(SRKeyCodeFromXkbKeyCode(0), -1);
    EXPECT_EQ(SRKeyCodeFromXkbKeyCode(100000), -1);
    EXPECT_EQ(SRXkbKeyCodeFromKeyCode(52), 0u);
    for (quint16 code = 0; code < 128; ++code) {
        if (const quint32 xkb = SRXkbKeyCodeFromKeyCode(code)) {
            EXPECT_EQ(SRKeyCodeFromXkbKeyCode(xkb), code);
        }
    }
}

} // namespace

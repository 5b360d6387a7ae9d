/*
 * Exercises two token-field editors: one for date patterns and one for three-part number patterns.
 * Patterns are parsed into lists that mix plain strings with shared token proxies, and those lists
 * are turned back into quoted pattern text. The fixtures register the scene and load a new editor
 * for each test, and the tests then work through its outlets as a user or the token field would.
 * The date tests also cover pasteboard transfer, modal runs and a format resource that cannot be
 * read. Those last cases change process-wide state, such as the main bundle and the message
 * handler, and put it back.
 */
#include "App/Inspectors/TLDateEditor.h"
#include "App/Inspectors/TLNumberEditor.h"
#include "App/Inspectors/TLTokenProxy.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/TestResponder.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The result is falsy for plain text, which is how the tests tell a token from a literal string in
// a mixed list.
TLTokenProxyPtr tokenOf(const QVariant& object) {
    return tokenProxyOf(object);
}

// Flattens a mixed list into comparable strings: a token becomes its selected pattern in brackets
// and text stays bare, so a token holding MMM followed by " of " gives "[MMM]" and " of ".
QStringList describe(const QVariantList& objects) {
    QStringList result;
    for (const QVariant& object : objects)
        result << (tokenOf(object) ? QStringLiteral("[%1]").arg(tokenOf(object)->selectedToken()) : object.toString());
    return result;
}

class DateEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLDateEditor::registerScene();
        editor = TLDateEditor::load();
        // A fatal failure in SetUp makes the framework skip the test body, so the bodies can use
        // the editor without a null check.
        ASSERT_TRUE(editor);
    }
    std::unique_ptr<TLDateEditor> editor;
    // Scripts what happens while an editor runs modally; the save and cancel test queues its
    // answers here.
    kit::TestResponder responder;
};

TEST_F(DateEditorTest, PatternsBecomeTokensAndComeBackUnchanged) {
    struct Case {
        const char* pattern;
        QStringList objects;
    };
    // Inside quotes a doubled apostrophe stands for one, so h' o''clock' yields the token h and
    // the text " o'clock". Adjacent quoted and unquoted parts split into separate objects.
    const QList<Case> cases{
        {"yyyy'-'MM", {"[yyyy]", "-", "[MM]"}},
        {"h' o''clock'", {"[h]", " o'clock"}},
        {"EEEE', 'd' 'MMMM", {"[EEEE]", ", ", "[d]", " ", "[MMMM]"}},
        // A run no source token offers stays a token holding it.
        {"QQQ' 'yyyy", {"[QQQ]", " ", "[yyyy]"}},
    };
    for (const Case& c : cases) {
        const QVariantList objects = editor->objectsForFormat(QString::fromUtf8(c.pattern));
        EXPECT_EQ(describe(objects), c.objects) << c.pattern;
        // These patterns already have every literal quoted, which is why the text must come back
        // character for character. Loosely quoted input is normalised instead, as the check after
        // the loop shows.
        EXPECT_EQ(TLDateEditor::formatForObjects(objects), QString::fromUtf8(c.pattern)) << c.pattern;
        for (const QVariant& object : objects)
            if (auto token = tokenOf(object))
                EXPECT_EQ(token->tokenField(), editor->outlets().tokenField.data());
    }
    // Unquoted punctuation and spaces come back quoted; every literal is.
    EXPECT_EQ(TLDateEditor::formatForObjects(editor->objectsForFormat("yyyy-MM dd")), "yyyy'-'MM' 'dd");
    // The literal is wrapped in quotes and its own apostrophe doubled, so the seven characters
    // o'clock become 'o''clock'.
    EXPECT_EQ(TLDateEditor::formatForObjects({QStringLiteral("o'clock")}), "'o''clock'");
}

TEST_F(DateEditorTest, SourceTokensHaveTheirAlternativesAndMenus) {
    // Fatal, because the code below indexes both lists directly, up to position 10. The proxies
    // and the source fields run in parallel: the token at index 1 lives in the field at index 1.
    ASSERT_EQ(editor->sourceTokenProxies().size(), 13);
    ASSERT_EQ(editor->outlets().sourceFields.size(), 13);
    kit::TokenField& main = *editor->outlets().tokenField;
    kit::TokenField& monthField = *editor->outlets().sourceFields.at(1);
    const TLTokenProxyPtr month = editor->sourceTokenProxies().at(1);
    EXPECT_EQ(month->menuHeading(), "Month");
    EXPECT_EQ(month->selectedToken(), "MMMM");
    EXPECT_EQ(month->tokenField(), &monthField);
    // Tokens are drawn by the field's own object handler.
    EXPECT_NE(monthField.document()->documentLayout()->handlerForObject(kit::TokenField::TokenObjectType), nullptr);
    // A token is shown as the sample date formatted with its selected pattern. The expected text
    // comes from the same formatter, so no month name is written into the test.
    EXPECT_EQ(editor->displayStringForRepresentedObject(monthField, QVariant::fromValue(month)),
              TLDateEditor::stringFromDateWithFormat(TLDateEditor::sampleDate(), "MMMM"));
    EXPECT_TRUE(editor->hasMenuForRepresentedObject(main, QVariant::fromValue(month)));
    const TLTokenProxyPtr ampm = editor->sourceTokenProxies().at(10);
    EXPECT_FALSE(editor->hasMenuForRepresentedObject(main, QVariant::fromValue(ampm))); // one alternative
    EXPECT_FALSE(editor->hasMenuForRepresentedObject(main, QStringLiteral("text")));
    EXPECT_EQ(editor->styleForRepresentedObject(main, QStringLiteral("text")), kit::TokenStyle::PlainText);

    // The heading only in the main field; choosing an alternative selects it and marks it.
    std::unique_ptr<kit::Menu> withHeading(editor->menuForRepresentedObject(main, QVariant::fromValue(month)));
    // The menu call returns a raw pointer that the caller must delete, hence the unique_ptr around
    // both menus.
    std::unique_ptr<kit::Menu> plain(editor->menuForRepresentedObject(monthField, QVariant::fromValue(month)));
    // In the main field the title and a separator take indexes 0 and 1, which pushes the
    // alternatives to index 2 onwards. The source field's menu has neither, so its index 2 is the
    // third alternative, MM.
    EXPECT_EQ(withHeading->itemAtIndex(0)->title(), "Month");
    EXPECT_TRUE(withHeading->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(plain->numberOfItems(), month->menuItems().size());
    kit::MenuItem* numeric = plain->itemAtIndex(2);
    EXPECT_EQ(numeric->representedObject().toString(), "MM");
    // Choosing the item writes through to the proxy the menu was made for, so the selection moves
    // from MMMM to MM on the shared token itself.
    numeric->performAction();
    EXPECT_EQ(month->selectedToken(), "MM");
    // The marks are read after update(), which brings the item states in line with the token's new
    // selection.
    plain->update();
    EXPECT_EQ(numeric->state(), kit::ControlState::On);
    EXPECT_EQ(plain->itemAtIndex(0)->state(), kit::ControlState::Off);
}

TEST_F(DateEditorTest, TokensTravelAsTheirOwnDataAndDamagedDataIsIgnored) {
    kit::TokenField& main = *editor->outlets().tokenField;
    kit::TokenField& other = *editor->outlets().sourceFields.at(0);
    // The selection is changed on a copy rather than on the proxy the editor lists as its source
    // token.
    const TLTokenProxyPtr month = editor->sourceTokenProxies().at(1)->copy();
    month->setSelectedToken("MMM");
    // A uniquely named pasteboard keeps the test away from the user's clipboard; it is released by
    // hand at the end.
    auto pasteboard = kit::Pasteboard::pasteboardWithUniqueName();
    pasteboard->clearContents();
    ASSERT_TRUE(editor->writeRepresentedObjectsToPasteboard(other, {QVariant::fromValue(month), QStringLiteral(" of ")},
                                                            *pasteboard));
    EXPECT_TRUE(pasteboard->types().contains(TLDateEditor::PasteboardType));
    const auto read = editor->readFromPasteboard(main, *pasteboard);
    ASSERT_TRUE(read);
    EXPECT_EQ(describe(*read), QStringList({"[MMM]", " of "}));
    // The token was written from another field, so reading must bind it to the field that receives
    // it. Its alternatives and heading have to survive the trip as well.
    EXPECT_EQ(tokenOf(read->first())->tokenField(), &main);
    EXPECT_EQ(tokenOf(read->first())->menuItems(), month->menuItems());
    EXPECT_EQ(tokenOf(read->first())->menuHeading(), "Month");

    // Each entry breaks a different rule: unparsable text, a number as a token, a string in place
    // of the list, missing keys, a wrongly typed value, an unknown key, and a 300-character
    // string. All but the first are well-formed JSON, so parsing alone is not enough to accept the
    // data.
    const QList<QByteArray> damaged{
        "not json",
        R"({"tokens": [1]})",
        R"({"tokens": "yyyy"})",
        R"({"tokens": [{"SelectedToken": "y"}]})",
        R"({"tokens": [{"SelectedToken": 3, "TokenMenuItems": [], "MenuHeading": ""}]})",
        R"({"tokens": [], "extra": 1})",
        QByteArray(R"({"tokens": [")") + QByteArray(300, 'x') + R"("]})",
    };
    for (const QByteArray& data : damaged) {
        // Both types are declared again for each payload, so the plain string is there to fall
        // back on when the token data is refused.
        pasteboard->declareTypes({TLDateEditor::PasteboardType, kit::PasteboardType::String}, nullptr);
        pasteboard->setData(data, TLDateEditor::PasteboardType);
        pasteboard->setString(QStringLiteral("plain"), kit::PasteboardType::String);
        const auto fallback = editor->readFromPasteboard(main, *pasteboard);
        ASSERT_TRUE(fallback) << data.constData();
        EXPECT_EQ(*fallback, QVariantList{QStringLiteral("plain")}) << data.constData();
    }
    pasteboard->declareTypes({QStringLiteral("org.tandrel.other")}, nullptr);
    // With neither the token type nor a string on offer the result is empty, as opposed to an
    // empty list.
    EXPECT_FALSE(editor->readFromPasteboard(main, *pasteboard));
    pasteboard->releaseGlobally();
}

TEST_F(DateEditorTest, SaveAndCancelAnswerOnceAndSaveNeedsMoreThanWhiteSpace) {
    kit::TokenField& main = *editor->outlets().tokenField;
    QPushButton& save = *editor->outlets().saveButton;
    int calls = 0;
    // Starts as a value no run produces, so a handler that was never called cannot pass for a
    // cancel, which delivers nullopt.
    std::optional<QString> result = QStringLiteral("unset");
    auto handler = [&](const std::optional<QString>& format) {
        ++calls;
        result = format;
    };

    kit::TestAnswer typing;
    typing.whileShown = [&] {
        EXPECT_TRUE(save.isEnabled());
        // Three spaces are content but not a usable format, so Save must switch off as soon as the
        // field changes.
        main.setObjectValue({QStringLiteral("   ")});
        EXPECT_FALSE(save.isEnabled());
        // Selecting everything makes the typed text replace the spaces; otherwise they would end
        // up in the saved literal.
        main.selectAll();
        QTest::keyClicks(&main, "Week ");
        main.insertObjects({QVariant::fromValue(editor->sourceTokenProxies().at(5)->copy())});
        EXPECT_TRUE(save.isEnabled());
        save.click();
    };
    // The answer is queued before the run starts, because its whileShown callback does the editing
    // and clicking from inside the run.
    responder.answer(typing);
    editor->runModalForFormat(QStringLiteral("yyyy"), handler);
    EXPECT_EQ(calls, 1);
    // The typed "Week " is quoted as a literal and the token at index 5 adds its pattern w, giving
    // 'Week 'w.
    EXPECT_EQ(result, QStringLiteral("'Week 'w"));
    EXPECT_FALSE(editor->isRunning());

    kit::TestAnswer cancel;
    cancel.whileShown = [&] { editor->outlets().cancelButton->click(); };
    responder.answer(cancel);
    editor->runModalForFormat(QStringLiteral("yyyy"), handler);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(result, std::nullopt);

    // A run that ends without either button still answers once.
    editor->runModalForFormat(QStringLiteral("yyyy"), handler);
    // No answer was queued for this run, and the handler still gets exactly one call, with nullopt
    // as for Cancel.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(result, std::nullopt);
}

TEST_F(DateEditorTest, AnUnreadableResourceIsLoggedAndReadAgainLater) {
    // A minimal bundle is built on disk, an Info.json beside a Resources folder, so the resource
    // lookup finds the damaged file by the ordinary route.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Resources"));
    QFile info(folder.filePath(QStringLiteral("Info.json")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"CFBundleIdentifier": "org.tandrel.test"})");
    info.close();
    QFile broken(folder.filePath(QStringLiteral("Resources/TLDateEditorFormats.plist")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The bytes 0xff and 0xfe never occur in UTF-8, so the file cannot be decoded as such text.
    broken.write("\xff\xfe not text");
    broken.close();
    kit::Bundle::setMainBundle(kit::Bundle::bundleWithPath(folder.path()));
    // Formats cached by an earlier editor would hide the broken file, so the cache is dropped once
    // the bundle has been switched.
    TLDateEditor::discardCachedFormats();

    QString logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture. It reaches
    // the local string through this static pointer instead.
    static QString* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        *sink += text;
    });
    auto without = TLDateEditor::load();
    // The handler and the main bundle are restored before any assertion, since a fatal one returns
    // at once and would leave them in place for later tests.
    qInstallMessageHandler(previous);
    kit::Bundle::setMainBundle(nullptr);
    ASSERT_TRUE(without);
    EXPECT_TRUE(logged.startsWith(QStringLiteral("Error reading date formats from ") + broken.fileName() + ": "))
        << logged.toStdString();
    // The editor still loads and keeps its source tokens; only their lists of alternatives are
    // empty.
    EXPECT_TRUE(without->sourceTokenProxies().at(1)->menuItems().isEmpty());

    // The next editor reads it again.
    auto with = TLDateEditor::load();
    // The cache is not discarded between the two loads, so this holds only if the failed read was
    // not remembered.
    EXPECT_FALSE(with->sourceTokenProxies().at(1)->menuItems().isEmpty());
}

class NumberEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLNumberEditor::registerScene();
        editor = TLNumberEditor::load();
        ASSERT_TRUE(editor);
    }
    std::unique_ptr<TLNumberEditor> editor;
};

TEST_F(NumberEditorTest, SectionsJoinInOrderWithTheLiteralRule) {
    auto& o = editor->outlets();
    auto grouping = std::make_shared<TLTokenProxy>();
    grouping->addToken("#,##0", "1,000");
    o.positiveTokenField->setObjectValue({QVariant::fromValue(grouping)});
    // The sections are joined as positive, zero, negative, with both semicolons kept even when the
    // last two are empty.
    EXPECT_EQ(editor->pattern(), "#,##0;;");
    o.zeroTokenField->setObjectValue({QStringLiteral("none")});
    o.negativeTokenField->setObjectValue({QStringLiteral("minus's "), QVariant::fromValue(grouping)});
    // Here an apostrophe inside a literal turns into a double quote, so "minus's " becomes
    // 'minus"s '. The date editor doubles it instead, and the two rules must not be merged.
    EXPECT_EQ(editor->pattern(), "#,##0;'none';'minus\"s '#,##0");

    // Every token has a menu, even with one alternative; the heading only in the pattern fields.
    auto percent = std::make_shared<TLTokenProxy>();
    percent->addToken("%", "%");
    percent->setMenuHeading("Percent");
    EXPECT_TRUE(editor->hasMenuForRepresentedObject(*o.positiveTokenField, QVariant::fromValue(percent)));
    EXPECT_FALSE(editor->hasMenuForRepresentedObject(*o.positiveTokenField, QStringLiteral("x")));
    std::unique_ptr<kit::Menu> menu(editor->menuForRepresentedObject(*o.zeroTokenField, QVariant::fromValue(percent)));
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "Percent");
    std::unique_ptr<kit::Menu> source(editor->menuForRepresentedObject(*o.percentageFormatField, QVariant::fromValue(percent)));
    // One alternative gives exactly one item, so a source field's menu carries neither heading nor
    // separator.
    EXPECT_EQ(source->numberOfItems(), 1);

    // The source fields hold one token of each group, shown by its example.
    const QVariantList currency = o.currencyFormatField->objectValue();
    ASSERT_EQ(currency.size(), 1);
    ASSERT_TRUE(tokenOf(currency.first()));
    EXPECT_EQ(tokenOf(currency.first())->menuItems().size(), 2);
    EXPECT_EQ(editor->displayStringForRepresentedObject(*o.currencyFormatField, currency.first()), "$");
    EXPECT_EQ(editor->displayStringForRepresentedObject(*o.groupingFormatField,
                                                        o.groupingFormatField->objectValue().first()),
              "1,000");
}

} // namespace

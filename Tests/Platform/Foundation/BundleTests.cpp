/*
 * Checks how a bundle folder is read: its Info table, resources found by name, string tables
 * chosen by language, and the formatting that fills placeholders in such strings. Most tests open
 * one bundle built into the test program, while the damaged cases are written to a temporary
 * folder. Opening a bundle gives null and fills an Error on failure. The preferred languages and
 * the main bundle are set for the whole process, so a test that changes them has to put them back
 * before the next one runs.
 */
#include "Platform/Foundation/Bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kit::Bundle;

namespace {

// The ":/" prefix is Qt's resource system, so this bundle needs no files on disk. It is also why
// its URLs start with "qrc:".
const QString TestBundlePath = QStringLiteral(":/TestBundle");

// ASSERT cannot be used in a function that returns a value, so this reports the error and may
// still return null. Callers assert the pointer themselves before using it.
std::shared_ptr<Bundle> testBundle() {
    kit::Error error;
    auto bundle = Bundle::bundleWithPath(TestBundlePath, &error);
    EXPECT_TRUE(bundle) << error.localizedDescription().toStdString();
    return bundle;
}

// The parent folders are made first because opening a file does not create them. WriteOnly
// truncates, so writing the same path again replaces the old contents.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Sets the process-wide languages and clears them on every way out, including an early return from
// a failed ASSERT. It resets to the empty list and not to the previous one, so scopes must not be
// nested.
class LanguageScope {
public:
    explicit LanguageScope(const QStringList& languages) { Bundle::setPreferredLanguages(languages); }
    ~LanguageScope() { Bundle::setPreferredLanguages({}); }
};

} // namespace

TEST(Bundle, InfoTableAccessors) {
    auto bundle = testBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "org.tandrel.tests.TestBundle");
    EXPECT_EQ(bundle->name(), "Test Bundle");
    EXPECT_EQ(bundle->shortVersionString(), "6.0");
    EXPECT_EQ(bundle->version(), "600.1");
    EXPECT_EQ(bundle->infoDictionary().value(kit::InfoKey::Signature).toString(), "TLTB");
    // Duplicates differing only in case are one scheme; a single string counts as a list.
    EXPECT_EQ(bundle->urlSchemes(), QStringList({"tandrel-test", "org.tandrel.tests.TestBundle"}));
    EXPECT_EQ(bundle->exportedTypeDeclarations().size(), 4);
    EXPECT_EQ(bundle->importedTypeDeclarations().size(), 1);

    const QList<kit::DocumentTypeInfo> types = bundle->documentTypes();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0].name, "Sample Outline");
    EXPECT_EQ(types[0].role, "Editor");
    EXPECT_EQ(types[0].contentTypes, QStringList{"org.tandrel.tests.sample"});
    EXPECT_EQ(types[0].documentClass, "TLDocument");
    EXPECT_FALSE(types[0].isPackage);
    EXPECT_TRUE(types[1].isPackage);
    EXPECT_EQ(types[2].role, "Viewer");
    EXPECT_EQ(types[2].extensions, QStringList{"undc"}); // leading dot dropped
}

TEST(Bundle, ResourcesByName) {
    auto bundle = testBundle();
    ASSERT_TRUE(bundle);
    // Three ways to name one file: the extension apart, as part of the name, or apart with its
    // dot. All must give the same path.
    EXPECT_EQ(bundle->pathForResource("Greeting", "txt"), ":/TestBundle/Resources/Greeting.txt");
    EXPECT_EQ(bundle->pathForResource("Greeting.txt"), ":/TestBundle/Resources/Greeting.txt");
    EXPECT_EQ(bundle->pathForResource("Greeting", ".txt"), ":/TestBundle/Resources/Greeting.txt");
    EXPECT_EQ(bundle->pathForResource("Nested", "json", "Sub"), ":/TestBundle/Resources/Sub/Nested.json");
    EXPECT_EQ(bundle->urlForResource("Greeting", "txt"), QUrl("qrc:/TestBundle/Resources/Greeting.txt"));
    EXPECT_EQ(bundle->pathsForResources("json", "Sub"), QStringList{":/TestBundle/Resources/Sub/Nested.json"});

    // Missing resources and names that leave the resource folder find nothing.
    for (const auto& [name, subdirectory] :
         std::vector<std::pair<QString, QString>>{{"Missing", {}},
                                                  {"../Info.json", {}},
                                                  {"Info.json", ".."},
                                                  {"/etc/passwd", {}},
                                                  {"Nested.json", "../Resources/Sub"}}) {
        // The last pair leads back to a file that exists, yet it finds nothing either: a path that
        // steps out of the resource folder is refused even if it returns.
        EXPECT_TRUE(bundle->pathForResource(name, {}, subdirectory).isEmpty()) << name.toStdString();
    }

    kit::Error error;
    EXPECT_EQ(bundle->dataForResource("Greeting", "txt", &error), "Hello from the test bundle.");
    EXPECT_TRUE(error.isNull());
    // Empty data alone could also be an empty file; the error is what tells a missing one apart.
    EXPECT_TRUE(bundle->dataForResource("Missing", "txt", &error).isEmpty());
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));
}

// One look-up: the preferred languages in order, the table, the key and the text it must give. An
// empty table name asks for the default table.
struct LocalizedCase {
    QStringList languages;
    QString table;
    QString key;
    QString expected;
};

class BundleLocalized : public ::testing::TestWithParam<LocalizedCase> {};

TEST_P(BundleLocalized, LooksUpTranslationThenBaseThenKey) {
    const LocalizedCase& c = GetParam();
    LanguageScope languages(c.languages);
    auto bundle = testBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->localizedString(c.key, {}, c.table), c.expected);
}

// The bundle is translated only into "de". So "de-DE" falls back to "de", {"fr", "de"} skips
// French, and "en" reads the base table, where "New Document" becomes "New Outline". A missing
// table, or a name with a path in it such as "../Info", ends with the key itself.
INSTANTIATE_TEST_SUITE_P(
    Tables, BundleLocalized,
    ::testing::Values(LocalizedCase{{"en"}, {}, "Untitled", "Untitled"},
                      LocalizedCase{{"de-DE", "en"}, {}, "Untitled", "Unbenannt"},
                      LocalizedCase{{"de"}, "Localizable", "Open %@", "„%@“ öffnen"},
                      LocalizedCase{{"fr", "de"}, {}, "Untitled", "Unbenannt"},
                      LocalizedCase{{"de"}, {}, "Only in base", "Only in base"},
                      LocalizedCase{{"de"}, {}, "No entry anywhere", "No entry anywhere"},
                      LocalizedCase{{"en"}, "AppIntentsStringCatalog", "New Document", "New Outline"},
                      LocalizedCase{{"en"}, "NoSuchTable", "Untitled", "Untitled"},
                      LocalizedCase{{"en"}, "../Info", "Untitled", "Untitled"},
                      LocalizedCase{{"en"}, "InfoPlist", "org.tandrel.tests.sample", "Sample outline document"}));

TEST(Bundle, LocalizedStringUsesGivenValueWhenTableHasNoEntry) {
    auto bundle = testBundle();
    ASSERT_TRUE(bundle);
    // Given a value of its own, the look-up answers with that and not with the key.
    EXPECT_EQ(bundle->localizedString("Missing key", "Fallback text"), "Fallback text");
    EXPECT_EQ(bundle->localizations(), QStringList{"de"});
}

TEST(Bundle, LocalizedInfoDictionaryPutsInfoPlistOverInfo) {
    auto bundle = testBundle();
    ASSERT_TRUE(bundle);
    // The localized name wins here. The identifier has no localized entry and comes from the plain
    // Info table, which itself stays unchanged, as the last check shows.
    EXPECT_EQ(bundle->objectForInfoDictionaryKey(kit::InfoKey::Name).toString(), "Test Bundle (localized)");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey(kit::InfoKey::Identifier).toString(), "org.tandrel.tests.TestBundle");
    const QVariantMap localized = bundle->localizedInfoDictionary();
    EXPECT_EQ(localized.value(kit::InfoKey::Name).toString(), "Test Bundle (localized)");
    EXPECT_EQ(localized.value(kit::InfoKey::ShortVersion).toString(), "6.0");
    EXPECT_EQ(bundle->infoDictionary().value(kit::InfoKey::Name).toString(), "Test Bundle");
}

TEST(Bundle, MainBundleAndFreeLookups) {
    // Replaces the main bundle for the whole process, which the free functions below depend on;
    // the reset at the end keeps it from reaching later tests.
    Bundle::setMainBundle(testBundle());
    LanguageScope languages({"de"});
    EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "org.tandrel.tests.TestBundle");
    EXPECT_EQ(kit::localized("Untitled"), "Unbenannt");
    // The translation is looked up first and filled afterwards, so the key must be the unfilled
    // format and not the finished sentence.
    EXPECT_EQ(kit::localizedFormat("Open %@", {"Plan.tloutline"}), "„Plan.tloutline“ öffnen");
    // Positional placeholders let a translation reorder the arguments.
    EXPECT_EQ(kit::localizedFormat("%1$@ of %2$@", {"3", "7"}), "7: 3");
    Bundle::setMainBundle(nullptr);
    EXPECT_TRUE(Bundle::mainBundle()); // the default choice is made again
}

TEST(Bundle, DiskBundlesAndDamagedFiles) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    kit::Error error;
    EXPECT_FALSE(Bundle::bundleWithPath(root.filePath("Missing.bundle"), &error));
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));

    // A plug-in folder without an Info table is a bundle named after its folder.
    QDir(root.path()).mkpath("Plain.plugin/Resources/Strings");
    // One value that is not a string spoils the whole table: "Good" has the text "x" here, yet the
    // look-up below answers "Good".
    writeFile(root.filePath("Plain.plugin/Resources/Strings/Localizable.json"), R"({"Bad": 3, "Good": "x"})");
    auto plain = Bundle::bundleWithPath(root.filePath("Plain.plugin"), &error);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->infoDictionary().isEmpty());
    EXPECT_EQ(plain->name(), "Plain");
    EXPECT_EQ(plain->builtInPlugInsPath(), root.filePath("Plain.plugin/PlugIns"));
    // A damaged string table is not used at all; look-ups answer the key.
    EXPECT_EQ(plain->localizedString("Good"), "Good");

    // Three kinds of damage: JSON that breaks off, valid JSON whose top level is not an object,
    // and an empty file. Unlike a missing Info table, a damaged one keeps the bundle from opening.
    for (const QByteArray& damaged : {QByteArray("{\"CFBundleName\": "), QByteArray("[1, 2]"), QByteArray()}) {
        writeFile(root.filePath("Damaged/Info.json"), damaged);
        // Cleared in each round, or the error from the round before could satisfy the check below.
        error = {};
        EXPECT_FALSE(Bundle::bundleWithPath(root.filePath("Damaged"), &error)) << damaged.constData();
        EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile));
    }
}

TEST(StringTable, RefusesDamagedTables) {
    kit::Error error;
    EXPECT_EQ(kit::StringTable::fromJSON(R"({"a": "b", "c": "d"})", &error).count(), 2);
    EXPECT_TRUE(error.isNull());
    // A value of the wrong type, a top level that is not an object, broken JSON and no text at all
    // are refused with the same code.
    for (const QByteArray& json : {QByteArray(R"({"a": 1})"), QByteArray("[]"), QByteArray("{"), QByteArray("")}) {
        error = {};
        EXPECT_TRUE(kit::StringTable::fromJSON(json, &error).isEmpty());
        EXPECT_EQ(error.code(), kit::ErrorCode::FileReadCorruptFile) << json.constData();
    }
    error = {};
    // A missing file has its own code, so a caller can treat an absent table differently from a
    // damaged one.
    EXPECT_TRUE(kit::StringTable::fromFile("/nonexistent/Table.json", &error).isEmpty());
    EXPECT_EQ(error.code(), kit::ErrorCode::FileReadNoSuchFile);
}

// A format, its arguments and the finished text. The arguments are variants, so one list can mix
// text, integers of several widths and fractions.
struct FormatCase {
    QString format;
    QVariantList arguments;
    QString expected;
};

class FormatString : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatString, FillsPlaceholders) {
    EXPECT_EQ(kit::formatString(GetParam().format, GetParam().arguments), GetParam().expected);
}

// Widths and precision work as in printf: 7 with %03d gives "007", with %-3d "7" and two spaces,
// and 12.346 with %.2f gives 12.35. A placeholder without an argument, an unknown letter such as
// %q and a lone % at the end stay as written, so a bad translation still gives readable text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatString,
    ::testing::Values(FormatCase{"%@ [backup]", {"Plan"}, "Plan [backup]"},
                      FormatCase{"%d of %ld rows, %lu left", {3, qint64(10), 7u}, "3 of 10 rows, 7 left"},
                      FormatCase{"%2$@ before %1$@", {"one", "two"}, "two before one"},
                      FormatCase{"100%% done", {}, "100% done"}, FormatCase{"%.2f%%", {12.346}, "12.35%"},
                      FormatCase{"%03d|%-3d|%3d", {7, 7, -7}, "007|7  | -7"},
                      FormatCase{"%@ and %@", {"only one"}, "only one and %@"}, FormatCase{"%s/%i", {"a", -4}, "a/-4"},
                      FormatCase{"trailing %", {}, "trailing %"}, FormatCase{"%q unknown", {1}, "%q unknown"}));

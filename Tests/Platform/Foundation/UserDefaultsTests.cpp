/*
 * Exercises a key/value settings store that is kept in a file and layers values written by the
 * user over registered defaults. The fixture supplies a path inside a temporary folder, and tests
 * that check persistence write through one store, let it go out of scope, and read the same path
 * through a second one. Other tests watch the change notification, feed the store a damaged file,
 * or give it a path it cannot write. The last test needs no fixture, because it looks at the
 * shared standard store.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

using kit::Notification;
using kit::NotificationCenter;
using kit::UserDefaults;

namespace {

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder.
// QTemporaryDir deletes the folder when the fixture is destroyed.
class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("defaults.conf"); }
};

TEST_F(UserDefaultsTest, RegisteredDefaultReadsUntilSetAndAgainAfterRemoval) {
    UserDefaults defaults(path());
    EXPECT_FALSE(defaults.value("AppearanceKind").isValid());
    defaults.registerDefaults({{"AppearanceKind", 0}});
    EXPECT_EQ(defaults.integerValue("AppearanceKind"), 0);
    EXPECT_FALSE(defaults.hasUserValue("AppearanceKind"));

    defaults.setValue("AppearanceKind", 2);
    EXPECT_EQ(defaults.integerValue("AppearanceKind"), 2);
    EXPECT_TRUE(defaults.hasUserValue("AppearanceKind"));

    defaults.removeValue("AppearanceKind");
    // Removal uncovers the registered 0 again rather than leaving the key without a value.
    EXPECT_EQ(defaults.value("AppearanceKind"), QVariant(0));
    // A user value has to be in place first, otherwise the invalid QVariant below would have
    // nothing to remove and the check would prove little.
    defaults.setValue("AppearanceKind", 1);
    defaults.setValue("AppearanceKind", QVariant()); // nil removes
    EXPECT_EQ(defaults.integerValue("AppearanceKind"), 0);
}

TEST_F(UserDefaultsTest, WritesAndRemovalsPostTheKey) {
    UserDefaults defaults(path());
    QStringList keys;
    // Passing the store as the object limits the observer to this store's posts. The lambda writes
    // to keys by reference, so keys is declared before the token and outlives it.
    kit::ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        kit::UserDefaultsDidChangeNotification, &defaults, [&](const Notification& n) {
            EXPECT_EQ(n.object(), &defaults);
            keys << n.userInfo().value(kit::UserDefaultsChangedKeyKey).toString();
        });
    defaults.setValue("A", true);
    defaults.setValue("A", true); // equal values are writes too
    // Nothing was ever stored under B, yet its removal is expected to post as well.
    defaults.removeValue("B");
    EXPECT_EQ(keys, (QStringList{"A", "A", "B"}));
}

TEST_F(UserDefaultsTest, ValuesSurviveAReopenInTheirRegisteredTypes) {
    // Each registered value differs from the written one, so a read that fell back to the default
    // would fail the comparison.
    const QVariantMap registered{{"Flag", false},          {"Count", 1},
                                 {"Scale", 1.0},           {"Name", "Default"},
                                 {"Names", QStringList{}}, {"Table", QVariantMap{}}};
    const QVariantMap written{{"Flag", true},
                              {"Count", 42},
                              {"Scale", 1.5},
                              {"Name", "Ünïcode / text"},
                              {"Names", QStringList{"only"}},
                              {"Table", QVariantMap{{"k", QVariantList{1, "two"}}}}};
    {
        // The inner scope destroys the writing store before the second one opens the same file.
        UserDefaults defaults(path());
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            defaults.setValue(it.key(), it.value());
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(path());
    reopened.registerDefaults(registered);
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        EXPECT_EQ(reopened.value(it.key()), it.value()) << it.key().toStdString();
        // QVariant can call values of different numeric types equal, so the type is compared
        // separately.
        EXPECT_EQ(reopened.value(it.key()).metaType(), it.value().metaType()) << it.key().toStdString();
    }
    EXPECT_TRUE(reopened.boolValue("Flag"));
    EXPECT_EQ(reopened.integerValue("Count"), 42);
    EXPECT_DOUBLE_EQ(reopened.doubleValue("Scale"), 1.5);
    EXPECT_EQ(reopened.stringListValue("Names"), QStringList{"only"});
}

// No defaults are registered here, so the typed getters have no registered type to go by and must
// convert what the file gives them.
TEST_F(UserDefaultsTest, TypedReadsOfUnregisteredTextValues) {
    {
        UserDefaults defaults(path());
        defaults.setValue("Flag", true);
        defaults.setValue("Count", 7);
        defaults.synchronize();
    }
    UserDefaults reopened(path());
    EXPECT_TRUE(reopened.boolValue("Flag"));
    EXPECT_EQ(reopened.integerValue("Count"), 7);
    EXPECT_FALSE(reopened.boolValue("Missing"));
    EXPECT_EQ(reopened.stringValue("Missing"), QString());
}

TEST_F(UserDefaultsTest, DamagedFileReadsAsDefaults) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal holds no zero byte, so this overload of write, which stops at the terminator,
    // writes all of it.
    file.write("\x01\x02[[[garbage\n=\n@Variant(\xff\xff)\n");
    file.close();
    UserDefaults defaults(path());
    defaults.registerDefaults({{"Count", 3}});
    EXPECT_EQ(defaults.integerValue("Count"), 3);
    defaults.setValue("Count", 4);
    EXPECT_EQ(defaults.integerValue("Count"), 4);
}

TEST_F(UserDefaultsTest, SynchronizeReportsAnUnwritableFile) {
    UserDefaults defaults(dir.filePath("missing-folder/file-is-a-folder"));
    // A folder now stands exactly where the store's file should be, so the file cannot be opened
    // for writing.
    QDir().mkpath(dir.filePath("missing-folder/file-is-a-folder"));
    defaults.setValue("A", 1);
    EXPECT_FALSE(defaults.synchronize());
}

TEST(UserDefaultsStandard, LivesInTheXdgConfigFolder) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(UserDefaults::standard().filePath().startsWith(config))
        << UserDefaults::standard().filePath().toStdString();
    // Comparing addresses shows that both calls return one shared object, not equal copies.
    EXPECT_EQ(&UserDefaults::standard(), &UserDefaults::standard());
}

} // namespace

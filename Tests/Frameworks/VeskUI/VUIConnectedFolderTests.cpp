/*
 * Checks how links of the form scheme, folder identifier and relative path turn into files and
 * back, and which links must lead nowhere. Every test starts with a real directory tree and
 * cleared user defaults, because the registry looks at the disk and stores its folders in the
 * defaults. The last two tests go through the user interface, where a responder answers the
 * dialogs with answers queued before they open. A successful answer ends in the same registry that
 * the link tests use directly.
 */
#include "Frameworks/VeskUI/VUIConnectedFolderPrompt.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistryView.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/TestResponder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrlQuery>

namespace {

// Passed to every registry in these tests as the uses it knows about. Registries built to reread
// the defaults get the same list, so that stored uses mean the same to them.
const QList<VUIConnectedFolderUse> allUses = {VUIConnectedFolderUse::Documents, VUIConnectedFolderUse::Templates,
                                              VUIConnectedFolderUse::Attachments};

// The registry is a member and so is built before SetUp clears the defaults. It is destroyed after
// TearDown, which lets the window be closed while its registry still exists.
class VUIConnectedFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UserDefaults::standard().removeValue(VUIConnectedFolderRegistry::DefaultsKey);
        temporary = kit::TemporaryDirectory::make();
        ASSERT_TRUE(temporary);
        root = temporary->path();
        QDir(root).mkpath(QStringLiteral("Projects/Plans"));
        QDir(root).mkpath(QStringLiteral("Other"));
        touch(QStringLiteral("Projects/Plans/Road map.tloutline"));
        touch(QStringLiteral("Projects/open"));
        // Lies beside the folders and not inside them. It exists on disk, so when a link to it
        // fails the reason is its place and not a missing file.
        touch(QStringLiteral("Secret.tloutline"));
    }
    void TearDown() override {
        // The window is shared across calls and would otherwise outlive the test, holding on to a
        // registry that is about to be destroyed.
        VUIConnectedFolderRegistryView::closeWindow();
        kit::UserDefaults::standard().removeValue(VUIConnectedFolderRegistry::DefaultsKey);
    }
    void touch(const QString& relative) {
        QFile file(QDir(root).filePath(relative));
        // A failed assertion leaves only this helper, not its caller. As it runs within SetUp, the
        // failure still keeps the test body from running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString& relative) const { return QDir(root).filePath(relative); }

    std::unique_ptr<kit::TemporaryDirectory> temporary;
    QString root;
    VUIConnectedFolderRegistry registry{QStringLiteral("tandrel"), allUses};
};

TEST_F(VUIConnectedFolderTest, LinksResolveBackToTheFileAndCarryTheRowQuery) {
    const auto folder = registry.addFolder(path(QStringLiteral("Projects")), {VUIConnectedFolderUse::Documents});
    ASSERT_TRUE(folder);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("row"), QStringLiteral("abc"));
    query.addQueryItem(QStringLiteral("focus"), QStringLiteral("def"));
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("Projects/Plans/Road map.tloutline")));
    const QUrl link = registry.veskLinkForFileURL(file, query);
    ASSERT_FALSE(link.isEmpty());
    EXPECT_EQ(link.scheme(), QStringLiteral("tandrel"));
    // QUrl turns host names into lower case, so the identifier has to be in lower case already for
    // the two to match.
    EXPECT_EQ(link.host(), folder->identifier);
    EXPECT_TRUE(registry.isVeskLink(link));

    // Through text, as a link travels.
    const QUrl parsed(link.toString(QUrl::FullyEncoded));
    EXPECT_EQ(registry.fileURL(parsed), file);
    EXPECT_EQ(registry.fileURL(parsed, VUIConnectedFolderUse::Documents), file);
    // The folder was connected for documents only. Asking with another use gives an empty URL
    // although the file is there.
    EXPECT_TRUE(registry.fileURL(parsed, VUIConnectedFolderUse::Templates).isEmpty());
    EXPECT_EQ(QUrlQuery(parsed).queryItemValue(QStringLiteral("row")), QStringLiteral("abc"));
    EXPECT_EQ(QUrlQuery(parsed).queryItemValue(QStringLiteral("focus")), QStringLiteral("def"));
    // The call is static and is given nothing but the link, so a folder's name can be shown even
    // where that folder is not connected.
    EXPECT_EQ(VUIConnectedFolderRegistry::folderNameOfLink(parsed), QStringLiteral("Projects"));

    // Outside every connected folder there is no link.
    EXPECT_TRUE(registry.veskLinkForFileURL(QUrl::fromLocalFile(path(QStringLiteral("Secret.tloutline")))).isEmpty());
}

TEST_F(VUIConnectedFolderTest, LinksThatLeaveTheirFolderOrNameNothingResolveToNothing) {
    const auto folder = registry.addFolder(path(QStringLiteral("Projects")), {VUIConnectedFolderUse::Documents});
    ASSERT_TRUE(folder);
    const QString host = QStringLiteral("tandrel://") + folder->identifier;
    // The path is cleaned up before it is judged: going up and back down within the folder is
    // fine, while one step too many is not. From "/Plans/../../Secret.tloutline" the path climbs
    // out of Projects to the file beside it. Encoded dots count as dots, and the bare "/" names no
    // file.
    const struct {
        const char* link;
        bool resolves;
    } cases[] = {
        {"/Plans/Road%20map.tloutline", true},
        {"/Plans/../Plans/Road%20map.tloutline", true},
        {"/../Secret.tloutline", false},
        {"/Plans/../../Secret.tloutline", false},
        {"/%2E%2E/Secret.tloutline", false},
        {"/Plans/Missing.tloutline", false},
        {"/", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.link);
        const QUrl link(host + QString::fromLatin1(test.link));
        // Being a link and resolving are separate questions: even the links that lead outside have
        // the right form, so callers have to check for an empty file URL as well.
        EXPECT_TRUE(registry.isVeskLink(link));
        EXPECT_EQ(!registry.fileURL(link).isEmpty(), test.resolves);
    }
    // These fail on form: the first has no host, the second has a plain word where the identifier
    // belongs, and the third has the wrong scheme.
    for (const char* other : {"tandrel:///open?row=x", "tandrel://open/x",
                              "http://"
                              "00000000-0000-0000-0000-000000000001/x"})
        EXPECT_FALSE(registry.isVeskLink(QUrl(QString::fromLatin1(other)))) << other;
    // A well-formed link to a folder that is not connected is a link all the same, resolving to nothing.
    const QUrl unknown(QStringLiteral("TANDREL://6f1c1b8e-93c3-4e2c-9d57-0d7c1b2a3f4e/Plans/Road%20map.tloutline"));
    EXPECT_TRUE(registry.isVeskLink(unknown));
    EXPECT_TRUE(registry.fileURL(unknown).isEmpty());
}

TEST_F(VUIConnectedFolderTest, FoldersAreKeptInTheUserDefaults) {
    const auto projects = registry.addFolder(path(QStringLiteral("Projects")), {VUIConnectedFolderUse::Templates});
    ASSERT_TRUE(projects);
    // Adding the same folder again adds its use, not a second folder.
    registry.addFolder(path(QStringLiteral("Projects/")), {VUIConnectedFolderUse::Documents});
    registry.addFolder(path(QStringLiteral("Other")), {VUIConnectedFolderUse::Attachments});
    kit::Error error;
    // The path exists but is a file, so it is refused with an error and the count of two folders
    // below is unaffected.
    EXPECT_FALSE(registry.addFolder(path(QStringLiteral("Secret.tloutline")), {}, {}, &error));
    EXPECT_FALSE(error.isNull());

    // A second registry knows nothing of the first except through the user defaults. No save call
    // comes in between, so adding a folder must store it at once.
    VUIConnectedFolderRegistry reread(QStringLiteral("tandrel"), allUses);
    reread.setupDefaultRegistry();
    ASSERT_EQ(reread.folders().size(), 2);
    EXPECT_EQ(reread.folders(), registry.folders());
    // The uses appear in the order they were added, Templates first, although the list of all uses
    // starts with Documents.
    EXPECT_EQ(reread.folders().at(0).uses,
              (QList<VUIConnectedFolderUse>{VUIConnectedFolderUse::Templates, VUIConnectedFolderUse::Documents}));

    reread.removeFolder(projects->identifier);
    VUIConnectedFolderRegistry afterRemoval(QStringLiteral("tandrel"), allUses);
    afterRemoval.setupDefaultRegistry();
    ASSERT_EQ(afterRemoval.folders().size(), 1);
    EXPECT_EQ(afterRemoval.folders().at(0).name, QStringLiteral("Other"));

    // Damaged entries are skipped.
    kit::UserDefaults::standard().setValue(VUIConnectedFolderRegistry::DefaultsKey,
                                           QVariantList{QStringLiteral("junk"), QVariantMap{{"identifier", "x"}}});
    VUIConnectedFolderRegistry damaged(QStringLiteral("tandrel"), allUses);
    damaged.setupDefaultRegistry();
    EXPECT_TRUE(damaged.folders().isEmpty());
}

TEST_F(VUIConnectedFolderTest, ThePromptConnectsTheChosenFolderOnlyWhenItHoldsTheFile) {
    const QUrl link(
        QStringLiteral("tandrel://6f1c1b8e-93c3-4e2c-9d57-0d7c1b2a3f4e/Plans/Road%20map.tloutline?folder=Projects"));
    const QUrl folderURL = QUrl::fromLocalFile(path(QStringLiteral("Projects")));
    // The first answer goes to the question and the second to the folder panel. The cases share
    // one registry, so the one that connects a folder has to come last: the others expect to find
    // it empty.
    const struct {
        const char* name;
        QList<kit::TestAnswer> answers;
        bool opens;
    } cases[] = {
        {"declined", {kit::TestAnswer::key(QStringLiteral("\033"))}, false},
        {"panel cancelled", {kit::TestAnswer::code(1000), kit::TestAnswer::cancel()}, false},
        {"wrong folder",
         {kit::TestAnswer::code(1000), kit::TestAnswer::ok({QUrl::fromLocalFile(path(QStringLiteral("Other")))})},
         false},
        {"the folder", {kit::TestAnswer::code(1000), kit::TestAnswer::ok({folderURL})}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        kit::TestResponder responder;
        // Answers are queued before the prompt starts, since it takes them while it runs.
        for (const kit::TestAnswer& answer : test.answers)
            responder.answer(answer);
        std::optional<QUrl> result;
        VUIConnectedFolderPrompt::promptForFileURL(link, registry, nullptr, {},
                                                   [&](const QUrl& file) { result = file; });
        // The callback has to have run by the time the prompt returns, also when the user
        // declines. Giving up is reported as an empty URL, so a caller waiting for the result is
        // not left hanging.
        ASSERT_TRUE(result);
        ASSERT_FALSE(responder.presentations().isEmpty());
        EXPECT_TRUE(responder.presentations().first().messageText.contains(QStringLiteral("“Projects”")));
        EXPECT_EQ(!result->isEmpty(), test.opens);
        EXPECT_EQ(registry.folders().size(), test.opens ? 1 : 0);
    }
    // Connected under the link's identifier, so the link now resolves without asking.
    EXPECT_EQ(registry.fileURL(link), QUrl::fromLocalFile(path(QStringLiteral("Projects/Plans/Road map.tloutline"))));
}

TEST_F(VUIConnectedFolderTest, TheWindowAddsWithTheProposedUseAndRemovesTheSelectedFolder) {
    kit::TestResponder responder;
    auto& view = VUIConnectedFolderRegistryView::openWindow(registry, nullptr, VUIConnectedFolderUse::Templates);
    // Opening again returns the same view and does not build a second window.
    EXPECT_EQ(&VUIConnectedFolderRegistryView::openWindow(registry, nullptr, VUIConnectedFolderUse::Templates), &view);
    QTreeWidget* list = view.folderList();
    ASSERT_TRUE(list);
    auto* add = view.window()->findChild<QPushButton*>(QStringLiteral("AddFolder"));
    auto* remove = view.window()->findChild<QPushButton*>(QStringLiteral("RemoveFolder"));
    ASSERT_TRUE(add && remove);
    // Nothing is selected yet, so there is nothing to remove. The button becomes usable once an
    // item is current.
    EXPECT_FALSE(remove->isEnabled());

    responder.answer(kit::TestAnswer::ok({QUrl::fromLocalFile(path(QStringLiteral("Other")))}));
    add->click();
    ASSERT_EQ(registry.folders().size(), 1);
    // The use given when the window was opened is applied to the new folder without a further
    // question.
    EXPECT_EQ(registry.folders().at(0).uses, QList<VUIConnectedFolderUse>{VUIConnectedFolderUse::Templates});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Other"));

    // A cancelled panel must leave the registry alone, so the count stays at one.
    responder.answer(kit::TestAnswer::cancel());
    add->click();
    EXPECT_EQ(registry.folders().size(), 1);

    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_TRUE(registry.folders().isEmpty());
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

} // namespace

/*
 * Checks that a plug-in folder handed to the document controller is moved into the plug-ins
 * folder, and what the user is told when something is in the way. The tests start with a fresh
 * controller and no plug-ins folder, then build a source folder in a temporary directory and pass
 * its URL on. The responder supplies scripted button presses and records the alerts. A test can
 * therefore compare the completion's answer, the files on disk and the alerts for one request.
 */
#include "App/Documents/TLDocumentController.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/TestResponder.h"
#include "Tests/App/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

QByteArray contentsOf(const QString& path) {
    return kit::FileSystem::readContents(path);
}

class TLPluginInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::DocumentController::resetSharedForTesting();
        kit::ModalPresenter::shared().installAsErrorPresenter();
        controller = std::make_unique<TLDocumentController>();
        downloads = kit::TemporaryDirectory::make();
        ASSERT_TRUE(downloads);
        // Deletes recursively whatever pluginsFolderPath() returns, so that path has to belong to
        // the test environment.
        QDir(TLDocumentController::pluginsFolderPath()).removeRecursively();
        destination =
            kit::Paths::appendingPathComponent(TLDocumentController::pluginsFolderPath(), QStringLiteral("Web.tlxsl"));
    }
    void TearDown() override {
        controller.reset();
        kit::DocumentController::resetSharedForTesting();
    }

    // A plug-in folder with one file.
    QString makePlugin(const QString& name, const QByteArray& marker) {
        // path() of the Info.json entry is the directory around it, so "Web.tlxsl" yields the
        // plug-in folder itself.
        return QFileInfo(writeTestFile(*downloads, name + QStringLiteral("/Info.json"), marker)).path();
    }

    std::optional<bool> install(const QString& path) {
        // Stays empty if the completion has not run by the end of settle(), so a missing answer
        // matches neither true nor false.
        std::optional<bool> installed;
        controller->copyXSLPluginToPluginsDirectory(QUrl::fromLocalFile(path), [&](bool done) { installed = done; });
        responder.settle();
        return installed;
    }

    std::unique_ptr<TLDocumentController> controller;
    std::unique_ptr<kit::TemporaryDirectory> downloads;
    QString destination;
    kit::TestResponder responder;
};

TEST_F(TLPluginInstallTest, IntoAMissingFolderMakesItAndMovesThePlugin) {
    const QString source = makePlugin(QStringLiteral("Web.tlxsl"), "new");
    EXPECT_EQ(install(source), true);
    EXPECT_EQ(contentsOf(destination + QStringLiteral("/Info.json")), QByteArray("new"));
    // The source must be gone: installing moves the folder rather than copying it.
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(responder.presentations().isEmpty());
}

TEST_F(TLPluginInstallTest, OverAnExistingOneAsksAndHonoursTheAnswer) {
    struct Case {
        QString answer;
        bool installed;
        QByteArray kept;
    };
    for (const Case& c : {Case{QStringLiteral("Replace"), true, "new"}, Case{QStringLiteral("Cancel"), false, "old"}}) {
        SCOPED_TRACE(c.answer.toStdString());
        // The Replace pass leaves "new" installed, so the Cancel pass needs its "old" plug-in put
        // back from scratch.
        QDir(TLDocumentController::pluginsFolderPath()).removeRecursively();
        writeTestFile(*downloads, QStringLiteral("old/Web.tlxsl/Info.json"), "old");
        ASSERT_TRUE(kit::FileSystem::createPathToFile(destination));
        ASSERT_TRUE(kit::FileSystem::moveItem(downloads->filePath(QStringLiteral("old/Web.tlxsl")), destination));
        const QString source = makePlugin(QStringLiteral("Web.tlxsl"), "new");

        responder.clear();
        // The answer is queued before install(), because the question is asked and answered while
        // that helper runs.
        responder.answer(kit::TestAnswer::button(c.answer));
        EXPECT_EQ(install(source), c.installed);
        ASSERT_EQ(responder.presentations().size(), 1);
        EXPECT_EQ(responder.last().messageText, QStringLiteral("\"Web\" already exists. Do you want to replace it?"));
        EXPECT_TRUE(responder.last().informativeText.contains(QStringLiteral("Plug-Ins")));
        EXPECT_EQ(contentsOf(destination + QStringLiteral("/Info.json")), c.kept);
        // Replace moves the source away, while Cancel leaves it where the user had it.
        EXPECT_EQ(QFileInfo::exists(source), !c.installed);
        QDir(source).removeRecursively();
    }
}

TEST_F(TLPluginInstallTest, AFailedMoveIsPresented) {
    // This folder was never made, so the move has nothing to take.
    EXPECT_EQ(install(downloads->filePath(QStringLiteral("Missing.tlxsl"))), false);
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(TLPluginInstallTest, ANameThatLeavesTheFolderIsRefused) {
    // The last component of the first URL is "..", which would name the parent of the plug-ins
    // folder; the second URL is not a local file.
    for (const QString& url : {QStringLiteral("file:///tmp/.."), QStringLiteral("https://example.org/x.tlxsl")}) {
        SCOPED_TRACE(url.toStdString());
        responder.clear();
        std::optional<bool> installed;
        // Called directly because install() turns a path into a file URL. Without settle(), the
        // refusal has to reach the completion before the call returns.
        controller->copyXSLPluginToPluginsDirectory(QUrl(url), [&](bool done) { installed = done; });
        EXPECT_EQ(installed, false);
        EXPECT_EQ(responder.presentations().size(), 1);
    }
    EXPECT_TRUE(QDir(TLDocumentController::pluginsFolderPath()).isEmpty());
}

} // namespace

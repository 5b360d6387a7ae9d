/*
 * Exercises a registry that maps scene names to builder callbacks. registerScene stores a builder
 * that returns std::any, and loadSceneAs runs it with a context and unwraps the result to the type
 * the caller names. A failure comes back as a null result, with the reason in the Error passed by
 * pointer. The fixture gives each test a registry of its own, so names registered in one test are
 * not seen by the other.
 */
#include "Platform/Kit/SceneRegistry.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kit::test {
namespace {

struct DocumentOwner {
    QWidget* outlineView = nullptr;
};

struct WindowControllerStandIn {
    QString identifier;
};

class SceneRegistryTest : public ::testing::Test {
protected:
    SceneRegistry registry;
};

TEST_F(SceneRegistryTest, BuildsANibForItsOwnerAndAStoryboardSceneByName) {
    // std::any remembers the exact type put into it, here QWidget*, which is why the load below
    // asks for QWidget*.
    registry.registerScene(QStringLiteral("TLDocument"), [](const SceneContext& context) -> std::any {
        auto* root = new QWidget();
        context.ownerAs<DocumentOwner>()->outlineView = new QWidget(root); // the outlet
        return root;
    });
    const QString scene =
        SceneRegistry::storyboardSceneName(QStringLiteral("Main"), QStringLiteral("Document Window Controller"));
    EXPECT_EQ(scene, QStringLiteral("Main/Document Window Controller"));
    registry.registerScene(scene, [](const SceneContext&) -> std::any {
        return std::make_shared<WindowControllerStandIn>(WindowControllerStandIn{QStringLiteral("made")});
    });

    DocumentOwner owner;
    Error error;
    // The builder returns a widget without a parent, so the unique_ptr owns it and deletes the
    // child that outlineView points to along with it.
    std::unique_ptr<QWidget> root(registry.loadSceneAs<QWidget*>(QStringLiteral("TLDocument"), {&owner, {}}, &error));
    ASSERT_TRUE(root);
    EXPECT_EQ(owner.outlineView->parentWidget(), root.get());
    auto controller = registry.loadSceneAs<std::shared_ptr<WindowControllerStandIn>>(scene);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->identifier, QStringLiteral("made"));
    // The first controller is still alive here, so a differing pointer cannot be mere reuse of its
    // address.
    EXPECT_NE(controller, registry.loadSceneAs<std::shared_ptr<WindowControllerStandIn>>(scene)) << "fresh each time";
}

TEST_F(SceneRegistryTest, UnknownNameWrongTypeAndFailedBuildGiveErrors) {
    // An empty std::any plays a builder that made nothing; the next one makes an int where a
    // widget is asked for.
    registry.registerScene(QStringLiteral("Empty"), [](const SceneContext&) { return std::any(); });
    registry.registerScene(QStringLiteral("Number"), [](const SceneContext&) { return std::any(7); });
    const struct {
        QString name;
        int code;
    } cases[] = {
        {"Missing", SceneErrorCode::UnknownScene},
        {"Empty", SceneErrorCode::BuildFailed},
        {"Number", SceneErrorCode::WrongType},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_EQ(registry.loadSceneAs<QWidget*>(c.name, {}, &error), nullptr);
        EXPECT_TRUE(error.is(SceneErrorDomain, c.code)) << c.name.toStdString();
        EXPECT_TRUE(error.localizedDescription().contains(c.name));
    }
    // Asking for "Missing" above must not have added it to the names.
    EXPECT_EQ(registry.sceneNames(), (QStringList{"Empty", "Number"}));
}

} // namespace
} // namespace kit::test

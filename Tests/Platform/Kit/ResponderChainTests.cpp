/*
 * Checks how an action finds its receiver when no target is named: the search starts at the
 * focused view and moves outwards through container, window, controller, document and application
 * to the application's delegate. The fixture builds that whole chain and makes its window key, and
 * tests then add handlers or splice extra responders into it. Sending an action, enabling menu and
 * toolbar items and triggering an open menu all rest on the same search. The application object is
 * shared, so what is registered on it outlives a single test.
 */
#include "KitFixture.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using test::KitTest;
using test::RecordingResponder;
using test::ResponderWidget;

// A key document window: a focused view inside a container view, the window, its controller and its document.
class ChainTest : public KitTest {
protected:
    // The order matters: the view must be inside the window before it can become first responder
    // there, and the window must be key for the application to start its search in it.
    void SetUp() override {
        KitTest::SetUp();
        controller = new WindowController(new Window);
        window = controller->window();
        container = new ResponderWidget(QStringLiteral("container"));
        view = new ResponderWidget(QStringLiteral("view"), container);
        window->setContentView(container);
        controller->setDocument(&document);
        Application::shared().setDelegate(&delegate);
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(window->makeFirstResponder(view));
    }
    void TearDown() override {
        // Runs while the document and delegate members still exist, so the controller never
        // outlives the document it was given.
        delete controller;
        KitTest::TearDown();
    }
    // Looks up an action with no explicit target, which is the case that walks the chain.
    Responder* target(const QString& action) { return Application::shared().targetForAction(action); }

    // Is both delegate and responder, so the application can pass actions on to it as the last
    // stop of the chain.
    struct Delegate : ApplicationDelegate, RecordingResponder {
        Delegate()
            : RecordingResponder(QStringLiteral("app delegate")) {}
    };
    WindowController* controller = nullptr;
    Window* window = nullptr;
    ResponderWidget* container = nullptr;
    ResponderWidget* view = nullptr;
    RecordingResponder document{QStringLiteral("document")};
    Delegate delegate;
};

TEST_F(ChainTest, TheChainRunsFromTheFirstResponderToTheApplicationsDelegate) {
    QStringList names;
    // Walks the chain as the application reports it, so the expected list fixes the order as well
    // as the members.
    for (Responder* r : Application::shared().responderChain())
        names.append(r->responderName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("view"), QStringLiteral("container"), window->responderName(),
                                  controller->responderName(), QStringLiteral("document"),
                                  Application::shared().responderName(), QStringLiteral("app delegate")}));
}

TEST_F(ChainTest, TheInnermostHandlerIsTheTarget) {
    // Each level handles "act:" from the given level outwards; the innermost one must win.
    struct Level {
        const char* name;
        // Registers the named action at this level; expected gives the responder that should then
        // be found.
        std::function<void(const QString&)> handle;
        std::function<Responder*()> expected;
    };
    RecordingResponder* doc = &document;
    Delegate* appDelegate = &delegate;
    const std::vector<Level> levels = {
        {"first responder", [&](const QString& a) { view->handle(a); }, [&] { return view; }},
        {"window", [&](const QString& a) { window->Responder::addAction(a, [](QObject*) {}); },
         [&] { return static_cast<Responder*>(window); }},
        {"document", [&](const QString& a) { doc->handle(a); }, [&] { return doc; }},
        {"application", [&](const QString& a) { Application::shared().addAction(a, [](QObject*) {}); },
         [&] { return static_cast<Responder*>(&Application::shared()); }},
        {"app delegate", [&](const QString& a) { appDelegate->handle(a); }, [&] { return appDelegate; }},
    };
    for (size_t innermost = 0; innermost < levels.size(); ++innermost) {
        // Each round has its own action name, because handlers from earlier rounds stay
        // registered. In round 2, "act2:" is added to the document, the application and the
        // delegate, and the document must win.
        const QString action = QStringLiteral("act%1:").arg(innermost);
        for (size_t level = innermost; level < levels.size(); ++level)
            levels[level].handle(action);
        EXPECT_EQ(target(action), levels[innermost].expected()) << levels[innermost].name;
    }
    // The application lives on after this test, and handlers left on it would answer in later
    // ones.
    for (size_t i = 0; i < levels.size(); ++i)
        Application::shared().removeAction(QStringLiteral("act%1:").arg(i));
}

TEST_F(ChainTest, OnlyTheDocumentHandlingAnActionMakesItTheTarget) {
    document.handle(QStringLiteral("saveDocument:"));
    QStringList sent;
    Application::shared().setActionSentHandler([&](const QString& action) { sent.append(action); });
    EXPECT_EQ(target(QStringLiteral("saveDocument:")), &document);
    EXPECT_TRUE(Application::shared().sendAction(QStringLiteral("saveDocument:")));
    // An action without a handler returns false and is not reported to the hook, so sent stays at
    // one entry.
    EXPECT_FALSE(Application::shared().sendAction(QStringLiteral("nobodyHandles:")));
    EXPECT_EQ(document.performed, QStringList{QStringLiteral("saveDocument:")});
    EXPECT_EQ(sent, QStringList{QStringLiteral("saveDocument:")}) << "the hook runs after each sent action only";
}

TEST_F(ChainTest, AKeyPanelHandlingNothingLeavesTheMainWindowsChain) {
    class Panel : public Window {
    public:
        // Lets the panel become key while the document window stays main, which gives two separate
        // windows to search.
        bool canBecomeMainWindow() const override { return false; }
    };
    view->handle(QStringLiteral("focus:"));
    Panel panel;
    panel.makeKeyAndOrderFront();
    ASSERT_EQ(Application::shared().keyWindow(), &panel);
    ASSERT_EQ(Application::shared().mainWindow(), window);
    // Nothing in the panel's chain handles the action, so the search goes on in the main window
    // and reaches its focused view.
    EXPECT_EQ(target(QStringLiteral("focus:")), view);
}

TEST_F(ChainTest, AnExplicitTargetLackingTheActionGivesNone) {
    RecordingResponder explicitTarget(QStringLiteral("explicit"));
    // The focused view could handle the action, so a null result proves that a named target is not
    // replaced by a chain search.
    view->handle(QStringLiteral("focus:"));
    EXPECT_EQ(Application::shared().targetForAction(QStringLiteral("focus:"), &explicitTarget), nullptr);
    // The counter belongs to the shared application, so only the difference is meaningful: a
    // failed send must not beep.
    const int beeps = Application::shared().beepCount();
    EXPECT_FALSE(Application::shared().sendAction(QStringLiteral("focus:"), &explicitTarget));
    EXPECT_FALSE(Application::shared().sendAction(QStringLiteral("nobodyHandles:")));
    EXPECT_EQ(Application::shared().beepCount(), beeps);
}

TEST_F(ChainTest, MenuItemsAreEnabledAndTitledByTheirTargetsValidation) {
    class Titling : public RecordingResponder {
    public:
        Titling()
            : RecordingResponder(QStringLiteral("titling"), {QStringLiteral("toggleRuler:")}) {}
        bool validateMenuItem(MenuItem& item) override {
            // Validation may change the item as well as answer for it, which is how a toggling
            // item gets its current title.
            item.setTitle(shown ? QStringLiteral("Hide Ruler") : QStringLiteral("Show Ruler"));
            return true;
        }
        bool shown = false;
    };
    Titling titling;
    titling.setNextResponder(view);
    Window& key = *window;
    // The titling responder is patched in front of the view as the first responder's next.
    auto* field = new ResponderWidget(QStringLiteral("field"), container);
    // Replaces the link to the container, so the search runs from field to titling to view and on
    // outwards.
    field->setNextResponder(&titling);
    ASSERT_TRUE(key.makeFirstResponder(field));

    Menu menu;
    MenuItem* ruler = menu.addItem(QStringLiteral("Ruler"), QStringLiteral("toggleRuler:"));
    MenuItem* orphan = menu.addItem(QStringLiteral("Orphan"), QStringLiteral("nobodyHandles:"));
    document.handle(QStringLiteral("refused:"));
    // The document still handles the action but refuses it in validation. This keeps the disabled
    // item apart from the orphan, which has no handler at all.
    document.enables = false;
    MenuItem* refused = menu.addItem(QStringLiteral("Refused"), QStringLiteral("refused:"));
    menu.update(Qt::NoModifier);
    EXPECT_TRUE(ruler->isEnabled());
    EXPECT_EQ(ruler->title(), QStringLiteral("Show Ruler"));
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_FALSE(refused->isEnabled());

    titling.shown = true;
    // Titles are worked out on each update, so the changed flag shows only after this call.
    menu.update(Qt::NoModifier);
    EXPECT_EQ(ruler->title(), QStringLiteral("Hide Ruler"));
}

TEST_F(ChainTest, ValidationAsksOnlyTheTargetAndPrefersTheDerivedValidator) {
    QStringList log;
    RecordingResponder sharer(QStringLiteral("sharer"), {QStringLiteral("share:")}, &log);
    class Controller : public RecordingResponder {
    public:
        using RecordingResponder::RecordingResponder;
        // Says yes, while the validator added below says no, so the result reveals which of the
        // two was asked.
        bool validateToolbarItem(ToolbarItem&) override { return true; }
    };
    Controller shareController(QStringLiteral("controller"), {QStringLiteral("share:")}, &log);
    // The name comes from the action and the kind of item: "share:" on a toolbar item gives
    // "validateShareToolbarItem:".
    shareController.addValidator(QStringLiteral("validateShareToolbarItem:"), [](UserInterfaceItem&) { return false; });
    ToolbarItem share(QStringLiteral("share"));
    share.setAction(QStringLiteral("share:"));
    share.setTarget(&shareController);
    share.validate();
    EXPECT_FALSE(share.isEnabled()) << "the derived validator answers before validateToolbarItem";

    // Nil-targeted: only the first handler along the chain is asked.
    view->setNextResponder(&sharer);
    // Puts sharer between view and container. The container handles the action too, but sharer
    // comes first and must decide.
    sharer.setNextResponder(container);
    container->handle(QStringLiteral("share:"));
    // Without a target the item searches the chain, which shareController is not part of, so its
    // refusal no longer counts.
    share.setTarget(nullptr);
    share.validate();
    EXPECT_TRUE(share.isEnabled());
    EXPECT_EQ(log, QStringList{QStringLiteral("sharer validates share:")});
}

TEST_F(ChainTest, RemovingAResponderWhileAMenuIsOpenIsSafe) {
    auto* doomed = new RecordingResponder(QStringLiteral("doomed"), {QStringLiteral("paste:")});
    doomed->setNextResponder(view);
    auto* field = new ResponderWidget(QStringLiteral("field"), container);
    // The search now runs from field to doomed to view, so doomed hides the document's own
    // "paste:" handler.
    field->setNextResponder(doomed);
    ASSERT_TRUE(window->makeFirstResponder(field));
    document.handle(QStringLiteral("paste:"));

    Menu menu;
    MenuItem* paste = menu.addItem(QStringLiteral("Paste"), QStringLiteral("paste:"));
    MenuItem* targeted = menu.addItem(QStringLiteral("Targeted"), QStringLiteral("paste:"));
    // Of two items with the same action, this one names its target and the other searches. They
    // must behave differently once doomed is gone.
    targeted->setTarget(doomed);
    // Returns with the menu still open, which lets the test delete responders underneath it.
    menu.popUpContextMenu(QPoint(10, 10));
    ASSERT_TRUE(menu.isOpen());
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_EQ(Application::shared().targetForAction(QStringLiteral("paste:")), doomed);

    // Goes before field, whose next responder was doomed, so for a moment a live view is linked to
    // a deleted responder.
    delete doomed; // while the menu is open
    delete field;
    EXPECT_EQ(targeted->target(), nullptr);
    // The document could take this action, but an item that had a target must not fall back to the
    // chain when that target dies.
    targeted->trigger();
    EXPECT_TRUE(document.performed.isEmpty()) << "an item whose target is gone sends nothing";
    // Field and doomed have both left the chain, so a new search gets as far as the document.
    paste->trigger();
    EXPECT_EQ(document.performed, QStringList{QStringLiteral("paste:")}) << "the chain is walked afresh";
    menu.hide();
    EXPECT_FALSE(menu.isOpen());
}

} // namespace
} // namespace kit

/*
 * Checks the parts the responder chain is built from: the names of derived validators, the table
 * of actions on a responder, references that notice deletion, and the links between views,
 * controllers and windows. The first three need only plain objects, while the view tests build
 * small widget trees in a window. There the next responder follows the widget's parent, and a view
 * may override the link to put its controller in between. The last test shows that a focus change
 * needs the consent of both the old and the new view.
 */
#include "KitFixture.h"

#include "Platform/Kit/Responder.h"
#include "Platform/Kit/ViewController.h"
#include "Platform/Kit/Window.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using test::KitTest;
using test::RecordingResponder;
using test::ResponderWidget;

// The name is built by dropping the colon, raising the first letter, putting "validate" in front
// and adding the kind of item and a colon. A leading underscore stays in front of the whole name,
// so "_dummy..." becomes "_validateDummy...".
TEST(DerivedValidatorName, FollowsTheActionsSpelling) {
    struct Case {
        const char* action;
        UserInterfaceItem::Kind kind;
        const char* expected;
    };
    const Case cases[] = {
        {"share:", UserInterfaceItem::Kind::ToolbarItem, "validateShareToolbarItem:"},
        {"focus:", UserInterfaceItem::Kind::MenuItem, "validateFocusMenuItem:"},
        {"_dummyActionForActionMenu:", UserInterfaceItem::Kind::ToolbarItem,
         "_validateDummyActionForActionMenuToolbarItem:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Responder::derivedValidatorName(QString::fromLatin1(c.action), c.kind),
                  QString::fromLatin1(c.expected))
            << c.action;
}

TEST(ResponderActions, ASubclassHandlesItsBasesActions) {
    class Base : public Responder {
    public:
        Base() {
            // The base constructor runs first and registers on the same object, so the subclass
            // adds to these actions instead of replacing them.
            addAction(QStringLiteral("focus:"), [this](QObject*) { ++focused; });
        }
        int focused = 0;
    };
    class Derived : public Base {
    public:
        Derived() {
            addAction(QStringLiteral("unfocus:"), [](QObject*) {});
        }
    };
    Derived derived;
    EXPECT_TRUE(derived.respondsToAction(QStringLiteral("focus:")));
    EXPECT_TRUE(derived.respondsToAction(QStringLiteral("unfocus:")));
    EXPECT_FALSE(derived.respondsToAction(QStringLiteral("focus"))); // the colon is part of the name
    EXPECT_TRUE(derived.tryToPerform(QStringLiteral("focus:"), nullptr));
    EXPECT_EQ(derived.focused, 1);
    // An action with no handler gives false, so the caller can tell that nothing ran.
    EXPECT_FALSE(derived.tryToPerform(QStringLiteral("other:"), nullptr));
}

TEST(ResponderRef, TurnsNullWhenTheResponderGoes) {
    auto responder = std::make_unique<RecordingResponder>(QStringLiteral("r"));
    // Doesn't own the responder: the reset below really destroys it, and the reference must then
    // read as null.
    ResponderRef ref(responder.get());
    EXPECT_EQ(ref.get(), responder.get());
    responder.reset();
    EXPECT_EQ(ref.get(), nullptr);
}

class ViewChainTest : public KitTest {};

TEST_F(ViewChainTest, ViewsChainToTheirSuperviewsAndTheWindow) {
    Window window;
    auto* outer = new ResponderWidget(QStringLiteral("outer"));
    window.setContentView(outer);
    auto* plain = new QWidget(outer); // no responder of its own: skipped
    auto* inner = new ResponderWidget(QStringLiteral("inner"), plain);
    // The direct parent is a plain QWidget, so the link skips it and goes to the nearest ancestor
    // that is a responder.
    EXPECT_EQ(inner->nextResponder(), outer);
    EXPECT_EQ(outer->nextResponder(), &window);
    EXPECT_EQ(Responder::nearestResponder(plain), outer);
}

TEST_F(ViewChainTest, AViewForwardingToItsControllerKeepsItInBetweenAfterReparenting) {
    // The patching the Parts do: the view's next responder is its controller, the controller's the superview.
    class PatchedView : public ResponderWidget {
    public:
        PatchedView(ViewController* controller)
            : ResponderWidget(QStringLiteral("patched"))
            , m_controller(controller) {}
        // Any new link is handed to the controller, and the view itself keeps pointing at the
        // controller. When next is already the controller it passes straight through, since
        // handing it over would link the controller to itself.
        void setNextResponder(Responder* next) override {
            if (m_controller && next != m_controller) {
                m_controller->setNextResponder(next);
                next = m_controller;
            }
            Responder::setNextResponder(next);
        }

    private:
        ViewController* m_controller;
    };
    // Declared before the window, so it is destroyed after the views that hold a plain pointer to
    // it.
    ViewController controller;
    Window window;
    auto* first = new ResponderWidget(QStringLiteral("first"));
    auto* second = new ResponderWidget(QStringLiteral("second"));
    auto* container = new QWidget;
    first->setParent(container);
    second->setParent(container);
    window.setContentView(container);
    auto* view = new PatchedView(&controller);
    // The parent is set after construction because a virtual call from the base constructor would
    // not reach the override. Setting it passes first to the controller, giving view, controller,
    // first.
    view->setParent(first);
    EXPECT_EQ(view->nextResponder(), &controller);
    EXPECT_EQ(controller.nextResponder(), first);

    view->setParent(second);
    EXPECT_EQ(view->nextResponder(), &controller);
    // Only the far end of the link moves to the new parent; the controller stays in its place.
    EXPECT_EQ(controller.nextResponder(), second);
}

TEST_F(ViewChainTest, AFirstResponderRefusingToResignKeepsTheFocus) {
    class Stubborn : public ResponderWidget {
    public:
        using ResponderWidget::ResponderWidget;
        bool resignFirstResponder() override { return false; }
    };
    class Shy : public ResponderWidget {
    public:
        using ResponderWidget::ResponderWidget;
        bool acceptsFirstResponder() const override { return false; }
    };
    Window window;
    auto* container = new QWidget;
    auto* stubborn = new Stubborn(QStringLiteral("stubborn"), container);
    auto* other = new ResponderWidget(QStringLiteral("other"), container);
    auto* shy = new Shy(QStringLiteral("shy"), container);
    window.setContentView(container);

    EXPECT_TRUE(window.makeFirstResponder(other));
    EXPECT_EQ(window.firstResponder(), other);
    // The current view would let go of the focus, so this failure comes from shy alone, and the
    // focus must stay where it was.
    EXPECT_FALSE(window.makeFirstResponder(shy));
    EXPECT_EQ(window.firstResponder(), other);
    // Comes last because this view won't give up the focus once it has it, so no later change
    // could succeed.
    EXPECT_TRUE(window.makeFirstResponder(stubborn));
    EXPECT_FALSE(window.makeFirstResponder(other));
    EXPECT_EQ(window.firstResponder(), stubborn);
}

} // namespace
} // namespace kit

/*
 * Gives the scripting engine a small object tree to work on, described by a JSON dictionary and
 * tied to plain C++ structs by bindings. install loads both once per process, then points g_app at
 * the caller's App. The element accessors reach the top-level boxes through g_app, so an App has
 * to be installed while commands run. New and duplicated boxes arrive as placeholders, which
 * realize turns into a Box just before insertion. The specifier shorthands touch neither g_app nor
 * a box.
 */
#include "Tests/Platform/Scripting/ScriptingFixture.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <gtest/gtest.h>

namespace fixture {

namespace {

// The strings here are tied to bind: an implementation must match a ScriptClassBinding name, and a
// key the name of a bound property or element. Callers use the term "times" while the handler
// reads the key "Times". Class and property codes have four characters, hence the two spaces in
// "ID  ", and the command code has eight.
constexpr const char* kDictionary = R"json({
  "classes": [
    {"name": "fixture app", "code": "Fapp", "implementation": "FixtureApp", "inherits": "item",
     "properties": [{"name": "title", "code": "Ftit", "key": "title", "type": "text"}],
     "elements": [{"type": "box", "key": "boxes"}]},
    {"name": "box", "plural": "boxes", "code": "Fbox", "implementation": "FixtureBox", "inherits": "item",
     "properties": [{"name": "name", "code": "pnam", "key": "name", "type": "text"},
                    {"name": "id", "code": "ID  ", "key": "uniqueID", "type": "integer", "access": "r"},
                    {"name": "size", "code": "Fsiz", "key": "size", "type": "integer"},
                    {"name": "tint", "code": "Ftnt", "key": "tint", "type": "color"},
                    {"name": "shape", "code": "Fshp", "key": "shape", "type": "fixture shape"}],
     "elements": [{"type": "box", "key": "innerBoxes"}],
     "respondsTo": [{"command": "shake"}]}
  ],
  "commands": [
    {"name": "shake", "code": "FixtShak", "direct": {"type": "specifier", "optional": false},
     "arguments": [{"name": "times", "code": "Ftim", "key": "Times", "type": "integer"}], "result": "integer"}
  ],
  "enumerations": [
    {"name": "fixture shape", "code": "Fshs",
     "enumerators": [{"name": "round", "code": "Frnd"}, {"name": "square", "code": "Fsqr"}]}
  ]
})json";

App* g_app = nullptr;

// The copy a duplicate command inserts.
class BoxCopy : public kit::ScriptPlaceholder {
public:
    // Holding the original keeps it alive until insertion; its fields are read only then, in
    // realize.
    explicit BoxCopy(std::shared_ptr<Box> original)
        : kit::ScriptPlaceholder(kit::ScriptClassDescription::forType<Box>())
        , original(std::move(original)) {}
    std::shared_ptr<Box> original;
};

std::vector<std::shared_ptr<Box>>& siblingsOf(App& app, const std::shared_ptr<Box>& parent) {
    return parent ? parent->inner : app.boxes;
}

// Turns what make or duplicate inserts into a real box.
std::shared_ptr<Box> realize(const kit::ScriptObject& value, const std::shared_ptr<Box>& parent) {
    if (auto box = value.shared<Box>())
        return box;
    const auto& placeholder = value.placeholder();
    if (!placeholder)
        throw kit::Exception::invalidArgument(QStringLiteral("Not a box."));
    auto made = std::make_shared<Box>();
    // A copy gets its own ID too, since the ID is not among the fields taken over below; neither
    // are the inner boxes.
    made->uniqueID = g_app->nextID++;
    made->parent = parent;
    if (auto* copy = dynamic_cast<BoxCopy*>(placeholder.get())) {
        made->name = copy->original->name;
        made->size = copy->original->size;
        made->tint = copy->original->tint;
        made->shape = copy->original->shape;
    }
    const kit::ScriptObject object = kit::ScriptObject::of(made);
    // Applied after the copied fields, so given properties win over the original's: a copy of c
    // renamed "c copy" keeps size 3. It also comes before insertion, so a property that throws
    // here leaves the list as it was.
    kit::setScriptingProperties(object, placeholder->scriptingProperties());
    placeholder->setTarget(object);
    return made;
}

// owner turns the container pointer into the parent box, or null for the application. Each lambda
// keeps its own copy, because the accessors outlive this call.
kit::ScriptElementAccessors boxAccessors(std::function<std::shared_ptr<Box>(void*)> owner) {
    return {
        .valuesFor =
            [owner](void* container) {
                QList<kit::ScriptObject> objects;
                for (const auto& box : siblingsOf(*g_app, owner(container)))
                    objects.append(kit::ScriptObject::of(box));
                return objects;
            },
        .insertIn =
            [owner](void* container, const kit::ScriptObject& value, int index) {
                auto& list = siblingsOf(*g_app, owner(container));
                auto box = realize(value, owner(container));
                // A negative index appends. Others are clamped to the size: with three boxes,
                // index 3 and index 7 both insert at the end.
                list.insert(index < 0 ? list.end() : list.begin() + std::clamp<int>(index, 0, int(list.size())), box);
            },
        .removeFromAtIndex =
            [owner](void* container, int index) {
                auto& list = siblingsOf(*g_app, owner(container));
                list.erase(list.begin() + index);
            },
    };
}

void bind() {
    kit::ScriptClassBinding<App>(QStringLiteral("FixtureApp"))
        .property(QStringLiteral("title"), [](App& app) { return app.title; },
                  [](App& app, const kit::ScriptValue& value) { app.title = value.toText(); })
        .elements(QStringLiteral("boxes"), boxAccessors([](void*) { return std::shared_ptr<Box>(); }));
    // uniqueID has no setter, matching its read-only access in the dictionary. An invalid tint
    // reads as a missing value. The innerBoxes accessors call shared_from_this, so a Box must be
    // owned by a shared_ptr, as add and realize both ensure.
    kit::ScriptClassBinding<Box>(QStringLiteral("FixtureBox"))
        .property(QStringLiteral("name"), [](Box& box) { return box.name; },
                  [](Box& box, const kit::ScriptValue& value) { box.name = value.toText(); })
        .property(QStringLiteral("uniqueID"), [](Box& box) { return box.uniqueID; })
        .property(QStringLiteral("size"), [](Box& box) { return box.size; },
                  [](Box& box, const kit::ScriptValue& value) { box.size = int(value.toInteger()); })
        .property(QStringLiteral("tint"), [](Box& box) { return box.tint.isValid() ? kit::ScriptValue(box.tint) : kit::ScriptValue(); },
                  [](Box& box, const kit::ScriptValue& value) { box.tint = value.toColor(); })
        .property(QStringLiteral("shape"), [](Box& box) { return kit::ScriptValue::code(box.shape); },
                  [](Box& box, const kit::ScriptValue& value) { box.shape = value.toCode(); })
        .elements(QStringLiteral("innerBoxes"),
                  boxAccessors([](void* box) { return static_cast<Box*>(box)->shared_from_this(); }))
        .copy([](Box& box) { return kit::ScriptObject(std::make_shared<BoxCopy>(box.shared_from_this())); })
        .objectSpecifier([](Box& box) {
            // A top-level box has no parent, which gives a null container and the key boxes. For a
            // box inside b, the result is its ID in innerBoxes, within the specifier for b.
            auto parent = box.parent.lock();
            kit::ScriptObjectSpecifier::Ptr container = parent ? kit::objectSpecifier(kit::ScriptObject::of(parent)) : nullptr;
            return kit::ScriptObjectSpecifier::uniqueID(nullptr, container,
                                                        parent ? QStringLiteral("innerBoxes") : QStringLiteral("boxes"),
                                                        kit::ScriptValue(box.uniqueID));
        })
        .handler(QStringLiteral("handleShakeScriptCommand"), [](Box& box, kit::ScriptCommand& command) {
            const qint64 times = command.argument(QStringLiteral("Times")).toInteger();
            if (times == 13)
                throw kit::Exception::invalidArgument(QStringLiteral("Thirteen shakes are unlucky."));
            // The user info carries its own error number and message; the tests expect both in the
            // reply in place of the reason given here.
            if (times == 4001)
                throw kit::Exception(kit::InvalidArgumentException, QStringLiteral("a reason"),
                                     {{kit::AppleScriptErrorNumberKey, 4001},
                                      {kit::AppleScriptErrorMessageKey, QStringLiteral("Can't shake %1").arg(box.name)}});
            if (times == -1)
                throw 42; // not an exception of ours
            if (times == 0) {
                // Answers on a later turn.
                command.suspendExecution();
                // The lambda keeps a raw pointer, so the command has to live until it resumes. The
                // size is copied, so the box need not. The empty value returned meanwhile is not
                // the answer; that is the one passed on resuming.
                kit::ScriptCommand* suspended = &command;
                const int size = box.size;
                kit::RunLoop::runOnMainAsync([suspended, size] { suspended->resumeExecutionWithResult(kit::ScriptValue(size)); });
                return kit::ScriptValue();
            }
            return kit::ScriptValue(times * box.size);
        });
}

} // namespace

std::shared_ptr<Box> App::add(const QString& name, int size, const std::shared_ptr<Box>& under) {
    auto box = std::make_shared<Box>();
    box->name = name;
    box->size = size;
    box->uniqueID = nextID++;
    box->parent = under;
    (under ? under->inner : boxes).push_back(box);
    return box;
}

void install(App* app) {
    static bool loaded = false;
    if (!loaded) {
        kit::Error error;
        // ASSERT_TRUE returns from install on failure, so loaded stays false, g_app keeps its old
        // value and the next call tries again.
        ASSERT_TRUE(kit::ScriptSuiteRegistry::shared().loadDictionary(kDictionary, &error))
            << error.localizedDescription().toStdString();
        bind();
        loaded = true;
    }
    g_app = app;
    // The shared_ptr is built around an empty owner, so it points at the App without owning it;
    // the caller must install null before the App goes away. g_app is read on each call, so a
    // later install takes effect.
    kit::ScriptSuiteRegistry::shared().setTopLevelObjectProvider([] {
        return g_app ? kit::ScriptObject::of(std::shared_ptr<App>(std::shared_ptr<void>(), g_app)) : kit::ScriptObject();
    });
}

kit::ScriptObjectSpecifier::Ptr box(int index, kit::ScriptObjectSpecifier::Ptr container) {
    // container is not moved, since the key argument also tests it and the order in which
    // arguments are evaluated is unspecified.
    return kit::ScriptObjectSpecifier::index(nullptr, container,
                                             container ? QStringLiteral("innerBoxes") : QStringLiteral("boxes"), index);
}

kit::ScriptObjectSpecifier::Ptr boxNamed(const QString& name, kit::ScriptObjectSpecifier::Ptr container) {
    return kit::ScriptObjectSpecifier::name(nullptr, container,
                                            container ? QStringLiteral("innerBoxes") : QStringLiteral("boxes"), name);
}

kit::ScriptObjectSpecifier::Ptr boxes(kit::ScriptObjectSpecifier::Ptr container) {
    return kit::ScriptObjectSpecifier::property(nullptr, container,
                                                container ? QStringLiteral("innerBoxes") : QStringLiteral("boxes"));
}

kit::ScriptObjectSpecifier::Ptr property(const QString& key, kit::ScriptObjectSpecifier::Ptr container) {
    return kit::ScriptObjectSpecifier::property(nullptr, std::move(container), key);
}

} // namespace fixture

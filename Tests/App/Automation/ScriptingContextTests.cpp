/*
 * Checks how outlines are opened to scripts: the shared configuration, the contexts made from it
 * and what a script then sees of native objects. A context gets its own copy of the configuration
 * and its own engine, with the outline it was made for as global object, or none for a null
 * outline. The tests run script text in that engine and convert values in both directions through
 * the context's runtime. Scripts hold natives only weakly, so the tests keep documents, selections
 * and items alive themselves. Closing a document or removing it from the controller changes what
 * later reads give.
 */
#include "App/Application/TLController.h"
#include "App/Automation/TLJavaScriptModule.h"
#include "App/Automation/TLScriptingContext.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLModel/TLActionSelection.h"
#include "Frameworks/TLModel/TLRuntimeConfiguration.h"
#include "Frameworks/VeskJS/VJSContext.h"
#include "Frameworks/VeskJS/VJSEngineClasses.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSMenuController.h"
#include "Platform/Kit/WindowController.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QJSEngine>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A class only a test registers.
class Probe {
public:
    virtual ~Probe() = default;
};

} // namespace

VJS_DECLARE_TYPE(Probe, "Probe", void)

namespace {

// Runs a script that is expected to succeed. The engine hands a thrown Error back as the result,
// so without the check here a failing script would look like an odd value in the caller's
// comparison. The result is returned even then.
QJSValue evaluate(VJSContext& context, const QString& script) {
    const QJSValue result = context.engine().evaluate(script);
    EXPECT_FALSE(result.isError()) << result.toString().toStdString();
    return result;
}

// The counterpart for scripts that must throw. It gives the error as text, such as "TypeError:
// Illegal constructor", so that callers can test the kind of error or the member it names.
QString thrownBy(VJSContext& context, const QString& script) {
    const QJSValue result = context.engine().evaluate(script);
    EXPECT_TRUE(result.isError()) << script.toStdString();
    return result.toString();
}

// The class name a script sees for a native, through the engine's own toString.
QString seenClass(VJSContext& context, const VeskJS::Proxy& native) {
    const QJSValue value = context.runtime().convertNativeToJSValue(native, context.engine());
    // Answered without the engine, whose toString would give "[object Null]"; the expectations
    // write null for a native that scripts do not get to see.
    if (value.isNull())
        return QStringLiteral("null");
    // The value stays behind as the global probe until a later call with a visible native replaces
    // it.
    context.engine().globalObject().setProperty(QStringLiteral("probe"), value);
    return evaluate(context, QStringLiteral("Object.prototype.toString.call(probe)")).toString();
}

// Adds nothing to the window fixture but a name of its own. The ScriptingConfigurationTest cases
// use no fixture, as they open no documents.
class ScriptingContextTest : public DocumentWindowTest {};

} // namespace

TEST(ScriptingConfigurationTest, HoldsTheModuleTheSixClassesAndTheIgnoredWindow) {
    const VeskJS::Runtime::Configuration& configuration = TLScriptingContext::runtimeConfiguration();
    ASSERT_EQ(configuration.modules().size(), 1);
    const VeskJS::Module& module = configuration.modules().front();
    EXPECT_EQ(module.name(), QStringLiteral("Tandrel"));
    EXPECT_EQ(module.bundleIdentifier(), QStringLiteral("com.veskgroup.Tandrel6"));
    EXPECT_EQ(module.stringsFilename(), QStringLiteral("Tandrel-Interfaces"));

    QStringList sets;
    // Flattens a member set to one string, its key followed by member=documentation key pairs, for
    // example "TLActionSelection:document=TLActionSelection.document". One comparison then covers
    // the sets, their members and the order of both.
    for (const VeskJS::ClassMembers& set : module.classMembers()) {
        QStringList members;
        for (const VeskJS::ClassMembers::Member& member : set.members()) {
            members.append(member.name + QLatin1Char('=') + member.documentation.key());
            EXPECT_FALSE(member.deprecated);
            EXPECT_FALSE(member.documentation.text().isEmpty()) << member.documentation.key().toStdString();
            EXPECT_EQ(member.documentation.bundleIdentifier(), QStringLiteral("com.veskgroup.Tandrel6"));
        }
        sets.append(set.documentation().key() + QLatin1Char(':') + members.join(QLatin1Char(',')));
    }
    EXPECT_EQ(sets, (QStringList{QStringLiteral("TLActionSelection:document=TLActionSelection.document"),
                                 QStringLiteral("TLDocument:outline=TLDocument.outline,editors=TLDocument.editors"),
                                 QStringLiteral("TLOutline:document=TLOutline.document")}));
    // The indexes follow the order just compared: set 1 is TLDocument and its member 1 is editors,
    // a list type whose elements are tree controllers.
    EXPECT_EQ(module.classMembers()[1].members()[1].type->element->name, QStringLiteral("TLItemTreeController"));

    QStringList classes;
    // Writes a registration as type=script name, with "-" where no name was given and " of " plus
    // the wrapped type for a proxy. "NSDocumentProxy=Document of Document" is thus a proxy that
    // scripts know as Document and that wraps the native Document.
    for (const auto& registration : configuration.classes())
        classes.append(registration.classType->name + QLatin1Char('=') + registration.name.value_or(QStringLiteral("-")) +
                       (registration.isProxy ? QStringLiteral(" of ") + registration.targetType->name : QString()));
    EXPECT_EQ(classes, (QStringList{QStringLiteral("Application=Application"), QStringLiteral("Email=-"),
                                    QStringLiteral("NSDocumentProxy=Document of Document"),
                                    QStringLiteral("OutlineDocument=OutlineDocument of TLDocument"),
                                    QStringLiteral("ToolbarItemProxy=- of ActionToolbarItem"),
                                    QStringLiteral("MenuItemProxy=- of ActionMenuItem")}));
    // The outline document is checked with the document's test, which it inherits.
    EXPECT_EQ(configuration.classes()[3].validityType, &VeskJS::getTypeInfo<kit::Document>());
    ASSERT_EQ(configuration.ignoredTypes().size(), 1);
    // Types are compared by the address of their type info, which relies on there being one such
    // object for a type.
    EXPECT_EQ(configuration.ignoredTypes().front(), &VeskJS::getTypeInfo<kit::Window>());
}

TEST(ScriptingConfigurationTest, EveryContextHasItsOwnCopyAndEngine) {
    TLOutline outline;
    // Has to be a copy and not a reference: Probe is added to this one alone, so the shared
    // configuration stays at 6 classes while the context made from the copy has 7.
    VeskJS::Runtime::Configuration changed = TLScriptingContext::runtimeConfiguration();
    changed.add<Probe>(QStringLiteral("Probe"));
    TLScriptingContext withProbe(changed, VeskJS::Proxy(&outline), QString());
    const std::unique_ptr<VJSContext> first = TLScriptingContext::make(&outline);
    const std::unique_ptr<VJSContext> second = TLScriptingContext::make(&outline);

    EXPECT_EQ(TLScriptingContext::runtimeConfiguration().classes().size(), 6);
    EXPECT_EQ(first->configuration().classes().size(), 6);
    EXPECT_EQ(withProbe.configuration().classes().size(), 7);
    EXPECT_EQ(evaluate(withProbe, QStringLiteral("typeof Probe")).toString(), QStringLiteral("function"));
    EXPECT_EQ(evaluate(*first, QStringLiteral("typeof Probe")).toString(), QStringLiteral("undefined"));

    // A top-level var becomes a property of the engine's global object, so finding it undefined in
    // the second context shows that the two share no globals.
    evaluate(*first, QStringLiteral("var kept = 1"));
    EXPECT_EQ(evaluate(*second, QStringLiteral("typeof kept")).toString(), QStringLiteral("undefined"));
    EXPECT_NE(&first->engine(), &second->engine());
    // The class is there for instanceof and the like, but a script cannot make an instance of it.
    EXPECT_EQ(thrownBy(*first, QStringLiteral("new OutlineDocument()")),
              QStringLiteral("TypeError: Illegal constructor"));
}

TEST(ScriptingConfigurationTest, ConcurrentFirstUseBuildsTheConfigurationOnce) {
    // A fresh process, so that this is the first use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process and answers through its exit code: 0 if both threads got
    // the same configuration and the same module, 1 otherwise. An earlier test in this process has
    // probably built the configuration already, which is why the race cannot be tried here.
    EXPECT_EXIT(
        {
            const VeskJS::Runtime::Configuration* seen[2] = {};
            const VeskJS::Module* modules[2] = {};
            std::thread one([&] {
                // Each thread writes only its own array slots, and these are read after both
                // joins, so the test itself adds no race to the one it looks at.
                seen[0] = &TLScriptingContext::runtimeConfiguration();
                modules[0] = &TandrelJavaScriptModule();
            });
            std::thread two([&] {
                seen[1] = &TLScriptingContext::runtimeConfiguration();
                modules[1] = &TandrelJavaScriptModule();
            });
            one.join();
            two.join();
            const bool once = seen[0] == seen[1] && modules[0] == modules[1] && seen[0]->classes().size() == 6 &&
                              &seen[0]->modules().front().classMembers() != nullptr;
            std::exit(once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ScriptingConfigurationTest, CheckerFactoryTurnsTheCheckOffOnlyForLocallyValidatedCalls) {
    const VeskJS::ValidationCall plain(QStringLiteral("move"));
    const VeskJS::ValidationCall local = VeskJS::ValidationCall::locallyValidated(QStringLiteral("move"));
    // call is what the factory is handed, and always tells whether the check is expected to be
    // off. Having no call at all counts as not locally validated, so the check stays on.
    const struct {
        const char* name;
        const VeskJS::ValidationCall* call;
        bool always;
    } cases[] = {{"no call", nullptr, false}, {"local validation", &local, true}, {"no local validation", &plain, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto checker = compatibleObjectsCheckerFactory(test.call);
        ASSERT_TRUE(checker);
        // The two casts must give opposite answers, so a checker that is neither kind, or both,
        // fails as well.
        EXPECT_EQ(dynamic_cast<VeskJS::AlwaysCompatibleObjectsChecker*>(checker.get()) != nullptr, test.always);
        EXPECT_EQ(dynamic_cast<CompatibleObjectsChecker*>(checker.get()) != nullptr, !test.always);
        EXPECT_EQ(TLHasLocalValidation(test.call), test.always);
    }

    // Handed back to a call, an object of another outline passes only a locally validated one; what the script puts
    // on the objects it passes changes nothing.
    TLOutline mine;
    // Foreign to the context below, whose global object is mine.
    TLOutline other;
    const std::unique_ptr<VJSContext> context = TLScriptingContext::make(&mine);
    VeskJS::Runtime& runtime = context->runtime();
    context->engine().globalObject().setProperty(
        QStringLiteral("foreign"), runtime.convertNativeToJSValue(VeskJS::Proxy(&other), context->engine()));
    const QJSValue marked = evaluate(*context, QStringLiteral("foreign.hasLocalValidation = true; foreign"));
    kit::Error error;
    // The same script value is converted twice and only the call differs: the plain one gives null
    // and an error in the runtime's domain, the locally validated one gives the other outline
    // itself.
    EXPECT_TRUE(runtime.convertJSValueToNative(marked, &plain, &error).isNull());
    EXPECT_EQ(error.domain(), VeskJS::RuntimeErrorDomain);
    EXPECT_EQ(runtime.convertJSValueToNative(marked, &local, nullptr).target<TLOutline>(), &other);
    // In a context made for an outline, this stands for that outline. It converts back to mine and
    // passes even the plain call, being the context's own.
    EXPECT_EQ(runtime.convertJSValueToNative(evaluate(*context, QStringLiteral("this")), &plain, nullptr)
                  .target<TLOutline>(),
              &mine);
    // An object a script made stands for no native.
    EXPECT_TRUE(runtime.convertJSValueToNative(evaluate(*context, QStringLiteral("Object.create(Object.getPrototypeOf("
                                                                                 "foreign))")),
                                               &local, nullptr)
                    .isNull());
}

TEST_F(ScriptingContextTest, ScriptsSeeEachNativeUnderItsClassName) {
    // No outline is needed, since the class a native is shown under comes from the configuration
    // and not from the global object.
    const std::unique_ptr<VJSContext> context = TLScriptingContext::make(nullptr);
    auto plain = std::make_shared<kit::Document>();
    auto outlineDocument = std::make_shared<TLDocument>();
    ASSERT_TRUE(outlineDocument->initWithType(TLUTI::tloutline()));
    auto email = std::make_shared<VeskJS::Email>();
    ActionToolbarItem toolbarItem(QStringLiteral("tidy"), QStringLiteral("Tidy"));
    ActionMenuItem menuItem(QStringLiteral("Tidy"), QStringLiteral("Tidy"));
    kit::Window window;
    // Pairs a native with the class a script must see. The third case passes the outline document
    // through a pointer to its base class and still expects OutlineDocument, so the choice has to
    // follow the object's real type. The window is of an ignored type and ends as null, just like
    // an empty proxy.
    const struct {
        const char* name;
        VeskJS::Proxy native;
        QString seen;
    } cases[] = {
        {"a plain document", VeskJS::Proxy(plain), QStringLiteral("[object Document]")},
        {"an outline document", VeskJS::Proxy(outlineDocument), QStringLiteral("[object OutlineDocument]")},
        {"an outline document handed as a document",
         VeskJS::Proxy(std::static_pointer_cast<kit::Document>(outlineDocument)),
         QStringLiteral("[object OutlineDocument]")},
        {"an email", VeskJS::Proxy(email), QStringLiteral("[object Email]")},
        {"a toolbar item", VeskJS::Proxy(&toolbarItem), QStringLiteral("[object ToolbarItemProxy]")},
        {"a menu item", VeskJS::Proxy(&menuItem), QStringLiteral("[object MenuItemProxy]")},
        {"a window", VeskJS::Proxy(&window), QStringLiteral("null")},
        {"nothing", VeskJS::Proxy(), QStringLiteral("null")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(seenClass(*context, test.native), test.seen);
    }
    // A null value alone does not tell an ignored native from an empty one, so the window is also
    // asked about directly.
    EXPECT_TRUE(context->runtime().isIgnored(VeskJS::Proxy(&window)));
    // probe still holds the menu item at this point, because seenClass returns early for the
    // window and the empty proxy, so the outline document has to be set again.
    context->engine().globalObject().setProperty(
        QStringLiteral("probe"), context->runtime().convertNativeToJSValue(VeskJS::Proxy(outlineDocument),
                                                                            context->engine()));
    EXPECT_TRUE(evaluate(*context, QStringLiteral("probe instanceof OutlineDocument && probe instanceof Document && "
                                                  "!(probe instanceof Application)"))
                    .toBool());
    // The engine's classes have no members of their own.
    EXPECT_EQ(evaluate(*context, QStringLiteral("Object.keys(Object.getPrototypeOf(Object.getPrototypeOf(probe)))"
                                                ".length"))
                  .toInt(),
              0);
}

TEST_F(ScriptingContextTest, OnlyAContextForAnOutlineHasItsMembers) {
    auto document = makeDocument({QStringLiteral("a")});
    const std::unique_ptr<VJSContext> none = TLScriptingContext::make(nullptr);
    EXPECT_FALSE(none->hasGlobalObject());
    // typeof gives "undefined" for a name that does not exist, where reading the name would throw
    // and fail inside evaluate.
    EXPECT_EQ(evaluate(*none, QStringLiteral("typeof document")).toString(), QStringLiteral("undefined"));

    const std::unique_ptr<VJSContext> context = TLScriptingContext::make(document->outline());
    ASSERT_TRUE(context->hasGlobalObject());
    // Reading document twice must give the identical script object, not two wrappers around one
    // native. The comparison of document.outline with this rests on the same rule.
    EXPECT_TRUE(evaluate(*context, QStringLiteral("'document' in this && document instanceof OutlineDocument && "
                                                  "document.outline === this && document === document"))
                    .toBool());
    EXPECT_EQ(evaluate(*context, QStringLiteral("document.editors.length")).toInt(), 1);
    // A script's result holding script objects becomes plain data for another program, although the document's
    // outline is the global object again: the members are the prototypes', not the objects' own.
    EXPECT_EQ(evaluate(*context, QStringLiteral("document")).toVariant(), QVariant(QVariantMap()));
    EXPECT_EQ(evaluate(*context, QStringLiteral("this")).toVariant().toMap().value(QStringLiteral("document")),
              QVariant(QVariantMap()));

    // Read-only: an assignment changes nothing (and throws in strict code).
    evaluate(*context, QStringLiteral("document = 1; document.outline = 2"));
    EXPECT_TRUE(evaluate(*context, QStringLiteral("document instanceof OutlineDocument && document.outline === this"))
                    .toBool());
    EXPECT_TRUE(thrownBy(*context, QStringLiteral("'use strict'; document.outline = 2")).startsWith(
        QStringLiteral("TypeError")));

    // The automation menu's documentation context has no global object.
    auto application = std::make_unique<TLController>();
    // The menu controller is shared by the whole process and gets a bare pointer, so the delegate
    // is set for one call only and cleared before application is destroyed. The context made in
    // between is used after that.
    VJSMenuController::shared().setDelegate(application.get());
    const std::unique_ptr<VJSContext> documentation = VJSMenuController::shared().documentationContext();
    VJSMenuController::shared().setDelegate(nullptr);
    ASSERT_TRUE(documentation);
    EXPECT_FALSE(documentation->hasGlobalObject());
    EXPECT_EQ(documentation->configuration().classes().size(), 6);
}

TEST_F(ScriptingContextTest, EditorsAreTheDocumentsTreeControllersFrontToBack) {
    auto document = makeDocument({QStringLiteral("a")});
    const std::unique_ptr<VJSContext> context = TLScriptingContext::make(document->outline());
    // Evaluates document.editors afresh at every call and turns the entries back into native
    // pointers, so a change in the windows shows in the next call and the order can be compared
    // directly.
    const auto editors = [&] {
        QList<TLItemTreeController*> found;
        const QJSValue list = evaluate(*context, QStringLiteral("document.editors"));
        for (int i = 0; i < list.property(QStringLiteral("length")).toInt(); ++i)
            found.append(context->runtime()
                             .convertJSValueToNative(list.property(quint32(i)), nullptr, nullptr)
                             .target<TLItemTreeController>());
        return found;
    };
    TLWindowController* first = document->windowController();
    ASSERT_TRUE(first);
    first->showWindow();
    settle();
    EXPECT_EQ(editors(), (QList<TLItemTreeController*>{first->treeController()}));

    // Opens a second window on the same document. The list follows the window order: with the
    // second in front it is second, first, and once the first is ordered front again it is first,
    // second.
    TLWindowController* second = first->newWindow();
    ASSERT_TRUE(second && second != first);
    second->window()->makeKeyAndOrderFront(nullptr);
    settle();
    EXPECT_EQ(editors(), (QList<TLItemTreeController*>{second->treeController(), first->treeController()}));
    first->window()->makeKeyAndOrderFront(nullptr);
    settle();
    EXPECT_EQ(editors(), (QList<TLItemTreeController*>{first->treeController(), second->treeController()}));

    // Window controllers of other kinds, and ones without a tree controller, are passed over.
    kit::WindowController foreign(new kit::Window);
    TLWindowController bare(new kit::Window);
    // Both controllers live on the stack, so they are taken out again before the test ends. While
    // they are in, the document has four window controllers but still two editors, by the native
    // function as well as through the script.
    document->addWindowController(&foreign);
    document->addWindowController(&bare);
    EXPECT_EQ(outlineDocumentEditors(*document).size(), 2);
    EXPECT_EQ(evaluate(*context, QStringLiteral("document.editors.length")).toInt(), 2);
    document->removeWindowController(&foreign);
    document->removeWindowController(&bare);

    // A document without windows has no editors.
    auto windowless = std::make_shared<TLDocument>();
    ASSERT_TRUE(windowless->initWithType(TLUTI::tloutline()));
    // The document has to be known to the controller: for an outline whose document is not there,
    // document reads as null, and asking that for editors would throw instead of giving 0.
    controller->addDocument(windowless);
    const std::unique_ptr<VJSContext> other = TLScriptingContext::make(windowless->outline());
    EXPECT_EQ(evaluate(*other, QStringLiteral("document.editors.length")).toInt(), 0);
    controller->removeDocument(windowless.get());
}

TEST_F(ScriptingContextTest, DocumentIsReadAnewAndNullWithoutAnOpenDocument) {
    auto document = makeDocument({QStringLiteral("a")});
    const std::unique_ptr<VJSContext> context = TLScriptingContext::make(document->outline());
    // Scripts hold natives weakly: the selection lives here.
    const auto selection = std::make_shared<TLActionSelection>(QList<std::any>{std::any(document->outline())});
    const auto empty = std::make_shared<TLActionSelection>(QList<std::any>{});
    context->engine().globalObject().setProperty(QStringLiteral("selection"),
                                                 context->runtime().convertNativeToJSValue(selection, context->engine()));
    // The selection gets its document by way of the outline it holds, and that must be the same
    // script object the outline itself gives.
    EXPECT_TRUE(evaluate(*context, QStringLiteral("document !== null && selection.document === document")).toBool());

    // Leaving the controller is enough to make document null, even though the document and its
    // outline are still alive here. Adding it back brings the document back in the same context,
    // so the answer cannot be one kept from an earlier read.
    controller->removeDocument(document.get());
    EXPECT_TRUE(evaluate(*context, QStringLiteral("document === null && selection.document === null")).toBool());
    controller->addDocument(document);
    EXPECT_TRUE(evaluate(*context, QStringLiteral("document instanceof OutlineDocument")).toBool());
    // Closing lets the outline go: reading its members then fails, naming the member.
    document->close();
    settle();
    // Unlike the null for a removed document, this is an error, because now the object whose
    // member is read is itself gone.
    EXPECT_TRUE(thrownBy(*context, QStringLiteral("document")).contains(QStringLiteral("TLOutline.document")));

    // An outline no document holds, also one set aside by its book, reads no document.
    TLOutline loose;
    loose.invalidate();
    const std::unique_ptr<VJSContext> looseContext = TLScriptingContext::make(&loose);
    EXPECT_TRUE(evaluate(*looseContext, QStringLiteral("document === null")).toBool());

    // A selection without an outline belongs to no document.
    context->engine().globalObject().setProperty(QStringLiteral("empty"),
                                                 context->runtime().convertNativeToJSValue(empty, context->engine()));
    EXPECT_TRUE(evaluate(*context, QStringLiteral("empty.document === null")).toBool());
}

TEST_F(ScriptingContextTest, AClosedDocumentsMembersThrowAndComputeNothing) {
    auto document = makeDocument({QStringLiteral("a")});
    const std::unique_ptr<VJSContext> context = TLScriptingContext::make(document->outline());
    // Holds on to the script object across the close; afterwards the name document could not be
    // used to reach it, as reading that throws too.
    evaluate(*context, QStringLiteral("var kept = document"));
    document->close();
    settle();
    EXPECT_TRUE(thrownBy(*context, QStringLiteral("kept.outline")).contains(QStringLiteral("TLDocument.outline")));
    EXPECT_TRUE(thrownBy(*context, QStringLiteral("kept.editors")).contains(QStringLiteral("TLDocument.editors")));
    // A getter reached without its object is refused.
    EXPECT_TRUE(thrownBy(*context, QStringLiteral("Object.getOwnPropertyDescriptor(Object.getPrototypeOf(kept), "
                                                  "'outline').get.call({})"))
                    .startsWith(QStringLiteral("TypeError")));

    // The frame of every member: nothing is computed for an invalid target, and the error names the member.
    int computed = 0;
    int contexts = 0;
    // Wraps a lambda that counts its own runs, which shows whether the frame called it at all: 0
    // times for the closed document, once for the open one.
    const VeskJS::ClassMembers::Getter getter =
        TLScriptPropertyGetter<TLDocument>(QStringLiteral("outline"), [&](TLDocument& owner) {
            ++computed;
            return owner.outline();
        });
    // The test still owns the closed document, so the proxy is not empty. It is the closed state
    // that has to make the target invalid, not a dangling native.
    OutlineDocument closed(VeskJS::Proxy(document), context->runtime());
    kit::Error error;
    // A getter reports failure in two ways at once, by an undefined value and by filling in the
    // error.
    EXPECT_TRUE(getter(closed, context->runtime(), context->engine(), &error).isUndefined());
    EXPECT_EQ(computed, 0);
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("TLDocument.outline")));
    // The string is supplied through a callback so that it costs nothing when the target is valid.
    // The count goes to 1 here and stays there for the open document further down.
    EXPECT_FALSE(context->runtime().ensureValidScriptingTarget(
        VeskJS::Proxy(document),
        [&] {
            ++contexts;
            return QString();
        },
        nullptr));
    auto open = makeDocument({QStringLiteral("b")});
    OutlineDocument live(VeskJS::Proxy(open), context->runtime());
    EXPECT_TRUE(context->runtime().ensureValidScriptingTarget(VeskJS::Proxy(open), [&] {
        ++contexts;
        return QString();
    }, nullptr));
    EXPECT_EQ(contexts, 1); // made only for the failure
    kit::Error none;
    EXPECT_TRUE(getter(live, context->runtime(), context->engine(), &none).isObject());
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(computed, 1);
}

TEST_F(ScriptingContextTest, ScriptingEnvironmentIfConfiguredNeverMakesOne) {
    // Counts how often a context is asked for and makes it in the usual way, so that the resulting
    // environment can be used as normal.
    struct Counting : TLScriptingContextCreation {
        int asked = 0;
        std::unique_ptr<VJSContext> makeScriptingContextForOutline(TLOutline* outline) override {
            ++asked;
            return TLScriptingContext::make(outline);
        }
    } creator;
    // The creator is set for all outlines and this one is a local, so the previous one is kept and
    // put back as the last step; otherwise later tests would reach a destroyed object.
    TLScriptingContextCreation* const previous = TLOutline::scriptingContextCreator();
    TLOutline::setScriptingContextCreator(&creator);
    auto document = makeDocument({QStringLiteral("a")});
    // The lookup gives null and leaves the count at 0. Only scriptingEnvironment makes the
    // environment, which takes the count to 1, and after that the lookup gives that same object
    // without asking again.
    EXPECT_EQ(document->scriptingEnvironmentIfConfigured(), nullptr);
    EXPECT_EQ(creator.asked, 0);
    VJSEnvironment* made = document->scriptingEnvironment();
    ASSERT_TRUE(made);
    EXPECT_EQ(creator.asked, 1);
    EXPECT_EQ(document->scriptingEnvironmentIfConfigured(), made);
    // The environment's context was made for this document, so its global object is the document's
    // own outline.
    EXPECT_EQ(made->context().globalObject().target<TLOutline>(), document->outline());
    EXPECT_EQ(creator.asked, 1);
    TLOutline::setScriptingContextCreator(previous);
}

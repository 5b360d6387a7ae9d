/*
 * Tests how the row navigation actions find the front document's outline, hand the work to a model
 * on the main thread and pass back its values or errors. The fixture installs a recording model;
 * actions are performed from a worker thread while the main loop turns, and the tests then read
 * what the model and the parameter source recorded. Further tests cover error codes, the choice of
 * paste kind, the notifications around an outline change and the context given to the script
 * engine. Several tests set process-wide state, which makes the order of setting and restoring it
 * matter.
 */
#include "AppIntentsTestSupport.h"

#include "App/Application/TLController.h"
#include "App/Automation/AppIntentNotification.h"
#include "App/Automation/TLRowNavigationAppIntents.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLModel/TLActionSelection.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/VeskJS/VJSAppIntents.h"
#include "Frameworks/VeskJS/VJSContext.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

namespace {

const QString rowKey = QStringLiteral("row");

// Records each call with the thread it came on; children and descendants fail when told to.
class RecordingModel : public TLAppIntentModel {
public:
    // Two fixed rows, so that a test can tell that the list arrives whole and in order.
    QList<TLRowAppEntity> selectedRows(const TLOutlineEditorPair& pair) override {
        note("selectedRows", pair);
        return {entity("s1"), entity("s2")};
    }
    TLRowAppEntity rootRowAppEntity(const TLOutlineEditorPair& pair) override {
        note("rootRowAppEntity", pair);
        return entity("root");
    }
    // Keeps the row as it arrived, absent or not, and hands failure to the caller. With failure at
    // its default the error assigned is a null one.
    QList<TLRowAppEntity> children(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& given,
                                   kit::Error* error) override {
        note("children", pair);
        rowGiven = given;
        kit::Error::assign(error, failure);
        return {};
    }
    QList<TLRowAppEntity> descendants(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& given,
                                      kit::Error* error) override {
        note("descendants", pair);
        rowGiven = given;
        kit::Error::assign(error, failure);
        return {};
    }
    // Answers no row and has no way to report an error: the case in which an action must succeed
    // with an absent value.
    std::optional<TLRowAppEntity> row(const TLOutlineEditorPair& pair, const QString& identifier) override {
        note("row", pair);
        identifierGiven = identifier;
        return std::nullopt;
    }
    // The document is fixed and the last field left empty, so two calls with the same identifier
    // give equal entities.
    static TLRowAppEntity entity(const char* identifier) {
        return TLRowAppEntity({TLRowAppEntity::kind, QStringLiteral("doc"), QString::fromUtf8(identifier), {}});
    }

    // calls and threads grow together in note, so entry i of one belongs to entry i of the other;
    // clear both or neither.
    QStringList calls;
    QList<QThread*> threads;
    // Outline of the latest call, not owned and overwritten by the next one.
    TLOutline* outline = nullptr;
    kit::Error failure;
    // Starts as a row that no test passes in, so finding it empty later proves a call that came
    // without a row, not a call that didn't happen.
    std::optional<TLRowAppEntity> rowGiven = entity("unset");
    QString identifierGiven;

private:
    // Writes without a lock, on whichever thread the model is called. The tests read the fields
    // after performOnWorker has joined its worker, so the writes come first.
    void note(const char* call, const TLOutlineEditorPair& pair) {
        calls.append(QString::fromUtf8(call));
        threads.append(QThread::currentThread());
        outline = pair.outline;
    }
};

// One action, the model method it must lead to, and whether that method can report an error. type
// is a function pointer, so the action type is built when a test asks for it and not while the
// table is initialised.
struct ActionCase {
    kit::ActionType (*type)();
    const char* modelCall;
    bool canFail;
};
// Shared by the tests that treat the actions alike. canFail is true for the two whose model method
// takes an error pointer.
const ActionCase navigationActions[] = {
    {&GetSelectedRowsAppIntent::type, "selectedRows", false},
    {&GetOutlineRootAppIntent::type, "rootRowAppEntity", false},
    {&GetChildrenForRowAppIntent::type, "children", true},
    {&GetAllDescendantsForRowAppIntent::type, "descendants", true},
    {&GetOutlineRowWithIdentifierAppIntent::type, "row", false},
};

class AppIntentFrameTest : public DocumentWindowTest {
protected:
    // Performs a type directly, without looking it up by name. The caller's main loop keeps
    // turning meanwhile; without that, an action waiting for the main thread would not get its
    // turn.
    kit::ActionRegistry::Outcome perform(const kit::ActionType& type,
                                         const std::shared_ptr<const kit::ActionParameterSource>& parameters) {
        auto shared = std::make_shared<const kit::ActionType>(type);
        return performOnWorker([&] { return kit::ActionRegistry::shared().perform(shared, parameters); });
    }
    // Declared before scope: members are destroyed in reverse order, so the current model is reset
    // to null before this object goes away.
    RecordingModel model;
    ModelScope scope{&model};
};

} // namespace

// The cases get one step closer to a usable document each time: none, one of another class, one
// without an outline, one without a window controller, and one whose window controller has no tree
// controller. The lookup has to pass over them and answer the good document added afterwards.
TEST_F(AppIntentFrameTest, FrontMostLookupSkipsWhatCannotBeActedOn) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<kit::Document>()> before; // added ahead of the good document
    };
    // Declared outside the cases because the document is handed a plain pointer, which must stay
    // valid after the lambda has returned.
    std::vector<std::unique_ptr<TLWindowController>> bareWindows;
    const QList<Case> cases = {
        {"nothing before", [] { return nullptr; }},
        {"a foreign document", [] { return std::make_shared<kit::Document>(); }},
        {"no outline", [] { return std::make_shared<TLDocument>(); }},
        {"no window controller",
         [] {
             auto document = std::make_shared<TLDocument>();
             EXPECT_TRUE(document->initWithType(TLUTI::tloutline()));
             return document;
         }},
        {"no tree controller",
         [&] {
             auto document = std::make_shared<TLDocument>();
             EXPECT_TRUE(document->initWithType(TLUTI::tloutline()));
             bareWindows.push_back(std::make_unique<TLWindowController>(new kit::Window));
             document->addWindowController(bareWindows.back().get());
             return document;
         }},
    };
    EXPECT_FALSE(outlineEditorPairForFrontDocument());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case a fresh fixture, so documents of the case before can't be found in place
        // of the new ones. TearDown comes first because the test framework has already run SetUp,
        // and it runs the last TearDown after the body.
        TearDown();
        SetUp();
        if (auto before = c.before())
            controller->addDocument(before);
        auto good = makeDocument({QStringLiteral("a")});
        const auto pair = outlineEditorPairForFrontDocument();
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->outline, good->outline());
        // Both halves of the pair must come from the same document: its outline, and the tree
        // controller of its window.
        EXPECT_EQ(pair->editor, static_cast<TLItemTreeController*>(good->windowController()->treeController()));
        for (const auto& document : controller->documents())
            if (document != good)
                controller->removeDocument(document.get());
    }
}

// front is shown last and so has the front window, while the latest edit is made in back. The two
// now point to different documents, and the window must decide.
TEST_F(AppIntentFrameTest, FrontMostLookupTakesTheFrontWindowNotTheLastEdited) {
    auto front = makeDocument({QStringLiteral("front")});
    auto back = makeDocument({QStringLiteral("back")});
    back->showWindows();
    front->showWindows();
    settle();
    // Edited after both windows are up, so a lookup that went by the latest change would answer
    // back.
    row(*back, 0)->setValueFromDisplayString(QStringLiteral("edited"), back->outline()->baseSchema()->outlineColumn());
    const auto pair = outlineEditorPairForFrontDocument();
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->outline, front->outline());
}

TEST_F(AppIntentFrameTest, NoOutlineFailsBeforeAnyParameterOrModelCall) {
    for (const ActionCase& action : navigationActions) {
        const kit::ActionType type = action.type();
        SCOPED_TRACE(type.name.toStdString());
        // The last argument forbids every name, so one read fails the test where it happens and
        // also shows up in reads.
        auto parameters = std::make_shared<RecordingParameters>(kit::ActionParameters{}, QStringList{}, true);
        const auto outcome = perform(type, parameters);
        EXPECT_EQ(outcome.error.domain(), QStringLiteral("Tandrel.TandrelAppIntentError"));
        EXPECT_EQ(outcome.error.code(), 5);
        EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("No outline document."));
        // A failed action has no result value, which sets it apart from one that succeeded and
        // found no row.
        EXPECT_FALSE(outcome.result.hasValue());
        EXPECT_TRUE(parameters->reads.isEmpty());
    }
    // Checked once after the loop, since a call from whichever action got through would still be
    // in the list.
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(AppIntentFrameTest, ModelRunsOnTheMainThreadAndItsErrorPassesAsItIs) {
    auto document = makeDocument({QStringLiteral("a")});
    for (const ActionCase& action : navigationActions) {
        const kit::ActionType type = action.type();
        SCOPED_TRACE(type.name.toStdString());
        // Cleared for each action, so the exact comparison below proves a single call and not just
        // that the right one is among them.
        model.calls.clear();
        model.threads.clear();
        // A domain and code of its own can't be mistaken for the actions' own errors. The other
        // actions get a null failure, so that the one set in the round before doesn't stay in
        // place.
        model.failure = action.canFail ? kit::Error::make(QStringLiteral("Model"), 42, QStringLiteral("Nope."))
                                       : kit::Error();
        // The same parameters serve the five actions: the row lookup takes its identifier from
        // them, while children and descendants are given no row.
        const auto parameters = std::make_shared<RecordingParameters>(
            kit::ActionParameters{{QStringLiteral("identifier"), kit::ActionValue::text(QStringLiteral("x"))}});
        const auto outcome = perform(type, parameters);
        EXPECT_EQ(model.calls, QStringList{QString::fromUtf8(action.modelCall)});
        // The action was started on a worker, so finding the main thread here proves that the
        // model call was moved over. The application object lives in the main thread, which makes
        // its thread the one to compare with.
        EXPECT_EQ(model.threads, QList<QThread*>{QCoreApplication::instance()->thread()});
        EXPECT_EQ(model.outline, document->outline());
        if (action.canFail) {
            EXPECT_EQ(outcome.error, model.failure);
            EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("Nope."));
        } else {
            // This includes the row lookup, whose model answers no row: finding nothing is still a
            // success with a result value.
            EXPECT_TRUE(outcome.error.isNull());
            EXPECT_TRUE(outcome.result.hasValue());
        }
    }
}

TEST_F(AppIntentFrameTest, ResultsCarryTheModelsValuesAndAbsentRowsStayAbsent) {
    makeDocument({QStringLiteral("a")});
    // The actions below are performed by name, so the package that holds them has to be registered
    // first.
    kit::ActionRegistry::shared().registerPackage(TandrelMainExecutableAppIntentsPackage());

    const auto selected = performOnWorker(QStringLiteral("GetSelectedRowsAppIntent"), {});
    // The inner value may be absent even after a success, so it is tested before it is
    // dereferenced.
    ASSERT_TRUE(selected.result.value());
    EXPECT_EQ(*selected.result.value(),
              TLAppIntentValue(QList<TLRowAppEntity>{RecordingModel::entity("s1"), RecordingModel::entity("s2")}));

    // Three checks tell "no such row" from a failure: there is no error, the result has a value,
    // and that value is absent.
    const auto none = performOnWorker(QStringLiteral("GetOutlineRowWithIdentifierAppIntent"),
                                      {{QStringLiteral("identifier"), kit::ActionValue::text(QStringLiteral("zz"))}});
    EXPECT_TRUE(none.error.isNull());
    EXPECT_TRUE(none.result.hasValue());
    EXPECT_FALSE(none.result.value());
    EXPECT_EQ(model.identifierGiven, QStringLiteral("zz"));

    performOnWorker(QStringLiteral("GetChildrenForRowAppIntent"), {});
    EXPECT_FALSE(model.rowGiven);
    // The row leaves as an action value and must reach the model as an equal entity.
    const TLRowAppEntity given = RecordingModel::entity("r");
    performOnWorker(QStringLiteral("GetAllDescendantsForRowAppIntent"), {{rowKey, given.actionValue()}});
    EXPECT_EQ(model.rowGiven, given);
}

TEST(TandrelAppIntentErrorTest, CodesMessagesAndEquality) {
    // An entry's position is its error code, so code 5 goes with "No outline document."; moving an
    // entry breaks the pairing.
    const QStringList messages = {
        QStringLiteral("There is no active window within the application to run the Shortcut."),
        QStringLiteral("Creating a new document with a modal presented is not allowed."),
        QStringLiteral("Can not create new outlines."),
        QStringLiteral("Failed to close current document."),
        QStringLiteral("Not ready to open template picker."),
        QStringLiteral("No outline document."),
        QStringLiteral("Failed to get URL for Outline."),
    };
    for (int code = 0; code < messages.size(); ++code) {
        const auto error = TandrelAppIntentError(code);
        const kit::Error object = makeError(error);
        EXPECT_EQ(object.domain(), QStringLiteral("Tandrel.TandrelAppIntentError"));
        EXPECT_EQ(object.code(), code);
        EXPECT_EQ(object.localizedDescription(), messages[code]);
        EXPECT_EQ(object.userInfo().size(), 1);
        // The message is also the first field of the string resource, so a change of wording has
        // to be made for both.
        EXPECT_EQ(localizedStringResource(error),
                  (kit::LocalizedStringResource{messages[code], QStringLiteral("AppIntentsStringCatalog"), {}}));
        EXPECT_EQ(makeError(error), makeError(TandrelAppIntentError(code)));
        // Compares with the next code, wrapping at 7 so that code 6 is held against code 0 and
        // stays within the list.
        EXPECT_FALSE(makeError(error) == makeError(TandrelAppIntentError((code + 1) % 7)));
    }
}

TEST(AppIntentPasteKindTest, TheSettingWinsWhileTheToggleIsOn) {
    // The setting is shared by the process, so it is set here rather than taken as an earlier test
    // left it.
    VUIPasteSettingViewProvider::setCurrentPasteBehavior(VUIPasteKind::KeepFormatting);
    const QString toggle = QStringLiteral("usePasteKindSetting");
    const QString custom = QStringLiteral("customPasteKind");
    // On (given or by default): the user's setting, and the custom kind is never read.
    for (const kit::ActionParameters& on :
         {kit::ActionParameters{{custom, kit::ActionValue::integer(3)}},
          kit::ActionParameters{{toggle, kit::ActionValue::boolean(true)}, {custom, kit::ActionValue::integer(3)}}}) {
        // Forbidding the custom kind makes a read of it fail by itself, so the check doesn't
        // depend on the two kinds having different numbers.
        RecordingParameters parameters(on, {custom});
        EXPECT_EQ(TLPasteKindForParameters(parameters), int(VUIPasteKind::KeepFormatting));
    }
    // With the toggle off the custom kind is read, and its integer comes back as it is: 3.
    RecordingParameters off({{toggle, kit::ActionValue::boolean(false)}, {custom, kit::ActionValue::integer(3)}});
    EXPECT_EQ(TLPasteKindForParameters(off), 3);

    // The declared defaults agree with the lookup: the toggle is on when left out, and the custom
    // kind starts at 0, the first of its choices.
    const QList<kit::ActionParameterDescriptor> declared = TLPasteKindParameters();
    ASSERT_EQ(declared.size(), 2);
    EXPECT_EQ(declared[0].defaultValue, kit::ActionValue::boolean(true));
    EXPECT_EQ(declared[1].defaultValue, kit::ActionValue::integer(0));
    EXPECT_EQ(declared[1].choices, (QList<int>{0, 1, 2, 3}));
    const auto summary = TLPasteKindSummary(TLAppIntentText("Add ${topic} to ${parent}"));
    // Resolves the summary for one state of the toggle and lists the parameters it offers beyond
    // the sentence. Other names answer nullopt, as if not given.
    const auto further = [&](bool value) {
        return summary
            .resolved([&](const QString& name) {
                return name == toggle ? std::optional(kit::ActionValue::boolean(value)) : std::nullopt;
            })
            .furtherParameters();
    };
    // The custom kind is offered while the toggle is off and drops out once it is on, when the
    // lookup would ignore it anyway.
    EXPECT_EQ(further(false), (QStringList{toggle, custom}));
    EXPECT_EQ(further(true), QStringList{toggle});
}

TEST(AppIntentNotificationTest, BracketPostsDidOnlyAfterSuccess) {
    TLOutline outline;
    QStringList posted;
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // Declared after outline and posted, which the observers hold by reference, so the tokens are
    // destroyed first.
    std::vector<kit::ObserverToken> tokens;
    for (const QString& name : {AppIntentNotification::automationWillAddOrRemoveOutlineItem(),
                                AppIntentNotification::automationDidAddOrRemoveOutlineItem()})
        tokens.push_back(center.addObserver(name, nullptr, [&](const kit::Notification& notification) {
            EXPECT_EQ(notification.object(), &outline);
            EXPECT_TRUE(notification.userInfo().isEmpty());
            posted.append(notification.name());
        }));
    EXPECT_EQ(AppIntentNotification::automationWillAddOrRemoveOutlineItem(),
              QStringLiteral("AutomationWillAddOrRemoveOutlineItem"));
    EXPECT_EQ(AppIntentNotification::automationDidAddOrRemoveOutlineItem(),
              QStringLiteral("AutomationDidAddOrRemoveOutlineItem"));

    kit::Error error;
    // The change adds its own mark to the list the observers write to, so one comparison proves
    // the order of all three steps. It leaves its error alone, which counts as success.
    TLBracketAddOrRemoveOutlineItem(&outline, [&](kit::Error*) { posted.append(QStringLiteral("change")); }, &error);
    EXPECT_EQ(posted, (QStringList{QStringLiteral("AutomationWillAddOrRemoveOutlineItem"), QStringLiteral("change"),
                                   QStringLiteral("AutomationDidAddOrRemoveOutlineItem")}));
    EXPECT_TRUE(error.isNull());

    posted.clear();
    const kit::Error failure = kit::Error::make(QStringLiteral("Model"), 1, QStringLiteral("No."));
    // By the time the change fails, the first notification is already out; the second is held back
    // and the error reaches the caller. An observer of the first can't count on the second
    // following.
    TLBracketAddOrRemoveOutlineItem(&outline, [&](kit::Error* out) { kit::Error::assign(out, failure); }, &error);
    EXPECT_EQ(posted, QStringList{QStringLiteral("AutomationWillAddOrRemoveOutlineItem")});
    EXPECT_EQ(error, failure);
}

TEST_F(AppIntentFrameTest, ScriptEngineProvidersFollowTheFrontDocumentWindow) {
    // Answers a bare context for whatever outline it is given, so the test doesn't depend on how
    // the app sets one up.
    struct PlainContexts : TLScriptingContextCreation {
        std::unique_ptr<VJSContext> makeScriptingContextForOutline(TLOutline*) override {
            return std::make_unique<VJSContext>();
        }
    } contexts;
    // The creator is process-wide and contexts lives in this function, so the previous one is kept
    // and put back at the end.
    TLScriptingContextCreation* const previousCreator = TLOutline::scriptingContextCreator();
    TLOutline::setScriptingContextCreator(&contexts);
    // Separate error objects for the two calls, so the second can't pass on what the first one
    // left behind.
    const auto expectEngineError = [](const char* name) {
        SCOPED_TRACE(name);
        kit::Error error;
        EXPECT_FALSE(makeAppIntentContextArguments(&error));
        EXPECT_EQ(error.domain(), VJSAppIntentErrorDomain);
        kit::Error temporaryError;
        EXPECT_FALSE(makeAppIntentTemporaryEnvironment(&temporaryError));
        EXPECT_EQ(temporaryError, error);
    };
    expectEngineError("no window");
    // A front window isn't enough: with no document behind it the answer must be the same as with
    // no window.
    kit::Window foreign;
    foreign.makeKeyAndOrderFront();
    settle();
    expectEngineError("only a window of no document");

    auto document = makeDocument({QStringLiteral("a")});
    document->showWindows();
    settle();
    kit::Error error;
    const auto arguments = makeAppIntentContextArguments(&error);
    ASSERT_TRUE(arguments) << error.localizedDescription().toStdString();
    // Compares addresses: scripts have to run in the document's own engine, not in one made for
    // the call.
    EXPECT_EQ(arguments->context, &document->scriptingEnvironment()->engine());
    ASSERT_EQ(arguments->arguments.size(), 1);
    // The arguments are held as std::any, so the cast must name the exact stored type, a shared
    // pointer; with another type it gives null. The check below covers both a wrong type and an
    // empty pointer.
    const auto* selection = std::any_cast<std::shared_ptr<TLActionSelection>>(&arguments->arguments.front());
    ASSERT_TRUE(selection && *selection);
    EXPECT_EQ((*selection)->outline(), document->outline());

    // No temporary environment from the engine: its error; with one, it stands in for the original.
    kit::Error noTemporary;
    EXPECT_FALSE(makeAppIntentTemporaryEnvironment(&noTemporary));
    EXPECT_EQ(noTemporary.domain(), VJSAppIntentErrorDomain);
    const auto temporary = std::make_shared<VJSEnvironment>(QStringLiteral("temporary"));
    VJSRemoteScriptInvocation::setMakeTemporaryEnvironmentForExternalScriptBlock(
        [&](VJSEnvironment*) { return temporary; });
    const auto made = makeAppIntentTemporaryEnvironment(&error);
    // Taken away before the assertions, so that a failing one can't leave the block in place for
    // later tests.
    VJSRemoteScriptInvocation::setMakeTemporaryEnvironmentForExternalScriptBlock({});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->environment, temporary);
    EXPECT_EQ(temporary->originalEnvironment(), document->scriptingEnvironment());
    EXPECT_TRUE(std::any_cast<std::shared_ptr<TLActionSelection>>(&made->selection));
    foreign.close();
    TLOutline::setScriptingContextCreator(previousCreator);
}

TEST(AppIntentEnvironmentTest, HooksAreSetOnALaterTurnOfTheMainLoop) {
    // Puts both hooks into a known state: one empty, the other a stub that answers nothing and
    // sets no error. The checks further down can then tell whether they were replaced.
    VJSContext::setMakeContextArgumentsProvider({});
    VJSContext::setMakeTemporaryEnvironmentSelectionProvider([](kit::Error*) { return std::nullopt; });
    TLController::initializeAppIntentEnvironment();
    // Still empty right after the call, as the work waits until the main loop turns.
    EXPECT_FALSE(VJSContext::makeContextArgumentsProvider());
    QCoreApplication::processEvents();
    ASSERT_TRUE(VJSContext::makeContextArgumentsProvider());
    ASSERT_TRUE(VJSContext::makeTemporaryEnvironmentSelectionProvider());
    // Installed as the application's own: with no document window they answer the engine's error.
    kit::Error error;
    // The stub would have left the error null, so the engine's domain shows that another provider
    // has taken its place.
    EXPECT_FALSE(VJSContext::makeTemporaryEnvironmentSelectionProvider()(&error));
    EXPECT_EQ(error.domain(), VJSAppIntentErrorDomain);
    const QStringList names = kit::ActionRegistry::shared().registeredPackageNames();
    // The slice starts at the main package, so names registered before or after these four don't
    // matter, but their order does.
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("TandrelMainExecutableAppIntentsPackage")), 4),
              (QStringList{QStringLiteral("TandrelMainExecutableAppIntentsPackage"),
                           QStringLiteral("VeskUIAppIntentsPackage"), QStringLiteral("VeskJSAppIntentsPackage"),
                           QStringLiteral("TLModelAppIntentsPackage")}));
}

/*
 * Drives the application through script commands (get, set, make, save, export, count) and checks
 * both the reply and the model behind it. The fixture starts an application and a document
 * controller for each test; its static helpers build an object specifier, run the command through
 * the shared runner and hand back the reply. Documents come either from a "make" command, which
 * gives them a window, or from direct construction without one, and several expectations depend on
 * that difference. Some tests also call model or application methods directly, where the rule
 * under test lies below the command layer.
 */
#include "App/AppleScript/TLApplicationScripting.h"
#include "App/AppleScript/TLDocumentTypeDescription.h"
#include "App/AppleScript/VAApplicationTLExtensions.h"
#include "App/Application/TLApplication.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptRunner.h"
#include "Tests/App/AppleScript/ScriptingDocumentFixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

using kit::ScriptValue;

class TLDocumentObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        startScriptingApplication(application, controller);
    }
    void TearDown() override {
        endScriptingApplication(application, controller);
    }

    // Waits for the reply, so a caller can inspect the model on its next line. Success is not
    // checked here, because many tests expect a refusal. Leaving out the direct value sends a
    // command without a direct object, as "make" needs.
    static kit::ScriptReply run(const QString& command, std::optional<ScriptValue> direct = std::nullopt,
                                ScriptValue::Record arguments = {}) {
        return kit::ScriptRunner::shared().runAndWait({command, std::move(direct), std::move(arguments)});
    }
    // Nests the document's own specifier inside the property specifier, so the command has to find
    // the document before it reaches the key.
    static ScriptValue property(const std::shared_ptr<TLDocument>& document, const QString& key) {
        return ScriptValue(kit::ScriptObjectSpecifier::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), key));
    }
    static kit::ScriptReply set(const std::shared_ptr<TLDocument>& document, const QString& key, const ScriptValue& value) {
        return run("set", property(document, key), {{"to", value}});
    }
    // A failed read is recorded against the key but does not stop the test; the reply's result is
    // still returned, so the caller's comparison may report a second failure.
    static ScriptValue get(const std::shared_ptr<TLDocument>& document, const QString& key) {
        const kit::ScriptReply reply = run("get", property(document, key));
        EXPECT_TRUE(reply.succeeded()) << key.toStdString() << ": " << reply.errorString.toStdString();
        return reply.result;
    }
    // May return null: the expectation here does not end the test, so callers assert the pointer
    // before using it.
    std::shared_ptr<TLDocument> madeDocument() {
        const kit::ScriptReply reply = run("make", std::nullopt, {{"new", "document"}});
        EXPECT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
        return reply.result.toObject().shared<TLDocument>();
    }
    // Builds a document without going through "make" and adds no window controller. Type and name
    // are set before the controller receives it.
    std::shared_ptr<TLDocument> bareDocument(const QString& name, const QString& type = TLUTI::tloutlinePackage()) {
        auto document = std::make_shared<TLDocument>();
        EXPECT_TRUE(document->initWithType(type));
        document->setDisplayName(name);
        controller->addDocument(document);
        return document;
    }

    // Members are destroyed in reverse order, so a controller still held at that point goes before
    // the application.
    std::unique_ptr<TLApplication> application;
    std::unique_ptr<TLDocumentController> controller;
};

TEST_F(TLDocumentObjectModelTest, SaveRunsThroughTheCoreAndMakeAddsADocument) {
    kit::ScriptReply reply = kit::ScriptRunner::shared().runAndWait({"make", std::nullopt, {{"new", "document"}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    ASSERT_EQ(controller->documents().size(), 1) << "the made document joins the controller";
    auto document = std::dynamic_pointer_cast<TLDocument>(controller->documents().first());
    ASSERT_TRUE(document);
    // Compares addresses: the reply must refer to the very object the controller holds, not an
    // equal one.
    EXPECT_EQ(reply.result.toObject().as<TLDocument>(), document.get());
    EXPECT_FALSE(document->windowControllers().isEmpty());

    // The index counts from zero, so 0 picks the only document. The same specifier then serves the
    // read and every save below.
    const auto first = kit::ScriptObjectSpecifier::index(nullptr, nullptr, QStringLiteral("orderedDocuments"), 0);
    reply = kit::ScriptRunner::shared().runAndWait({"get", ScriptValue(kit::ScriptObjectSpecifier::property(
                                                                nullptr, first, QStringLiteral("displayName"))),
                                                    {}});
    EXPECT_EQ(reply.result, ScriptValue(document->displayName()));

    auto folder = kit::TemporaryDirectory::make();
    ASSERT_TRUE(folder);
    const QString file = folder->filePath(QStringLiteral("scripted.tloutline"));
    // Saving with "in" makes the document adopt the file as its own, which the URL check confirms;
    // "export" in a later test leaves the URL empty.
    reply = kit::ScriptRunner::shared().runAndWait({"save", ScriptValue(first), {{"in", file}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(file));

    // A type the document can't be written as is refused, and the file stays.
    reply = kit::ScriptRunner::shared().runAndWait({"save", ScriptValue(first), {{"as", "org.example.none"}}});
    EXPECT_FALSE(reply.succeeded());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(kit::ScriptRunner::shared().runAndWait({"save", ScriptValue(first), {{"in", "relative.tloutline"}}}).errorNumber,
              kit::ScriptError::ArgumentsWrong);
}

TEST_F(TLDocumentObjectModelTest, AWindowlessDocumentAnswersNothingOfTheWindow) {
    // Without a window, the view properties read as fixed answers. Writing them is accepted
    // without error but does not stick: true reads back as false, and Vnd1 reads back as Vnd2.
    auto document = bareDocument(QStringLiteral("Bare"));
    EXPECT_EQ(get(document, "isStatusVisible"), ScriptValue(false));
    EXPECT_EQ(get(document, "notesDisplayedInline"), ScriptValue::code(kit::fourCharCode("Vnd2")));
    EXPECT_EQ(get(document, "scriptIsVisible"), ScriptValue(false));
    EXPECT_EQ(get(document, "hasChildren"), ScriptValue(false));
    EXPECT_TRUE(set(document, "foldedEditingEnabled", true).succeeded());
    EXPECT_EQ(get(document, "foldedEditingEnabled"), ScriptValue(false));
    EXPECT_TRUE(set(document, "notesDisplayedInline", ScriptValue::code(kit::fourCharCode("Vnd1"))).succeeded());
    EXPECT_EQ(get(document, "notesDisplayedInline"), ScriptValue::code(kit::fourCharCode("Vnd2")));
}

TEST_F(TLDocumentObjectModelTest, PropertyWritesFollowTheirRules) {
    // A made document has a window, so foldedEditingEnabled keeps the value written to it, unlike
    // in the windowless test.
    auto document = madeDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(get(document, "scriptIsVisible"), ScriptValue(true));
    EXPECT_EQ(get(document, "childrenAreSections"), ScriptValue(true));

    // The text is only the start of the expected message, which leaves room for an ending such as
    // the document's name. Rows with number 0 never have their text compared.
    struct Case {
        const char* key;
        ScriptValue value;
        int number; // 0: succeeds
        const char* text;
    };
    // The rows run in order on one document, and the checks after the loop rely on what they leave
    // behind. The first row sets blue and the second is refused, so blue must survive. The code
    // made from "Test" is reported in hexadecimal, one byte per letter: T is 54, e is 65, s is 73,
    // t is 74, giving 54657374.
    const Case cases[] = {
        {"alternateColor", ScriptValue::List{0, 0, 65535}, 0, ""},
        {"alternateColor", 5, kit::ScriptError::Internal, "Alternate row color must be a color, but got 5"},
        {"backgroundColor", "red", kit::ScriptError::Internal, "Background color must be a color, but got \"red\""},
        {"verticalGridColor", ScriptValue::List{1, 2}, kit::ScriptError::Internal,
         "Grid color must be a color, but got {1, 2}"},
        {"notesDisplayedInline", ScriptValue::code(kit::fourCharCode("Test")), kit::ScriptError::Internal,
         "Invalid note display type: 54657374"},
        {"notesDisplayedInline", ScriptValue::code(kit::fourCharCode("Vnd2")), 0, ""},
        {"foldedEditingEnabled", true, 0, ""},
        {"scriptTitleTextStorage", "New title", 4, "Cannot currently edit the document title via AppleScript."},
        {"deprecatedAutomaticLevelStyles", true, 4, "Automatic level styles are always off in Tandrel 4."},
        {"deprecatedAutomaticLevelStyles", false, 0, ""},
        {"hasChildren", true, kit::ScriptError::OperationNotSupportedForKey, "Can't set has children of document "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        const kit::ScriptReply reply = set(document, test.key, test.value);
        EXPECT_EQ(reply.errorNumber, test.number);
        if (test.number)
            EXPECT_TRUE(reply.errorString.startsWith(QString::fromUtf8(test.text))) << reply.errorString.toStdString();
    }
    EXPECT_EQ(document->outline()->alternateColor(), QColor::fromRgba64(0, 0, 65535)) << "a refused value changes nothing";
    // Later rows also succeed, yet the colour change is still the latest named undo action, so
    // those writes must not put a newer name on top.
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Set Alternate Row Color"));
    EXPECT_EQ(get(document, "notesDisplayedInline"), ScriptValue::code(kit::fourCharCode("Vnd2")));
    EXPECT_EQ(get(document, "foldedEditingEnabled"), ScriptValue(true)) << "whatever the note display";
    // An empty script value is the missing value. The model holds it as an invalid QColor, and
    // reading it back gives missing again.
    EXPECT_TRUE(set(document, "alternateColor", ScriptValue()).succeeded());
    EXPECT_FALSE(document->outline()->alternateColor().isValid()) << "missing value clears";
    EXPECT_TRUE(get(document, "alternateColor").isMissing());

    // Undo off empties the stack; off again changes nothing.
    ASSERT_TRUE(document->undoManager()->canUndo());
    EXPECT_TRUE(set(document, "scriptIsUndoEnabled", false).succeeded());
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->undoManager()->isUndoRegistrationEnabled());
    // The repeat matters: if each "off" were counted, the single "on" that follows would not be
    // enough to restore registration.
    EXPECT_TRUE(set(document, "scriptIsUndoEnabled", false).succeeded());
    EXPECT_TRUE(set(document, "scriptIsUndoEnabled", true).succeeded());
    EXPECT_TRUE(document->undoManager()->isUndoRegistrationEnabled());
}

TEST_F(TLDocumentObjectModelTest, WriteAsPackageAdjustsTheTypeOfANeverSavedDocumentOnly) {
    // Starts from the package type with no file URL. The setter switches between the package and
    // flat forms of the same format, and the file type and the book's wrapper flag must move
    // together.
    auto document = bareDocument(QStringLiteral("Old"), TLUTI::tl3Package());
    document->setScriptShouldWriteAsWrapper(false);
    EXPECT_EQ(document->fileType(), TLUTI::tl3());
    EXPECT_FALSE(document->book()->shouldWriteAsWrapper());
    document->setScriptShouldWriteAsWrapper(true);
    EXPECT_EQ(document->fileType(), TLUTI::tl3Package());
    // Giving the document a URL is enough to make it count as saved; the test writes nothing to
    // that path.
    document->setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/saved.tl3")));
    document->setScriptShouldWriteAsWrapper(false);
    EXPECT_EQ(document->fileType(), TLUTI::tl3Package()) << "a saved document keeps its type";
}

TEST_F(TLDocumentObjectModelTest, TheApplicationListsTypesAndMakesDocumentsWithProperties) {
    const auto readable = application->scriptReadableDocumentTypes();
    const auto writable = application->scriptWritableDocumentTypes();
    const auto all = application->scriptDocumentTypes();
    ASSERT_FALSE(readable.isEmpty());
    ASSERT_FALSE(writable.isEmpty());
    EXPECT_EQ(application->scriptWritableDocumentTypes().first().get(), writable.first().get()) << "built once";
    // Counts matches instead of just finding one, so a duplicate shows up as 2.
    const auto contains = [](const auto& list, const QString& type) {
        return std::count_if(list.begin(), list.end(), [&type](const auto& d) { return d->rawType() == type; });
    };
    // This type is both readable and writable, so simply joining the two lists would hold it
    // twice.
    const QString both = TLUTI::tloutlinePackage();
    EXPECT_EQ(contains(readable, both), 1);
    EXPECT_EQ(contains(writable, both), 1);
    EXPECT_EQ(contains(all, both), 1) << "kept once in the combined list";
    for (const auto& type : readable)
        EXPECT_EQ(contains(all, type->rawType()), 1) << type->rawType().toStdString();

    // A writable type is named within "scriptDocumentTypes", and that specifier finds it.
    const auto specifier = writable.first()->objectSpecifier();
    ASSERT_TRUE(specifier);
    EXPECT_EQ(specifier->key(), QStringLiteral("scriptDocumentTypes"));
    const kit::ScriptReply found = run("get", ScriptValue(kit::ScriptObjectSpecifier::property(nullptr, specifier, "identifier")));
    EXPECT_EQ(found.result, ScriptValue(writable.first()->rawType()));

    // With no container given, the key is looked up on the application itself.
    EXPECT_EQ(run("count", ScriptValue(kit::ScriptObjectSpecifier::property(nullptr, nullptr, "scriptColumnTypes"))).result,
              ScriptValue(int(application->scriptColumnTypes().size())));

    // make new document with properties {store compressed: true}
    const kit::ScriptReply made =
        run("make", std::nullopt, {{"new", "document"}, {"with properties", ScriptValue::Record{{"store compressed", true}}}});
    ASSERT_TRUE(made.succeeded()) << made.errorString.toStdString();
    auto document = made.result.toObject().shared<TLDocument>();
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->book()->shouldStoreCompressed());
    EXPECT_TRUE(controller->documents().contains(document));
}

TEST_F(TLDocumentObjectModelTest, TitleAndExport) {
    auto document = madeDocument();
    ASSERT_TRUE(document);
    EXPECT_TRUE(set(document, "scriptTitle", "Plans").succeeded());
    EXPECT_EQ(document->outline()->outlineTitle(), QStringLiteral("Plans"));
    // A date is refused by kind, and the earlier title must remain. The missing value is accepted
    // and empties the title.
    kit::ScriptReply reply = set(document, "scriptTitle", ScriptValue(QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(reply.errorNumber, kit::ScriptError::ArgumentsWrong);
    EXPECT_EQ(reply.errorString, QStringLiteral("Cannot set document title from an instance of \"date\"."));
    EXPECT_EQ(document->outline()->outlineTitle(), QStringLiteral("Plans"));
    EXPECT_TRUE(set(document, "scriptTitle", ScriptValue()).succeeded());
    EXPECT_TRUE(document->outline()->outlineTitle().isEmpty());

    auto folder = kit::TemporaryDirectory::make();
    ASSERT_TRUE(folder);
    // The direct object is the document itself rather than one of its properties.
    const ScriptValue self(kit::objectSpecifier(kit::ScriptObject::of(document)));
    const QString opml = folder->filePath(QStringLiteral("copy.opml"));
    // No "as" is passed, yet the file must contain OPML, matching the extension of its name.
    reply = run("export", self, {{"to", opml}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_TRUE(kit::FileSystem::readContents(opml).contains("<opml"));
    EXPECT_TRUE(document->fileURL().isEmpty()) << "a copy: the document keeps no file";

    // Here a non-empty text must match the whole message. An empty one means the wording is left
    // open and the message must merely not be empty.
    struct Case {
        ScriptValue::Record arguments;
        int number;
        const char* text;
    };
    // A relative path gets the same answer as no destination at all. In the last row the path is
    // absolute, but its folder "missing" was never created, so the failure carries a different
    // number.
    const Case cases[] = {
        {{}, 6, "Must specify a destination."},
        {{{"to", "relative.opml"}}, 6, "Must specify a destination."},
        {{{"to", folder->filePath("x.opml")}, {"as", 7}}, 6, "Must specify a writable file type."},
        {{{"to", folder->filePath("x.opml")}, {"as", "org.example.none"}}, 6,
         "\"org.example.none\" is not a writable file type."},
        {{{"to", folder->filePath("missing/x.opml")}}, 7, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        reply = run("export", self, test.arguments);
        EXPECT_EQ(reply.errorNumber, test.number);
        if (*test.text)
            EXPECT_EQ(reply.errorString, QString::fromUtf8(test.text));
        else
            EXPECT_FALSE(reply.errorString.isEmpty());
    }
}

TEST_F(TLDocumentObjectModelTest, ChangesToTheExportTransformsOnlyLog) {
    QStringList lines;
    // Qt takes a plain function pointer as its message handler, so the lambda cannot capture the
    // local list and reaches it through this static pointer.
    static QStringList* captured = nullptr;
    captured = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { captured->append(message); });
    // Read while the handler is already installed, so a message logged by this call would also
    // break the exact comparison below.
    const int count = int(VAApplicationTLExtensions::xslTransforms(*application).size());
    VAApplicationTLExtensions::removeFromXslTransformsAtIndex(*application, 0);
    VAApplicationTLExtensions::insertInXslTransforms(*application, {});
    // The previous handler must return before the test ends, since the static pointer refers to a
    // local list. Nothing between installing and restoring can leave the test early through an
    // assertion.
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines, (QStringList{"-[VAApplication(TLExtensions) removeFromXslTransformsAtIndex:] not implemented",
                                  "-[VAApplication(TLExtensions) insertInXslTransforms:] not implemented"}));
    // Both calls must leave the list at its original size.
    EXPECT_EQ(VAApplicationTLExtensions::xslTransforms(*application).size(), count);
}

} // namespace

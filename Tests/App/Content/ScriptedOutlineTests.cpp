// Scripts editing an outline in an open window: the window shows each change at once, and Edit > Undo takes each
// back under its name.
#include "Tests/App/Content/OutlineTypingSupport.h"

#include "App/AppleScript/TLApplicationScripting.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/Application/TLApplication.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptRunner.h"

#include <QDir>

namespace {

using kit::ScriptValue;
using Spec = kit::ScriptObjectSpecifier;

// Runs script commands through the shared runner against an outline in an open window. The base
// fixture opens the documents, types and finds the menu items; this class adds the application
// object, installs scripting, and has helpers that turn a TLItem into the specifier a command
// takes and the rows on screen into strings a test can compare.
class ScriptedOutline : public OutlineTyping {
public:
    void SetUp() override {
        OutlineTyping::SetUp();
        application = std::make_unique<TLApplication>();
        TLInstallScripting();
    }
    void TearDown() override {
        OutlineTyping::TearDown();
        // Released after the base tear-down, in the reverse of SetUp, so whatever the base class
        // lets go of there still has the application.
        application.reset();
    }
    // Direct is the object the command acts on; a command such as make has none and gets
    // std::nullopt, with its target in the arguments instead. The pause before returning matters:
    // two commands that follow each other too closely would fall into one undo group, and the
    // tests count one undo step per command.
    static kit::ScriptReply run(const QString& command, std::optional<ScriptValue> direct, ScriptValue::Record arguments = {}) {
        const kit::ScriptReply reply = kit::ScriptRunner::shared().runAndWait({command, std::move(direct), std::move(arguments)});
        // The command base closes the undo group shortly after the last command, as after a script.
        QTest::qWait(250);
        settle();
        return reply;
    }
    static ScriptValue row(TLItem* item) { return ScriptValue(kit::objectSpecifier(TLItemScriptability::scriptObject(item))); }
    // Names a property of the row by key rather than reading it, so that set is told where to
    // write and not what stands there now.
    static ScriptValue property(TLItem* item, const QString& key) {
        return ScriptValue(Spec::property(nullptr, kit::objectSpecifier(TLItemScriptability::scriptObject(item)), key));
    }
    // The rows the outline view shows, as "level:topic".
    static QStringList shown(TLOutlineView* view) {
        view->layoutCells();
        QStringList rows;
        for (int index = 0; index < view->numberOfRows(); ++index) {
            // Rows come from the view by index, not from the outline, so a row under a collapsed
            // parent is left out. Top rows have level 1, and a row without a topic gives the bare
            // prefix, such as "1:".
            TLItem* item = view->nodeAtRow(index)->directlyRepresentedObject();
            rows << QString::number(item->level()) + QLatin1Char(':') + item->displayStringForOutlineColumn();
        }
        return rows;
    }
    // Checks the menu title before choosing the command. A wrong name is only recorded, so the
    // undo still happens and the later steps run on the state they expect. The command goes
    // through the Edit menu and not to the given document, so the document under test has to be
    // the one the menu acts on.
    void undo(TLDocument& document, const QString& name) {
        EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo ") + name);
        choose(QStringLiteral("undo:"));
        Q_UNUSED(document);
    }

    std::unique_ptr<TLApplication> application;
};

// Seven commands leave six undo steps, taken back here newest first. Adding, removing or
// reordering a command means changing the undo sequence at the end in the same way.
TEST_F(ScriptedOutline, TheWindowShowsEachScriptedChangeAndUndoTakesItBack) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    type(QStringLiteral("Alpha"));
    press(Qt::Key_Return);
    type(QStringLiteral("Beta"));
    press(Qt::Key_Escape);
    TLOutlineView* view = viewOf(*document);
    TLItem* root = document->outline()->rootItem();
    // The pointers stay good for naming the rows while the child indexes below shift with each
    // duplicate, move and group.
    TLItem* alpha = root->childAtIndex(0);
    TLItem* beta = root->childAtIndex(1);
    ASSERT_EQ(shown(view), QStringList({"1:Alpha", "1:Beta"}));

    ASSERT_TRUE(run("set", property(alpha, "scriptTopic"), {{"to", "Renamed"}}).succeeded());
    EXPECT_EQ(shown(view), QStringList({"1:Renamed", "1:Beta"}));

    // An end position is given relative to a collection, here Beta's children, so the new row
    // becomes Beta's last child and not the last row of the outline.
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                               Spec::property(nullptr, kit::objectSpecifier(TLItemScriptability::scriptObject(beta)),
                                                                              "scriptChildren")));
    ASSERT_TRUE(run("make", std::nullopt, {{"new", "row"}, {"at", end}, {"with properties", ScriptValue::Record{{"topic", "Child"}}}})
                    .succeeded());
    // Child can be looked for on screen once Beta is open. Expanding adds no undo step: in the
    // sequence below, the step under the duplicate's is already the one for make.
    ASSERT_TRUE(run("set", property(beta, "scriptExpanded"), {{"to", true}}).succeeded());
    EXPECT_EQ(shown(view), QStringList({"1:Renamed", "1:Beta", "2:Child"}));

    ASSERT_TRUE(run("duplicate", row(alpha)).succeeded());
    // The script index counts from 1, so this puts Beta first. Its Child travels with it, ahead of
    // both Renamed rows.
    ASSERT_TRUE(run("set", property(beta, "scriptIndex"), {{"to", 1}}).succeeded());
    EXPECT_EQ(shown(view), QStringList({"1:Beta", "2:Child", "1:Renamed", "1:Renamed"}));

    // The rows are passed as Alpha, Beta but are grouped in outline order, so Beta comes first
    // under the new row. That row has an empty topic, and each grouped row goes one level down:
    // Child moves from 2 to 3.
    const kit::ScriptReply grouped = run("group", ScriptValue(ScriptValue::List{row(alpha), row(beta)}));
    ASSERT_TRUE(grouped.succeeded()) << grouped.errorString.toStdString();
    EXPECT_EQ(shown(view), QStringList({"1:", "2:Beta", "3:Child", "2:Renamed", "1:Renamed"}));
    // Alpha is inside the group now, so the root's second child is the duplicate. Removing it
    // takes the shown rows from five to four.
    ASSERT_TRUE(run("delete", row(root->childAtIndex(1))).succeeded());
    EXPECT_EQ(shown(view).size(), 4);

    undo(*document, QStringLiteral("Remove Row"));
    EXPECT_EQ(shown(view).size(), 5);
    undo(*document, QStringLiteral("Group"));
    EXPECT_EQ(shown(view), QStringList({"1:Beta", "2:Child", "1:Renamed", "1:Renamed"}));
    undo(*document, QStringLiteral("Change Row Order"));
    // The duplicate's step has the same name as the one for make, so the rows compared after each
    // of the two tell them apart.
    undo(*document, QStringLiteral("Insert Row"));
    EXPECT_EQ(shown(view), QStringList({"1:Renamed", "1:Beta", "2:Child"}));
    undo(*document, QStringLiteral("Insert Row"));
    EXPECT_EQ(shown(view), QStringList({"1:Renamed", "1:Beta"}));
    undo(*document, QStringLiteral("Change Topic"));
    EXPECT_EQ(shown(view), QStringList({"1:Alpha", "1:Beta"}));
}

TEST_F(ScriptedOutline, ScriptedIndentAndMoveShowInTheWindowAndUndoTakesThemBack) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    type(QStringLiteral("Alpha"));
    press(Qt::Key_Return);
    type(QStringLiteral("Beta"));
    press(Qt::Key_Return);
    type(QStringLiteral("Gamma"));
    press(Qt::Key_Escape);
    TLOutlineView* view = viewOf(*document);
    TLItem* root = document->outline()->rootItem();
    TLItem* alpha = root->childAtIndex(0);
    TLItem* beta = root->childAtIndex(1);
    TLItem* gamma = root->childAtIndex(2);
    ASSERT_EQ(shown(view), QStringList({"1:Alpha", "1:Beta", "1:Gamma"}));

    // Beta goes under the row above it and is visible there at once, with no script expanding
    // Alpha.
    kit::ScriptReply reply = run("indent", ScriptValue(ScriptValue::List{row(beta)}));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(shown(view), QStringList({"1:Alpha", "2:Beta", "1:Gamma"}));

    // A before position is given relative to a row, unlike an end position, which takes a
    // collection.
    const ScriptValue beforeAlpha(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::Before,
                                                                       kit::objectSpecifier(TLItemScriptability::scriptObject(alpha))));
    reply = run("move", ScriptValue(ScriptValue::List{row(gamma)}), {{"to", beforeAlpha}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(shown(view), QStringList({"1:Gamma", "1:Alpha", "2:Beta"}));

    // Only the start of the title is checked for this step, so the test does not depend on the
    // name the move gives it.
    EXPECT_TRUE(editItem(QStringLiteral("undo:"))->title().startsWith(QStringLiteral("Undo"))) << "the move's step";
    choose(QStringLiteral("undo:"));
    EXPECT_EQ(shown(view), QStringList({"1:Alpha", "2:Beta", "1:Gamma"}));
    undo(*document, QStringLiteral("Indent"));
    EXPECT_EQ(shown(view), QStringList({"1:Alpha", "1:Beta", "1:Gamma"}));

    // Organized by a column no row has a value in: under one new row with an empty title.
    const auto columns = Spec::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptColumns");
    reply = run("make", std::nullopt,
                {{"new", "column"},
                 {"at", ScriptValue(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End, columns))},
                 {"with properties", ScriptValue::Record{{"title", "Kind"}, {"id", "kind-column"}}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // The column is found again by the id that make was given, so the specifier does not depend on
    // its place or title.
    const auto kind = Spec::uniqueID(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptColumns",
                                     QStringLiteral("kind-column"));
    reply = run("organize", ScriptValue(ScriptValue::List{row(alpha), row(gamma)}),
                {{"by", ScriptValue(kind)}, {"under", ScriptValue(kit::objectSpecifier(kit::ScriptObject::of(document)))}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // Alpha and Gamma share the missing value and end up together under one new row. Beta was not
    // in the list and stays at the top level, which leaves the root with two children.
    ASSERT_EQ(root->countOfChildren(), 2);
    EXPECT_EQ(shown(view).first(), QStringLiteral("1:Beta"));
    EXPECT_EQ(shown(view).at(1), QStringLiteral("1:"));
    EXPECT_EQ(root->childAtIndex(1)->countOfChildren(), 2);
    // One undo takes back the whole organize, both the new row and the moves into it.
    choose(QStringLiteral("undo:"));
    EXPECT_EQ(shown(view), QStringList({"1:Alpha", "1:Beta", "1:Gamma"}));
}

TEST_F(ScriptedOutline, AScriptedColumnShowsInTheWindowAndUndoTakesItBack) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    press(Qt::Key_Escape);
    TLOutlineView* view = viewOf(*document);
    auto titles = [view] {
        QStringList list;
        for (TLTableColumn* column : view->outlineTableColumns())
            list << column->title();
        return list;
    };
    // The columns a new document starts with are recorded, so the later checks ask only for what
    // the script added after them.
    const QStringList before = titles();
    const auto columns = Spec::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptColumns");
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End, columns));
    const kit::ScriptReply made = run("make", std::nullopt,
                                      {{"new", "column"}, {"at", end},
                                       {"with properties", ScriptValue::Record{{"title", "Effort"}, {"id", "effort-column"}}}});
    ASSERT_TRUE(made.succeeded()) << made.errorString.toStdString();
    EXPECT_EQ(titles(), before + QStringList{"Effort"});

    const auto effort = Spec::uniqueID(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptColumns",
                                       QStringLiteral("effort-column"));
    // The specifier uses the id, so it still finds the column after the title has changed.
    ASSERT_TRUE(run("set", ScriptValue(Spec::property(nullptr, effort, "scriptTitle")), {{"to", "Cost"}}).succeeded());
    EXPECT_EQ(titles(), before + QStringList{"Cost"});

    undo(*document, QStringLiteral("Change Column Title"));
    EXPECT_EQ(titles(), before + QStringList{"Effort"});
    EXPECT_TRUE(editItem(QStringLiteral("undo:"))->title().startsWith(QStringLiteral("Undo "))) << "the new column's step";
    choose(QStringLiteral("undo:"));
    EXPECT_EQ(titles(), before);
}

TEST_F(ScriptedOutline, ImportedRowsShowAndUndoGoesAndCopiedRowsPasteIntoAnotherWindow) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    type(QStringLiteral("Alpha"));
    press(Qt::Key_Escape);
    TLOutlineView* view = viewOf(*document);
    auto folder = kit::TemporaryDirectory::make();
    ASSERT_TRUE(folder);
    // Returns the file as a URL value for a command. The QFile closes when the lambda returns, so
    // the bytes have been written out before the import reads them.
    auto write = [&](const QString& name, const QByteArray& contents) {
        QFile file(QDir(folder->path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return ScriptValue(QUrl::fromLocalFile(file.fileName()));
    };
    // The leading tab makes the second line a child of the first, which is why Indented is
    // expected at level 2.
    const ScriptValue text = write(QStringLiteral("plain.txt"), "From text\n\tIndented\n");
    const ScriptValue opml = write(QStringLiteral("list.opml"),
                                   "<?xml version=\"1.0\"?><opml version=\"2.0\"><head/><body>"
                                   "<outline text=\"From OPML\"/></body></opml>");
    const auto rows = Spec::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptChildren");
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End, rows));
    const kit::ScriptReply imported = run("import", ScriptValue(ScriptValue::List{text, opml}), {{"at", end}});
    ASSERT_TRUE(imported.succeeded()) << imported.errorString.toStdString();
    // The outline is compared in full but the view only in part, since Indented is on screen only
    // if its parent is expanded.
    EXPECT_EQ(describe(document->outline()), QStringList({"1:Alpha", "1:From text", "2:Indented", "1:From OPML"}));
    EXPECT_EQ(shown(view).mid(0, 2), QStringList({"1:Alpha", "1:From text"}));
    EXPECT_TRUE(shown(view).contains(QStringLiteral("1:From OPML")));

    // The import sets no undo name of its own.
    EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo"));
    // Both files came in with one command, so one undo removes the rows of both.
    choose(QStringLiteral("undo:"));
    EXPECT_EQ(shown(view), QStringList({"1:Alpha"}));
    EXPECT_EQ(describe(document->outline()), QStringList({"1:Alpha"}));

    TLItem* alpha = document->outline()->rootItem()->childAtIndex(0);
    const kit::ScriptReply copied = run("copy", row(alpha));
    ASSERT_TRUE(copied.succeeded()) << copied.errorString.toStdString();
    auto other = newDocument();
    ASSERT_TRUE(other);
    // Escape ends any typing in the new window first, so the paste goes to the outline and not
    // into a cell being edited.
    press(Qt::Key_Escape);
    press(Qt::Key_V, Qt::ControlModifier);
    settle();
    // Looks for the row among the others, since the new document may already hold one of its own.
    EXPECT_TRUE(describe(other->outline()).contains(QStringLiteral("1:Alpha"))) << describe(other->outline()).join('|').toStdString();
}

} // namespace


// The document's selection, focus, named styles, styles, sorting and save identifier as scripts see them, and the
// content tree controller's column and editing hooks behind them.
#include "Tests/App/AppleScript/ScriptingDocumentFixture.h"

#include "App/AppleScript/TLColumnScriptability.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLScriptCell.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskInspector/VIInspectionSet.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Scripting/ScriptCommand.h"

namespace {

using kit::ScriptValue;
using Spec = kit::ScriptObjectSpecifier;

// Each test starts from a document whose root row holds A, B and C, with Under B as B's only
// child. The helpers reach that document two ways: through script commands built from object
// specifiers, and directly through the document, its window's tree controller and the outline
// view. A test can therefore change something one way and check it the other.
class TLDocumentSelectionTest : public ScriptingDocumentTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the outline used on the next line is ready only
        // after it.
        ScriptingDocumentTest::SetUp();
        root = outline->rootItem();
        a = add(root, "A");
        b = add(root, "B");
        underB = add(b, "Under B");
        c = add(root, "C");
        // The rows were added to the model directly, so the view is laid out once they are all
        // there and before a test selects or edits in it.
        view()->layoutCells();
    }
    // The child count serves as the insertion index, so each call appends and the order of the
    // calls in SetUp is the order of the rows.
    TLItem* add(TLItem* parent, const QString& topic) {
        return parent->makeChildAtIndex(parent->countOfChildren(), TLColumnType::richTextValue(topic));
    }
    kit::ScriptObject self() const { return kit::ScriptObject::of(document); }
    ScriptValue property(const QString& key) const { return ScriptValue(Spec::property(nullptr, kit::objectSpecifier(self()), key)); }
    // Hands back the reply unchecked, so that a test can also look at a refusal. The get helper
    // below expects success and records a failure itself.
    kit::ScriptReply set(const QString& key, const ScriptValue& value) const { return run("set", property(key), {{"to", value}}); }
    ScriptValue get(const QString& key) const {
        const kit::ScriptReply reply = run("get", property(key));
        EXPECT_TRUE(reply.succeeded()) << key.toStdString() << ": " << reply.errorString.toStdString();
        return reply.result;
    }
    // Gives a specifier, the form in which commands name a row. The rows helper below gives the
    // objects themselves, the form in which a reply lists them, and so builds expected results.
    static ScriptValue rowSpecifier(TLItem* row) { return ScriptValue(kit::objectSpecifier(TLItemScriptability::scriptObject(row))); }
    static ScriptValue columnSpecifier(TLColumn* column) {
        return ScriptValue(kit::objectSpecifier(TLColumnScriptability::scriptObject(column)));
    }
    static ScriptValue rows(std::initializer_list<TLItem*> items) {
        ScriptValue::List list;
        for (TLItem* item : items)
            list.append(TLItemScriptability::scriptObject(item));
        return list;
    }
    // Asks the document without a script command, so a check made with it doesn't depend on
    // specifiers being resolved.
    QList<TLItem*> selectedRows() const { return document->scriptSelectedRows(); }
    ContentTreeController* tree() const { return document->windowController()->treeController(); }
    TLOutlineView* view() const { return document->windowController()->tlContentViewController()->outlineView(); }
    TLColumn* topic() const { return schema->outlineColumn(); }

    TLItem* root = nullptr;
    TLItem* a = nullptr;
    TLItem* b = nullptr;
    TLItem* underB = nullptr;
    TLItem* c = nullptr;
};

TEST_F(TLDocumentSelectionTest, RowSelectionIsSetAddedToAndTakenFrom) {
    // C is given before A, to show that the order of the request isn't kept.
    ASSERT_TRUE(set("scriptSelectedRows", ScriptValue(ScriptValue::List{rowSpecifier(c), rowSpecifier(a)})).succeeded());
    EXPECT_EQ(selectedRows(), QList<TLItem*>({a, c})) << "in view order";
    EXPECT_EQ(get("scriptSelectedRows"), rows({a, c}));
    // Specifier indexes count from zero: with A and C selected, index 1 is C.
    const kit::ScriptReply second =
        run("get", ScriptValue(Spec::index(nullptr, kit::objectSpecifier(self()), "scriptSelectedRows", 1)));
    EXPECT_EQ(second.result.toObject().as<TLItem>(), c);

    // A row under a collapsed parent has no view row: adding it changes nothing.
    document->addObjects({TLItemScriptability::scriptObject(b), TLItemScriptability::scriptObject(underB)},
                         QStringLiteral("scriptSelectedRows"), nullptr);
    // The selection was A and C. Of the two rows added only B joins it, and it takes its place
    // between them.
    EXPECT_EQ(selectedRows(), QList<TLItem*>({a, b, c}));
    document->removeObjects({TLItemScriptability::scriptObject(a)}, QStringLiteral("scriptSelectedRows"));
    EXPECT_EQ(selectedRows(), QList<TLItem*>({b, c}));

    {
        // An object of the wrong kind doesn't raise here: it leaves one diagnostic message and the
        // selection as it was. The inner block ends the capture before the next checks.
        VBDiagnosticCapture capture;
        document->addObjects({TLColumnScriptability::scriptObject(topic())}, QStringLiteral("scriptSelectedRows"), nullptr);
        EXPECT_EQ(capture.backtraceMessages(), QStringList{VBNotReachedMessage}) << "a column is no row";
    }
    EXPECT_EQ(selectedRows(), QList<TLItem*>({b, c}));
    try {
        // The list is empty, so it is the key alone that raises.
        document->addObjects({}, QStringLiteral("namedStyles"), nullptr);
        ADD_FAILURE() << "an unknown key raises";
    } catch (const kit::Exception& error) {
        EXPECT_EQ(error.reason(), QStringLiteral("Unrecognized container property 'namedStyles'"));
    }
}

TEST_F(TLDocumentSelectionTest, ColumnsAreSelectedWithAndWithoutExtending) {
    TLColumn* effort = addColumn(TLColumnType::defaultColumnType(), QStringLiteral("Effort"));
    // The new column needs a layout before it can be selected in the view.
    view()->layoutCells();
    tree()->scriptSelectModelColumns({topic()}, false);
    EXPECT_EQ(tree()->scriptSelectedColumns(), QList<TLColumn*>({topic()}));
    // The second argument chooses between extending and replacing: true keeps the topic column and
    // adds Effort, while false further down leaves Effort alone.
    tree()->scriptSelectModelColumns({effort}, true);
    EXPECT_EQ(tree()->scriptSelectedColumns(), QList<TLColumn*>({topic(), effort}));
    EXPECT_EQ(tree()->valueInScriptSelectedColumnsAtIndex(1), effort);
    // Two columns are selected, so index 2 is one past the end. It gives null and doesn't raise.
    EXPECT_EQ(tree()->valueInScriptSelectedColumnsAtIndex(2), nullptr);
    tree()->scriptSelectModelColumns({effort}, false);
    EXPECT_EQ(tree()->scriptSelectedColumns(), QList<TLColumn*>({effort}));
    EXPECT_EQ(kit::countOfKey(self(), "scriptSelectedColumns"), 1);

    // Adding to the key extends the selection, so the topic column joins Effort and two are
    // selected. Removing Effort then leaves the topic column.
    document->addObjects({TLColumnScriptability::scriptObject(topic())}, QStringLiteral("scriptSelectedColumns"), nullptr);
    EXPECT_EQ(tree()->scriptSelectedColumns().size(), 2);
    document->removeObjects({TLColumnScriptability::scriptObject(effort)}, QStringLiteral("scriptSelectedColumns"));
    EXPECT_EQ(tree()->scriptSelectedColumns(), QList<TLColumn*>({topic()}));

    // The select command takes columns too.
    ASSERT_TRUE(run("select", columnSpecifier(effort)).succeeded());
    EXPECT_EQ(tree()->scriptSelectedColumns(), QList<TLColumn*>({effort}));
    ASSERT_TRUE(run("select", columnSpecifier(topic()), {{"extending", true}}).succeeded());
    EXPECT_EQ(tree()->scriptSelectedColumns().size(), 2);
}

TEST_F(TLDocumentSelectionTest, TheSelectCommandSortsOutWhatItIsGiven) {
    ASSERT_TRUE(run("select", ScriptValue(ScriptValue::List{rowSpecifier(a), rowSpecifier(c)})).succeeded());
    EXPECT_EQ(selectedRows(), QList<TLItem*>({a, c}));
    // An empty list reaches the document itself.
    kit::ScriptCommand extending(QStringLiteral("select"), {{QStringLiteral("ExtendSelection"), true}});
    extending.setDirectParameter(ScriptValue(ScriptValue::List{}));
    document->handleSelectScriptCommand(extending);
    EXPECT_EQ(selectedRows(), QList<TLItem*>({a, c})) << "an empty extending selection changes nothing";
    // Without the flag the new selection replaces the old one, so an empty list clears it.
    kit::ScriptCommand replacing(QStringLiteral("select"), {});
    replacing.setDirectParameter(ScriptValue(ScriptValue::List{}));
    document->handleSelectScriptCommand(replacing);
    EXPECT_TRUE(selectedRows().isEmpty());

    // The command refuses a list that mixes rows and columns. Calling selectObjects directly, as
    // below, goes by the first object instead.
    const kit::ScriptReply mixed = run("select", ScriptValue(ScriptValue::List{rowSpecifier(a), columnSpecifier(topic())}));
    EXPECT_EQ(mixed.errorNumber, kit::ScriptError::ArgumentsWrong);
    EXPECT_EQ(mixed.errorString, QStringLiteral("Don't know how to select objects of this type"));

    // Selecting by kind: the first object decides; a cell opens for editing; anything else raises.
    document->selectObjects({TLItemScriptability::scriptObject(b)}, false);
    EXPECT_EQ(selectedRows(), QList<TLItem*>({b}));
    // Extending adds A to the selected B, and the result again reads in view order.
    document->selectObjects({TLItemScriptability::scriptObject(a)}, true);
    EXPECT_EQ(selectedRows(), QList<TLItem*>({a, b}));
    document->selectObjects({kit::ScriptObject::of(TLScriptCell::make(c, topic()))}, false);
    EXPECT_TRUE(view()->isEditing());
    // A document is neither row, column nor cell.
    EXPECT_THROW(document->selectObjects({kit::ScriptObject::of(document)}, false), kit::Exception);
}

TEST_F(TLDocumentSelectionTest, EditingACellRefocusesAndReportsWhatFails) {
    document->windowController()->setFocusItems({a});
    // With only A in focus, C is outside the shown tree and has no node. The test depends on this,
    // since the edit below has to bring C into view first.
    ASSERT_FALSE(tree()->nodeForObject(c));
    // Succeeds by moving the focus: afterwards C is the only focused row, and A has lost its
    // place.
    EXPECT_TRUE(tree()->scriptEditItem(c, topic(), {0, 1}));
    EXPECT_EQ(document->windowController()->focusItems(), QList<TLItem*>({c})) << "the row alone";
    EXPECT_TRUE(view()->isEditing());
    // Ends the edit that is still open before the focus changes again.
    view()->commitEditing();

    // Empties the focus so that A is shown again, which leaves the hidden column as the reason for
    // the refusal below.
    document->windowController()->setFocusItems({});

    // A column the window doesn't show has no cell to edit.
    TLColumn* hidden = addColumn(TLColumnType::defaultColumnType(), QStringLiteral("Hidden"));
    ASSERT_TRUE(run("set", ScriptValue(Spec::property(nullptr, kit::objectSpecifier(TLColumnScriptability::scriptObject(hidden)),
                                                      "scriptVisible")),
                    {{"to", false}})
                    .succeeded());
    // Through the select command a cell that can't be edited comes back as an error with a
    // message. A direct call to scriptEditItem, as at the end of this test, just returns false.
    const kit::ScriptReply refused = run("select", ScriptValue(TLScriptCell::make(a, hidden)->objectSpecifier()));
    EXPECT_EQ(refused.errorNumber, kit::ScriptError::ReceiversCantHandleCommand);
    EXPECT_EQ(refused.errorString, QStringLiteral("Cannot select the cell."));
    // A row of no tree has no node.
    auto loose = TLItem::create(schema);
    EXPECT_FALSE(tree()->scriptEditItem(loose.get(), topic(), {0, 0}));
}

TEST_F(TLDocumentSelectionTest, FocusedRowsAndScrollingFollowTheFrontWindow) {
    // The focus is set as C, B and reads back as B, C.
    document->windowController()->setFocusItems({c, b});
    EXPECT_EQ(get("scriptFocusedItems"), rows({b, c})) << "in outline order";
    // Given the document itself and no rows, unhoist empties the whole focus.
    ASSERT_TRUE(run("unhoist", ScriptValue(kit::objectSpecifier(self()))).succeeded());
    EXPECT_EQ(kit::countOfKey(self(), "scriptFocusedItems"), 0);

    // What an inspector would show: the rows selected in the outline, once it has the keyboard.
    document->setScriptSelectedRows({TLItemScriptability::scriptObject(c)});
    const VIInspectionSet inspected = tree()->scriptCopySelectionSet();
    // The set holds tree nodes and not the rows themselves, so the first node is compared with the
    // one the controller keeps for C.
    EXPECT_EQ(VIInspectionSet::firstObjectOfType<TLItemTreeNode>(inspected.objects()), tree()->nodeForObject(c));

    // One capture covers both scrolls. It must still be empty after the first, or the single
    // message expected at the end couldn't be put down to the foreign node.
    VBDiagnosticCapture capture;
    tree()->scriptScrollNodeToVisible(tree()->nodeForObject(c));
    EXPECT_TRUE(capture.isEmpty());
    // A second controller over the same outline makes nodes of its own, so its node for C stands
    // for the same row but doesn't belong to the window's tree.
    TLItemTreeController elsewhere(outline);
    elsewhere.setContent(root);
    elsewhere.arrangeTree();
    tree()->scriptScrollNodeToVisible(elsewhere.nodeForObject(c));
    EXPECT_EQ(capture.backtraceMessages(), QStringList{VBNotReachedMessage}) << "another tree's node";
}

TEST_F(TLDocumentSelectionTest, NamedStylesAreMadeRenamedAndRemovedWithTheirUndoNames) {
    VSNamedStyleList& list = outline->styleContext()->namedStyleList();
    // The list may already hold styles, so positions are counted from here: with n styles before,
    // an appended one lands at index n.
    const int before = list.count();
    // Names the end of the document's named styles, which is why the new style is appended and not
    // put first.
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                               Spec::property(nullptr, kit::objectSpecifier(self()), "namedStyles")));
    const kit::ScriptReply made =
        run("make", std::nullopt, {{"new", "named style"}, {"at", end}, {"with properties", ScriptValue::Record{{"name", "Quote"}}}});
    ASSERT_TRUE(made.succeeded()) << made.errorString.toStdString();
    ASSERT_EQ(list.count(), before + 1);
    EXPECT_EQ(list.styleAtIndex(before)->name(), QStringLiteral("Quote")) << "appended";
    EXPECT_EQ(undoName(), QStringLiteral("Insert Named Style"));
    // The reply refers to the very object in the list, so the addresses are compared and not just
    // the names.
    EXPECT_EQ(made.result.toObject().as<VSNamedStyle>(), list.styleAtIndex(before).get());

    const auto quote = Spec::name(nullptr, kit::objectSpecifier(self()), "namedStyles", QStringLiteral("Quote"));
    EXPECT_EQ(run("get", ScriptValue(Spec::property(nullptr, quote, "scriptDocument"))).result.toObject().as<TLDocument>(),
              document.get());
    // This specifier finds the style by the name Quote, so the rename is its last use. From here
    // the style is found by its index or as Aside.
    ASSERT_TRUE(run("set", ScriptValue(Spec::property(nullptr, quote, "name")), {{"to", "Aside"}}).succeeded());
    EXPECT_EQ(list.styleAtIndex(before)->name(), QStringLiteral("Aside"));

    auto first = VSNamedStyle::create(outline->styleContext(), QStringLiteral("First"));
    kit::insertInKey(self(), "namedStyles", kit::ScriptObject::of(first), 0);
    EXPECT_EQ(list.styleAtIndex(0), first);
    // Putting First at index 0 has moved the others up by one, so Aside's place is looked up
    // again: if it was appended at n, it is now at n + 1.
    const int asideIndex = list.indexOfStyle(list.styleWithName(QStringLiteral("Aside")).get());
    kit::removeFromKeyAtIndex(self(), "namedStyles", asideIndex);
    EXPECT_FALSE(list.styleWithName(QStringLiteral("Aside")));
    EXPECT_EQ(undoName(), QStringLiteral("Remove Named Style"));
    // A wrong kind raises here, unlike a column added to the selected rows, which is only
    // reported.
    EXPECT_THROW(kit::insertInKey(self(), "namedStyles", kit::ScriptObject::of(outline->baseStyle()), -1), kit::Exception)
        << "a plain style is no named style";
}

TEST_F(TLDocumentSelectionTest, StylesSortingAndTheSaveIdentifier) {
    // Gives the base style a value of its own, so that there is something for the missing value to
    // drop.
    outline->baseStyle()->setValueForAttributeKey(20.0, VSStyleAttribute::fontSize()->key(), false);
    ASSERT_TRUE(set("baseStyle", ScriptValue()).succeeded());
    EXPECT_FALSE(outline->baseStyle()->hasLocalValueForAttribute(VSStyleAttribute::fontSize())) << "missing value drops its own values";
    // A number is no style. The message names the style that was being set, so a script can tell
    // which assignment was refused.
    const kit::ScriptReply refused = set("columnTitleStyle", 3);
    EXPECT_FALSE(refused.succeeded());
    EXPECT_TRUE(refused.errorString.contains(QStringLiteral("the column header"))) << refused.errorString.toStdString();

    ASSERT_TRUE(set("scriptSortingPostponed", true).succeeded());
    EXPECT_TRUE(tree()->delaySorting());
    EXPECT_EQ(get("scriptSortingPostponed"), ScriptValue(true));

    ASSERT_TRUE(set("scriptStatusSortOrder", ScriptValue::code(kit::fourCharCode("TLs2"))).succeeded());
    EXPECT_EQ(get("scriptStatusSortOrder"), ScriptValue::code(kit::fourCharCode("TLs2")));

    EXPECT_TRUE(get("scriptSaveIdentifier").isMissing());
    ASSERT_TRUE(set("scriptSaveIdentifierEnabled", true).succeeded());
    auto folder = kit::TemporaryDirectory::make();
    ASSERT_TRUE(folder);
    const QString path = folder->filePath(QStringLiteral("Saved.tloutline"));
    // The identifier is already enabled at this point, so its absence after the export comes from
    // the export and not from the setting.
    ASSERT_TRUE(run("export", ScriptValue(kit::objectSpecifier(self())), {{"to", folder->filePath("Copy.opml")}}).succeeded());
    EXPECT_TRUE(get("scriptSaveIdentifier").isMissing()) << "an export is no save of the document";
    ASSERT_TRUE(run("save", ScriptValue(kit::objectSpecifier(self())), {{"in", path}}).succeeded());
    const ScriptValue first = get("scriptSaveIdentifier");
    ASSERT_EQ(first.type(), ScriptValue::Type::Text);
    // The first save gave the document its file, so this one needs no "in" argument.
    ASSERT_TRUE(run("save", ScriptValue(kit::objectSpecifier(self()))).succeeded());
    EXPECT_NE(get("scriptSaveIdentifier"), first) << "each save records a fresh one";
}

TEST_F(TLDocumentSelectionTest, TheTitleIsRichText) {
    outline->setOutlineTitle(QStringLiteral("Plans"));
    // Declared outside the inner block so that the text storage outlives the script value it was
    // taken from.
    std::shared_ptr<VSStyledTextStorage> lent;
    {
        const ScriptValue title = get("scriptTitle");
        // The bare pointer is good only as long as the script value above holds the object, so it
        // isn't used past this block.
        const VSScriptText* text = title.toObject().as<VSScriptText>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), QStringLiteral("Plans"));
        const kit::ScriptReply asText = run("get", property("scriptTitle"), {{"as", "text"}});
        EXPECT_EQ(asText.result, ScriptValue(QStringLiteral("Plans")));
        // The specifier is made from the text object that was returned, not from the document's
        // scriptTitle property, so it tests that the object can name itself.
        EXPECT_EQ(run("get", ScriptValue(Spec::property(nullptr, kit::objectSpecifier(title.toObject()), "fontSize"))).result,
                  ScriptValue(text->fontSize()))
            << "its specifier reaches it again";
        lent = text->textStorage();
    }
    ASSERT_TRUE(lent);
    // The range {0, 5} covers the whole of "Plans". "Goals" is five characters long too, so the
    // same range covers the whole title again at the end of the test.
    lent->replaceCharacters({0, 5}, QStringLiteral("Goals"));
    EXPECT_EQ(outline->outlineTitle(), QStringLiteral("Goals")) << "an edit of the lent text is the title's";

    // Text lent to a script outlives the document without calling back into it.
    std::weak_ptr<TLDocument> gone = document;
    document->close();
    document.reset();
    EXPECT_TRUE(gone.expired());
    // The document is gone by now, so this edit would go wrong if the storage still tried to tell
    // it about changes.
    lent->replaceCharacters({0, 5}, QStringLiteral("Later"));
}

TEST_F(TLDocumentSelectionTest, AWindowlessDocumentHasNoSelectionOrSorting) {
    // Made directly and not through a document controller, so that it has no window.
    auto bare = std::make_shared<TLDocument>();
    ASSERT_TRUE(bare->initWithType(TLUTI::tloutlinePackage()));
    EXPECT_TRUE(bare->scriptSelectedRows().isEmpty());
    EXPECT_TRUE(bare->scriptSelectedColumns().isEmpty());
    EXPECT_TRUE(bare->scriptFocusedItems().isEmpty());
    EXPECT_FALSE(bare->scriptSortingPostponed());
    // The setting is kept by the window's tree controller, so without a window the assignment is
    // dropped and still reads false.
    bare->setScriptSortingPostponed(true);
    EXPECT_FALSE(bare->scriptSortingPostponed());
    // Neither this call nor the next has a selection to change, and neither may raise.
    bare->selectObjects({TLItemScriptability::scriptObject(bare->outline()->rootItem())}, false);
    bare->addObjects({}, QStringLiteral("scriptSelectedRows"), nullptr);
}

TEST_F(TLDocumentSelectionTest, RowsInsertedIntoTheDocumentGoToItsRootRow) {
    // The container, key and index go in by pointer and can be rewritten by the call, so they have
    // to be variables.
    kit::ScriptObject container = self();
    QString key = QStringLiteral("scriptChildren");
    int index = 2;
    EXPECT_TRUE(document->getAlternateInsertionContainer(&container, &key, &index));
    EXPECT_EQ(container.as<TLItem>(), root);
    EXPECT_EQ(index, 2);
    // The first call left the root row in the container, so container and key are set again before
    // the second question.
    container = self();
    key = QStringLiteral("scriptColumns");
    EXPECT_TRUE(document->getAlternateInsertionContainer(&container, &key, &index));
    EXPECT_EQ(container.as<TLDocument>(), document.get()) << "columns stay with the document";
    EXPECT_EQ(get("sections"), rows({a, b, c}));
    // Descendants are counted from zero, each row before its children: A is 0, B is 1, Under B is
    // 2 and C is 3. Index 2 therefore becomes child 0 of B.
    const std::optional<TLItemLocation> location = document->convertDescendentIndexToItemLocation(2);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->parent(), b) << "the third descendant is B's first child";
    EXPECT_EQ(location->childIndex(), 0);
}

} // namespace

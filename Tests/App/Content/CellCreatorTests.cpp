/*
 * Checks how a model column becomes a cell creator, and how a view column is brought in line with
 * its model column. The cell tests ask dataCellCreatorForModelColumn for a creator and inspect the
 * cells it makes. The settings and width tests go through updateTableColumn or the fixture's make,
 * then read the view column and the width in the editor state, which the update both reads and
 * writes. Schema, layout, editor state and controller come from the fixture; the two host tests at
 * the end need none of it.
 */
#include "Tests/App/Content/ColumnsFixture.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include "App/Content/InlineNotesAttachmentCellHost.h"
#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLTreeController.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLView/TLDatePickerCell.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLSmartCompletionCell.h"

#include <QComboBox>

namespace {

using CellCreatorTest = ColumnsFixture;

// A column type of values the content area has no cell for (a plug-in's type, say).
class UnknownColumnType : public TLColumnType {
public:
    QString identifier() const override { return QStringLiteral("test.unknown"); }
    QString displayName() const override { return QStringLiteral("Unknown"); }
    // The lookup finds no cell for this value class, so the type takes the path that logs and
    // returns null.
    TLValueClass valueClass() const override { return static_cast<TLValueClass>(99); }
    quint32 scriptCode() const override { return 0; }
    TLSortKey sortKey(const QVariant&) const override { return {}; }
};

// Flattens a creator to one string, so a single table can compare plain and wrapped cells. A null
// creator gives "none", a wrapping one gives outer(inner), as in TLOutlineCell(TLCheckboxCell).
// One level of wrapping is described.
QString cellKind(const TLTableColumnCellCreator::Ptr& creator) {
    if (!creator)
        return QStringLiteral("none");
    if (const auto& content = creator->contentCellCreator())
        return creator->cellClassName() + u'(' + content->cellClassName() + u')';
    return creator->cellClassName();
}

TEST_F(CellCreatorTest, EachColumnTypeGetsItsCell) {
    struct Case {
        const TLColumnType* type;
        bool outline;
        const char* expected;
    };
    const Case cases[] = {
        {TLRichTextColumnType::shared(), false, "TLLiveTextFieldCell"},
        {TLRichTextColumnType::shared(), true, "TLOutlineCell(TLLiveTextFieldCell)"},
        {TLCheckboxColumnType::shared(), false, "TLCheckboxCell"},
        {TLCheckboxColumnType::shared(), true, "TLOutlineCell(TLCheckboxCell)"},
        {TLDateColumnType::shared(), false, "TLDatePickerCell"},
        {TLNumberColumnType::shared(), false, "TLLiveTextFieldCell"},
        {TLDurationColumnType::shared(), false, "TLLiveTextFieldCell"},
        {TLEnumerationColumnType::shared(), false, "TLSmartCompletionCell"},
        {TLEnumerationColumnType::shared(), true, "TLOutlineCell(TLSmartCompletionCell)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->identifier().toStdString() + (c.outline ? " outline" : ""));
        // The role alone decides the wrapping: the same type gives TLCheckboxCell as a User column
        // and TLOutlineCell(TLCheckboxCell) as an Outline column.
        auto column = TLColumn::create(c.type, schema(), {}, c.outline ? TLColumnRole::Outline : TLColumnRole::User);
        const auto creator =
            CommonContentItemTreeController::dataCellCreatorForModelColumn(column.get(), nullptr, false);
        EXPECT_EQ(cellKind(creator), c.expected);
        ASSERT_NE(creator->makeCell(), nullptr);
    }
    // The note column is a note icon, never wrapped.
    EXPECT_EQ(
        cellKind(CommonContentItemTreeController::dataCellCreatorForModelColumn(schema()->noteColumn(), nullptr, true)),
        "TLNoteIconCell");
}

TEST_F(CellCreatorTest, UnknownColumnTypeGivesNoCellAndOneLogLine) {
    // Declared before the column that is created with its address, so it is destroyed after it.
    UnknownColumnType type;
    auto column = TLColumn::create(&type, schema(), "odd");
    MessageCapture capture;
    EXPECT_EQ(CommonContentItemTreeController::dataCellCreatorForModelColumn(column.get(), nullptr, false), nullptr);
    // The messages are copied before updateTableColumn runs below, so whatever that second lookup
    // logs is not part of the count of one.
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "Unknown column type 'test.unknown'");

    // The view column is still made, without cells.
    auto view =
        TableColumn::initWithRowLayout(&layout, "odd", TLTableColumnValueClass::String, treeColumn(column.get()));
    controller->updateTableColumn(view.get(), column.get());
    EXPECT_EQ(view->cellCreator(), nullptr);
}

TEST_F(CellCreatorTest, PopUpListCellsCompleteFromTheListInRankOrder) {
    TLColumn* list = addColumn(TLEnumerationColumnType::shared(), "pick");
    TLEnumeration* members = list->enumeration();
    members->addMemberWithName("High");
    members->addMemberWithName("Low");
    const auto creator = CommonContentItemTreeController::dataCellCreatorForModelColumn(list, nullptr, false);
    // The list is reordered after the creator exists. The members were added as High, Low, so a
    // result of Low, High shows that the cell follows the current ranks and not the order of
    // adding.
    members->moveMembers({members->memberForString("Low")}, 0);

    auto cell = creator->makeCell();
    auto* popUp = dynamic_cast<TLSmartCompletionCell*>(cell.get());
    ASSERT_NE(popUp, nullptr);
    ASSERT_NE(popUp->treeController(), nullptr);
    // The tree is arranged before its children are read, because the ranks changed after the
    // creator was made.
    popUp->treeController()->arrangeTree();
    QStringList names;
    for (const QVariant& object : popUp->treeController()->rootNode()->childObjects())
        names << object.value<TLEnumerationMemberPtr>()->name();
    EXPECT_EQ(names, (QStringList{"Low", "High"}));
    // Cells of one creator share the prototype's tree controller.
    auto second = creator->makeCell();
    EXPECT_EQ(dynamic_cast<TLSmartCompletionCell*>(second.get())->treeController(), popUp->treeController());

    // The editor offers the list as it is when editing begins.
    members->addMemberWithName("Urgent");
    // The editor learns its list from the column in the context. The cell was made before Urgent
    // was added, yet Urgent has to be offered.
    TLCellContext context;
    context.modelColumn = list;
    // Without a parent widget nothing else deletes the editor, so the test owns it.
    std::unique_ptr<QWidget> editor(popUp->newEditor(nullptr, {}, context));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Low", "High", "Urgent"}));

    const auto formatter = popUp->formatter().value<TLFormatterPtr>();
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter->stringForObjectValue(QVariant::fromValue(members->memberForString("High"))), "High");
    // Lower-case "low" finds the member Low: reading typed text ignores case, while display keeps
    // the member's own spelling.
    EXPECT_EQ(formatter->objectValueForString("low").value<TLEnumerationMemberPtr>(), members->memberForString("Low"));
}

TEST_F(CellCreatorTest, DateCellsTakeTheColumnsFormatterWhenTheCreatorIsMade) {
    TLColumn* date = addColumn(TLDateColumnType::shared(), "due");
    const auto creator = CommonContentItemTreeController::dataCellCreatorForModelColumn(date, nullptr, false);
    // Read after the creator is made and before the cell is. A default date fixed together with
    // the creator would normally be earlier than this and fail the check.
    const QDateTime before = QDateTime::currentDateTime();
    auto cell = creator->makeCell();
    auto* picker = dynamic_cast<TLDatePickerCell*>(cell.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_GE(picker->defaultDate(), before);
    EXPECT_EQ(picker->formatter().value<TLFormatterPtr>(), date->formatter().value<TLFormatterPtr>());
}

TEST_F(CellCreatorTest, NoteColumnBecomesANoteIconColumn) {
    TLColumn* note = schema()->noteColumn();
    // Set so that the invalid background below means something: the note column's view must ignore
    // a colour the model column does have.
    note->setBackgroundColor(Qt::red);
    auto view = make(note);

    EXPECT_FALSE(view->backgroundColor().isValid());
    EXPECT_FALSE(view->canBeRemoved());
    EXPECT_FALSE(view->prints());
    EXPECT_TRUE(view->isNoteIconColumn());
    EXPECT_FALSE(view->shouldAllowRichText());
    // A note icon column is as wide as its cell needs, and that width is stored in the editor
    // state too.
    EXPECT_DOUBLE_EQ(view->width(), view->cellCreator()->minimumWidthForCell());
    EXPECT_DOUBLE_EQ(state.editorStateForColumn(note)->width(), view->width());
}

TEST_F(CellCreatorTest, CopiesTheModelColumnsSettings) {
    TLColumn* topic = schema()->outlineColumn();
    topic->setTitle("Topic");
    topic->setAlignment(TLColumnAlignment::Center);
    topic->setBackgroundColor(Qt::green);
    // Printing is switched off for one column only, so the two views show a copied value next to
    // the default.
    topic->setPrints(false);
    TLColumn* done = addColumn(TLCheckboxColumnType::shared(), "done");
    auto topicView = make(topic);
    auto doneView = make(done, 1);

    EXPECT_EQ(topicView->title(), "Topic");
    EXPECT_EQ(topicView->alignment(), TLColumnAlignment::Center);
    EXPECT_EQ(topicView->backgroundColor(), QColor(Qt::green));
    EXPECT_FALSE(topicView->prints());
    // Text and check box columns differ from here on: only the text column edits dynamically and
    // uses the field editor. The outline column cannot be removed, the added one can.
    EXPECT_TRUE(topicView->shouldEditDynamically());
    EXPECT_TRUE(topicView->shouldAllowRichText());
    EXPECT_TRUE(topicView->usesFieldEditor());
    EXPECT_FALSE(topicView->canBeRemoved());
    EXPECT_FALSE(doneView->shouldEditDynamically());
    EXPECT_FALSE(doneView->usesFieldEditor());
    EXPECT_TRUE(doneView->canBeRemoved());
    EXPECT_TRUE(doneView->prints());
    EXPECT_EQ(doneView->valueClass(), TLTableColumnValueClass::Population);
}

TEST_F(CellCreatorTest, NarrowColumnIsWidenedToItsCellsMinimumBeforeTheStoredWidth) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    auto view = TableColumn::initWithRowLayout(&layout, "amount", TLTableColumnValueClass::Number, treeColumn(number));
    view->setWidth(20); // below the text cell's minimum
    // A stored width of 0 does not count as a width, so the view's own 20 is the starting point.
    // The update raises it to the cell's minimum and writes the result back to the editor state.
    state.editorStateForColumn(number)->setWidth(0);
    controller->updateTableColumn(view.get(), number);
    const double minimum = view->cellCreator()->minimumWidthForCell();
    EXPECT_DOUBLE_EQ(view->width(), minimum);
    EXPECT_DOUBLE_EQ(state.editorStateForColumn(number)->width(), minimum);

    // A stored width wins over the view's own.
    state.editorStateForColumn(number)->setWidth(140);
    controller->updateTableColumn(view.get(), number);
    EXPECT_DOUBLE_EQ(view->width(), 140);
}

TEST_F(CellCreatorTest, ColumnNewToTheWindowStartsAtItsDefaultWidth) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    // No width is set on the view or stored beforehand, so the column's default is used.
    auto view = make(number);
    EXPECT_DOUBLE_EQ(view->width(), number->defaultWidth());
}

TEST_F(CellCreatorTest, WidthWritesAreMarkedAsPushedOnlyOnScreen) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    renewController(); // observes the new column's width
    auto view = TableColumn::initWithRowLayout(&layout, "amount", TLTableColumnValueClass::Number, treeColumn(number));
    view->setWidth(20);
    controller->updateTableColumn(view.get(), number);
    // One entry means one observed width change, made while the pushing flag was on. The flag must
    // be off again once the update returns.
    EXPECT_EQ(controller->pushingDuringWidthChange, (QList<bool>{true}));
    EXPECT_FALSE(controller->pushingColumnWidth());

    controller->pushingDuringWidthChange.clear();
    controller->printing = true;
    // Both widths are put back to the starting state, so the next update has a width to write
    // again.
    view->setWidth(20);
    state.editorStateForColumn(number)->setWidth(0);
    // Storing 0 can add an entry of its own. Clearing again leaves just the one from the update,
    // which must be false while printing.
    controller->pushingDuringWidthChange.clear();
    controller->updateTableColumn(view.get(), number);
    EXPECT_EQ(controller->pushingDuringWidthChange, (QList<bool>{false}));
}

TEST(InlineNotesAttachmentCellHost, WithoutAnOutlineViewDrawsAtScaleOneAndKeepsFrames) {
    InlineNotesAttachmentCellHost host;
    EXPECT_EQ(host.outlineView(), nullptr);
    EXPECT_EQ(host.noteTextView(), nullptr);
    EXPECT_DOUBLE_EQ(host.hostViewUserScale(), 1.0);
    const QRectF frame(3, 4, 50, 20);
    // With neither an outline view nor a control view there is nothing to convert by, so the frame
    // comes back unchanged.
    EXPECT_EQ(host.frameInContainerCoordinatesForNilControlViewWithCellFrame(frame, nullptr), frame);
}

TEST(InlineNotesAttachmentCellHost, FollowsTheOutlineViewsZoomWhileItLives) {
    auto view = std::make_unique<TLOutlineView>();
    view->setUserScale(2.0);
    // The host gets a bare pointer while the unique_ptr keeps ownership, so the reset below
    // destroys the view under a living host.
    InlineNotesAttachmentCellHost host(view.get(), nullptr);
    EXPECT_DOUBLE_EQ(host.hostViewUserScale(), 2.0);
    view.reset();
    EXPECT_DOUBLE_EQ(host.hostViewUserScale(), 1.0); // the view went first: no dangling pointer
}

} // namespace

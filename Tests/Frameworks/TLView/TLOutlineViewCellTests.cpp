/*
 * Checks each kind of cell in the outline view from the model column down to the stored value:
 * which cell class a column gets, how its editor commits or refuses input, and what clicks on
 * check boxes and icons change. The OutlineCells tests share one small outline built in SetUp(),
 * and most edit through the view, then read the result from the model item. Others cover row
 * headings and the repaint after a named style changes. The last test needs no view and cuts text
 * documents to a given height.
 */
#include "Tests/Frameworks/TLView/OutlineViewFixture.h"

#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLView/TLLiveTextFieldCell.h"
#include "Frameworks/TLView/TLOutlineCell.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// One column of each type beside the outline column, with the status and note-icon columns.
class OutlineCells : public OutlineViewFixture {
public:
    // Order matters: columns and rows must exist before show() builds the view, and p can be
    // expanded only once the controller has nodes.
    void SetUp() override {
        number = addColumn(TLNumberColumnType::shared(), "Number");
        date = addColumn(TLDateColumnType::shared(), "Date");
        duration = addColumn(TLDurationColumnType::shared(), "Duration");
        check = addColumn(TLCheckboxColumnType::shared(), "Done");
        // Makes p's state follow c1 and c2, which the check box test relies on.
        check->setComputesStateFromChildren(true);
        list = addColumn(TLEnumerationColumnType::shared(), "Priority");
        list->enumeration()->addMemberWithName("High");
        list->enumeration()->addMemberWithName("Low");
        // Each pair is a level and a topic: c1 and c2 are children of p, and q is a top-level row
        // without children.
        build({{0, "p"}, {1, "c1"}, {1, "c2"}, {0, "q"}});
        // The five added columns and the status column ask for 80 each and the icon for 20, 500 in
        // all, which leaves the outline column a good part of the 900.
        show(900, 300, true, true);
        view->setNodeExpanded(node("p"), true);
        // Expanding p adds two rows, so the cells are laid out again before a test asks for their
        // frames.
        view->layoutCells();
    }
    int row(const QString& topic) { return view->rowForNode(node(topic)); }

    // Begins editing the cell and answers its editor widget.
    template <class Editor>
    Editor* editCell(const QString& topic, TLColumn* column) {
        // Null means either that the view refused to edit or, from the cast below, that the editor
        // is of another class; the callers' ASSERT_TRUE catches both.
        if (!view->editRow(row(topic), viewColumn(column->title()), nullptr))
            return nullptr;
        return qobject_cast<Editor*>(view->cellEditor());
    }

    TLColumn* number = nullptr;
    TLColumn* date = nullptr;
    TLColumn* duration = nullptr;
    TLColumn* check = nullptr;
    TLColumn* list = nullptr;
};

TEST_F(OutlineCells, ColumnsGetTheCellsOfTheirTypes) {
    const struct {
        const char* title;
        const char* cellClass;
    } cases[] = {{"Topic", "TLOutlineCell"},   {"Number", "TLLiveTextFieldCell"},
                 {"Date", "TLDatePickerCell"}, {"Duration", "TLLiveTextFieldCell"},
                 {"Done", "TLCheckboxCell"},   {"Priority", "TLSmartCompletionCell"}};
    for (const auto& c : cases) {
        TLTableColumn* column = viewColumn(c.title);
        ASSERT_TRUE(column) << c.title;
        EXPECT_EQ(column->dataCell()->cellClassName(), c.cellClass) << c.title;
    }
    // The outline column's own cell is the wrapper, so the text cell inside it is checked through
    // the content creator.
    EXPECT_EQ(viewColumn("Topic")->cellCreator()->contentCellCreator()->cellClassName(), "TLLiveTextFieldCell");
    EXPECT_EQ(view->defaultRowLayout()->statusColumn()->dataCell()->cellClassName(), "TLCheckboxCell");
}

TEST_F(OutlineCells, NumberAndDurationEditInALineEditAndRejectTextThatDoesNotFit) {
    auto* editor = editCell<QLineEdit>("q", number);
    ASSERT_TRUE(editor);
    editor->setText("42.5");
    EXPECT_TRUE(view->commitEditing());
    EXPECT_DOUBLE_EQ(find("q")->valueForColumn(number).toDouble(), 42.5);

    editor = editCell<QLineEdit>("q", number);
    ASSERT_TRUE(editor);
    // Compares with the cell's own display text instead of a fixed string, so the test doesn't
    // depend on how the formatter writes 42.5.
    EXPECT_EQ(editor->text(), viewColumn("Number")->dataCell()->displayString(
                                  42.5, view->cellContext(node("q"), viewColumn("Number"))));
    editor->setText("not a number");
    EXPECT_FALSE(view->commitEditing());
    EXPECT_TRUE(view->isEditing()); // nothing typed is lost
    EXPECT_DOUBLE_EQ(find("q")->valueForColumn(number).toDouble(), 42.5);
    // The refused commit left the editor open, so it is closed here before the next cell is
    // edited.
    view->discardEditing();

    editor = editCell<QLineEdit>("q", duration);
    ASSERT_TRUE(editor);
    editor->setText("2h");
    ASSERT_TRUE(view->commitEditing());
    // Durations are stored in seconds: 2 × 3600 = 7200.
    EXPECT_DOUBLE_EQ(find("q")->valueForColumn(duration).toDouble(), 7200);
}

TEST_F(OutlineCells, ReturnAndEscapeInACellEditorCommitOrDiscard) {
    auto* editor = editCell<QLineEdit>("q", number);
    ASSERT_TRUE(editor);
    editor->setText("7");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(view->isEditing());
    // The cell may hold no value at all, so validity is tested first; the check fails only if the
    // discarded 7 was stored.
    EXPECT_FALSE(find("q")->valueForColumn(number).isValid() && find("q")->valueForColumn(number).toDouble() == 7);
    editor = editCell<QLineEdit>("q", number);
    ASSERT_TRUE(editor);
    editor->setText("7");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(view->isEditing());
    EXPECT_DOUBLE_EQ(find("q")->valueForColumn(number).toDouble(), 7);
}

TEST_F(OutlineCells, DatesEditInADatePickerStartingAtTheCellsDefaultDate) {
    auto* editor = editCell<QDateTimeEdit>("q", date);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->calendarPopup());
    // q has no date yet, so the picker opens at the current time. The 5 seconds allow for the time
    // that passes between opening the editor and this check.
    EXPECT_LE(std::abs(editor->dateTime().secsTo(QDateTime::currentDateTime())), 5);
    const QDateTime chosen(QDate(2024, 3, 5), QTime(9, 30));
    editor->setDateTime(chosen);
    ASSERT_TRUE(view->commitEditing());
    EXPECT_EQ(find("q")->valueForColumn(date).toDateTime(), chosen);
}

TEST_F(OutlineCells, PopUpListsCompleteMemberNamesAndRefuseUnknownOnes) {
    auto* combo = editCell<QComboBox>("q", list);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    // The lower-case text must still find the member "High", whose name is checked below.
    combo->setCurrentText("high");
    ASSERT_TRUE(view->commitEditing());
    auto member = find("q")->valueForColumn(list).value<TLEnumerationMemberPtr>();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name(), "High");
    combo = editCell<QComboBox>("q", list);
    ASSERT_TRUE(combo);
    combo->setCurrentText("Medium");
    EXPECT_FALSE(view->commitEditing());
    view->discardEditing();
    // Compares the member pointers: the refused name must leave the very member that was chosen
    // before.
    EXPECT_EQ(find("q")->valueForColumn(list).value<TLEnumerationMemberPtr>(), member);
}

TEST_F(OutlineCells, CheckBoxClicksToggleAndParentsShowMixed) {
    TLTableColumn* done = viewColumn("Done");
    click(cellPoint(row("c1"), done));
    EXPECT_EQ(find("c1")->stateInColumn(check), TLCheckboxStateChecked);
    // One of two children is checked, so p is mixed. The parent's state is read through the view,
    // as its cell would get it.
    EXPECT_EQ(TLColumnType::checkboxState(view->objectValue(node("p"), done)), TLCheckboxStateIndeterminate);
    click(cellPoint(row("c2"), done));
    EXPECT_EQ(TLColumnType::checkboxState(view->objectValue(node("p"), done)), TLCheckboxStateChecked);
    click(cellPoint(row("p"), done)); // checked parent: unchecks every child
    EXPECT_EQ(find("c1")->stateInColumn(check), TLCheckboxStateUnchecked);
    EXPECT_EQ(find("c2")->stateInColumn(check), TLCheckboxStateUnchecked);
    // A single undo takes back the click on p, which had changed c1 through its parent.
    undo.undo();
    EXPECT_EQ(find("c1")->stateInColumn(check), TLCheckboxStateChecked);
}

TEST_F(OutlineCells, TheStatusColumnComesFirstAndTogglesTheStatus) {
    TLTableColumn* status = view->defaultRowLayout()->statusColumn();
    // A span that starts at 0 puts the status column left even of the note icon, which show()
    // inserts first among the table columns.
    EXPECT_DOUBLE_EQ(view->columnSpan(status).first, 0);
    click(cellPoint(row("q"), status));
    EXPECT_EQ(find("q")->stateInColumn(schema()->statusColumn()), TLCheckboxStateChecked);
}

TEST_F(OutlineCells, TheNoteIconShowsNotesAndAClickExpandsThem) {
    TLTableColumn* icon = view->defaultRowLayout()->tableColumnWithIdentifier(TLNoteIconColumnIdentifier);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(view->objectValue(node("q"), icon).toBool());
    // Set on the model item directly, so the next check shows that the icon's value follows the
    // model without an edit in the view.
    find("q")->setValue(TLColumnType::richTextValue("remember this"), schema()->noteColumn());
    EXPECT_TRUE(view->objectValue(node("q"), icon).toBool());
    const double before = view->rectOfRow(row("q")).height();
    click(cellPoint(row("q"), icon));
    EXPECT_TRUE(view->isNodeNoteExpanded(node("q")));
    // The taller row is measured by a layout pass, so the height is compared only after it.
    view->layoutCells();
    EXPECT_GT(view->rectOfRow(row("q")).height(), before);
}

TEST_F(OutlineCells, RowHeadingsShowTheRowsNumbering) {
    auto heading = std::make_shared<TLTableColumn>(view->defaultRowLayout(), TLHeadingColumnIdentifier,
                                                   TLTableColumnValueClass::String, TLItemHeading);
    heading->setCellCreator(TLTableColumnCellCreator::textCellCreatorWithFormatter({}));
    // This local hides the fixture's row() method, hence the call to the view itself.
    const int row = view->rowForNode(node("p"));
    // Taken before the heading column exists, as the baseline for both comparisons below.
    const double plainLeft = view->frameOfCellAtColumn(viewColumn("Topic"), row).left();
    view->defaultRowLayout()->setRowHeadingColumn(heading);
    // A row without numbering gives its heading no room.
    EXPECT_EQ(view->frameOfCellAtColumn(viewColumn("Topic"), row).left(), plainLeft);
    find("p")->style()->setValue(QStringLiteral("numeric"), TLHeading::typeStyleAttribute(), false);
    // Stops here if the style gave no number, since the wider indent below would then have no
    // cause.
    ASSERT_FALSE(find("p")->heading().isEmpty());
    EXPECT_GT(view->frameOfCellAtColumn(viewColumn("Topic"), row).left(), plainLeft);
    EXPECT_EQ(view->objectValue(node("p"), heading.get()).toString(), find("p")->heading());
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint event and 0 for any other.
        paints += event->type() == QEvent::Paint;
        // False lets the event go on to the widget, so counting doesn't stop it from painting.
        return false;
    }
};

TEST_F(OutlineCells, ANamedStyleChangeRedrawsTheRowsThatUseIt) {
    auto heading = std::make_shared<TLTableColumn>(view->defaultRowLayout(), TLHeadingColumnIdentifier,
                                                   TLTableColumnValueClass::String, TLItemHeading);
    heading->setCellCreator(TLTableColumnCellCreator::textCellCreatorWithFormatter({}));
    view->defaultRowLayout()->setRowHeadingColumn(heading);
    auto named = VSNamedStyle::create(outline.styleContext(), QStringLiteral("Heading"));
    outline.styleContext()->namedStyleList().appendStyle(named);
    // p takes the style in by inheritance, so a later change to the named style reaches the row
    // without touching p's own style.
    find("p")->style()->addInheritedStyle(named);
    view->layoutCells();
    QCoreApplication::processEvents();
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Paints left over from show() and the layout have been delivered by now; from zero, the count
    // covers only what the style change causes.
    counter.paints = 0;
    // Numbering set on the named style, not on the row: the row shows its number without any edit of its own.
    named->setValue(QStringLiteral("numeric"), TLHeading::typeStyleAttribute(), false);
    ASSERT_FALSE(find("p")->heading().isEmpty());
    // Qt delivers a requested repaint from the event loop, so the count can rise only once events
    // are processed.
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    view->viewport()->removeEventFilter(&counter);
}

} // namespace

namespace {

// Counts lines as wrapped, not paragraphs: one paragraph broken over two lines counts as 2. A
// block that has not been laid out yet has no lines.
int documentLines(QTextDocument& document) {
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount();
    return count;
}

TEST(TextCellElision, ACutTextEndsWithAnEllipsisOnTheLinesThatFit) {
    struct Case {
        const char* name;
        QString text;
        // The number of lines the text may keep; the height limit is worked out from it.
        int lines;
        bool cut;
    };
    const QString words = QStringLiteral("Each row holds one thought; press Return to add the next.");
    // The run of 60 letters has no space to break at, so its cut has to fall inside a word.
    const Case cases[] = {
        {"one line of many", words, 1, true},
        {"two lines of many", words, 2, true},
        {"a word longer than the line", QString(60, u'x'), 1, true},
        {"a text that fits", QStringLiteral("Rows"), 1, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QTextDocument document;
        // Without a margin the document's height is that of its lines alone, which the limit below
        // assumes.
        document.setDocumentMargin(0);
        document.setPlainText(test.text);
        document.setTextWidth(110);
        const double line = QFontMetricsF(document.defaultFont()).lineSpacing();
        // Shortens the document in place. The extra 1 is slack too small for another line: with a
        // spacing of 15, two lines give a limit of 31, while a third would need 45.
        TLLiveTextFieldCell::elideDocumentToHeight(document, test.lines * line + 1);
        const QString shown = document.toPlainText();
        EXPECT_LE(documentLines(document), test.lines);
        if (!test.cut) {
            EXPECT_EQ(shown, test.text);
            // A text that fits must come back unchanged, so the ellipsis checks don't apply to it.
            continue;
        }
        // 0x2026 is the single ellipsis character. This has to hold before the next check, which
        // drops the last character as the ellipsis.
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // What remains must be the start of the original: "Each row…" has to come from "Each row".
        EXPECT_TRUE(test.text.startsWith(shown.chopped(1))) << shown.toStdString();
        // At least three characters are kept besides the ellipsis. A lone ellipsis would pass the
        // checks above, because every text starts with an empty one.
        EXPECT_GT(shown.size(), 3);
    }
}

} // namespace

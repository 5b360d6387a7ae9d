/*
 * Tests the view that lays out a document for paper, and the accessory controls that edit its
 * options. Most cases change a print info, build a printing view from it and a live document
 * window, and then ask the view for its rows, columns, page rectangles or margins without
 * printing. A few go through the whole command to a PDF, where page ranges, panel edits or job
 * variables matter. Since view and window show the same document, several cases also check that
 * printing leaves the window's expansion, focus and selection alone. The last two tests drive the
 * accessory alone, with no document.
 */
#include "App/Content/TLContentViewController.h"
#include "App/Interface/Printing/TLPrintingAccessoryController.h"
#include "App/Interface/Printing/TLPrintingOutlineView.h"
#include "App/Interface/Printing/TLPrintingTreeController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLPageAdornmentPrintingAccessoryController.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Tests/App/Printing/PrintingTestSupport.h"
#include "Tests/App/SaveDocument.h"

#include <QApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// A printing view of a document's window, prepared with the print info (as a job's first knowsPageRange does).
class PrintingViewTest : public PrintingTest {
protected:
    // The update runs on the info the view holds, not on the argument. A null view is recorded as
    // a failure and handed back, so the preparation step never dereferences it.
    std::unique_ptr<TLPrintingOutlineView> makeView(TLDocument& document, const kit::PrintInfo& info) {
        auto view = document.newPrintingOutlineViewWithPaperView(newPaper(), info, document.pageAdornment(), nullptr);
        EXPECT_TRUE(view);
        if (view)
            view->_updateFromPrintInfo(view->printInfo(), false);
        return view;
    }
    // Rows come in display order, so children follow their parent, and only if the view shows it
    // expanded.
    static QStringList printedTopics(TLPrintingOutlineView& view) {
        QStringList topics;
        for (int row = 0; row < view.numberOfRows(); ++row)
            topics << view.nodeAtRow(row)->directlyRepresentedObject()->displayStringForOutlineColumn();
        return topics;
    }
    // Each view in a widget of its own; the widgets outlive the test's views.
    QWidget* newPaper() {
        papers.push_back(std::make_unique<QWidget>());
        return papers.back().get();
    }
    // Held through unique pointers so that growing the vector does not move a widget a view
    // already points to. As a fixture member it is destroyed after the test body's local views.
    std::vector<std::unique_ptr<QWidget>> papers;
};

TEST_F(PrintingViewTest, StatusFilterAndExpansionTable) {
    auto document = makeDocument({QStringLiteral("Checked"), QStringLiteral("Unchecked"), QStringLiteral("None"),
                                  QStringLiteral("Parent")});
    TLOutline* outline = document->outline();
    TLColumn* status = outline->baseSchema()->statusColumn();
    TLItem* parent = row(*document, 3);
    // One checked and one unchecked child leave the parent partly checked, the state that has to
    // pass either side of the filter.
    for (const char* name : {"Done child", "Open child"}) {
        TLItem::Ptr child = TLItem::create(outline->baseSchema());
        child->setValueFromDisplayString(QString::fromLatin1(name), outline->baseSchema()->outlineColumn());
        parent->importerAppendChildItem(child);
    }
    row(*document, 0)->setStateInColumn(TLCheckboxStateChecked, status);
    row(*document, 1)->setStateInColumn(TLCheckboxStateUnchecked, status);
    parent->childAtIndex(0)->setStateInColumn(TLCheckboxStateChecked, status);
    parent->childAtIndex(1)->setStateInColumn(TLCheckboxStateUnchecked, status);
    TLEditorState* state = document->windowController()->editorState();
    const QStringList expandedBefore = state->expandedItemIDs();

    struct Row {
        bool filter;
        int mask;
        int expansion;
        QStringList printed;
    };
    // Mask 2 keeps checked rows and mask 8 the others, including rows with no state. Masks 0 and
    // 10 name neither or both and print the same as 8. With the filter off the mask has no effect.
    // In the last row the filter also reaches the children: expansion 1 opens the parent, then
    // only "Done child" passes mask 2.
    const QList<Row> rows = {
        {false, 0, 0, {"Checked", "Unchecked", "None", "Parent"}},
        {true, 2, 0, {"Checked", "Parent"}}, // a partly checked parent prints under both
        {true, 8, 0, {"Unchecked", "None", "Parent"}},
        {true, 0, 0, {"Unchecked", "None", "Parent"}},
        {true, 10, 0, {"Unchecked", "None", "Parent"}},
        {false, 0, 1, {"Checked", "Unchecked", "None", "Parent", "Done child", "Open child"}},
        {true, 2, 1, {"Checked", "Parent", "Done child"}},
    };
    for (const Row& r : rows) {
        kit::PrintInfo info = document->printInfo();
        setFilterRowsByStatus(info, r.filter);
        setStatusFilterMask(info, r.mask);
        setItemExpansion(info, r.expansion);
        // Each table row gets a new view, so no expansion or filter is carried over from the
        // previous one.
        auto view = makeView(*document, info);
        EXPECT_EQ(printedTopics(*view), r.printed) << r.filter << " " << r.mask << " " << r.expansion;
    }
    EXPECT_EQ(state->expandedItemIDs(), expandedBefore) << "printing never expands the window's rows";
}

TEST_F(PrintingViewTest, PrintScopeAndFocusLeaveTheWindowAsItWas) {
    auto document = makeDocument({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TLWindowController* window = document->windowController();
    TLEditorState* state = window->editorState();
    window->setFocusItems({row(*document, 1)});
    settle();
    const QStringList focus = state->focusedItemIDs();
    ASSERT_EQ(focus.size(), 1);
    {
        // The block ends the view before the window's focus is cleared, so the next view starts
        // from the changed window.
        auto view = makeView(*document, document->printInfo());
        EXPECT_EQ(printedTopics(*view), QStringList{"B"}) << "scope 0 mirrors the window's focus";
    }
    window->setFocusItems({});
    settle();
    TLOutlineView* windowView = window->tlContentViewController()->outlineView();
    // Row 2 is "C". It differs from the item focused earlier, so a view that still used the old
    // focus would print "B" and fail.
    windowView->selectRow(2);
    kit::PrintInfo selected = document->printInfo();
    setPrintScope(selected, 1);
    {
        auto view = makeView(*document, selected);
        EXPECT_EQ(printedTopics(*view), QStringList{"C"}) << "scope 1 prints the selected rows";
    }
    EXPECT_TRUE(state->focusedItemIDs().isEmpty()) << "the window's focus is its own";
    EXPECT_EQ(windowView->selectedRow(), 2);
}

TEST_F(PrintingViewTest, DrawingAnswersFollowTheOptions) {
    auto document = makeDocument({QStringLiteral("A")});
    kit::PrintInfo info = document->printInfo();
    setFlattenRowIndentation(info, true);
    setHideHandles(info, true);
    setPrintOtherBackgroundColors(info, false);
    auto view = makeView(*document, info);
    EXPECT_EQ(view->effectiveChildIndentationForNode(view->nodeAtRow(0)), 0);
    EXPECT_EQ(view->handleDrawingModeForRow(0), 1);
    EXPECT_FALSE(view->shouldDrawOtherBackgroundColors());
    EXPECT_FALSE(view->isDrawingToScreen());
    // Built from the document's own info, which the changes to the copy above did not touch. It is
    // the control: the zero indentation and handle mode 1 must come from the options, not from the
    // document.
    auto plain = makeView(*document, document->printInfo());
    EXPECT_GT(plain->effectiveChildIndentationForNode(plain->nodeAtRow(0)), 0);
    EXPECT_EQ(plain->handleDrawingModeForRow(0), 0);
}

// A row whose style asks for a new page starts the second page, though the rows would fit on one.
TEST_F(PrintingViewTest, AForcedPageBreakStartsTheRowsPage) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    // Only "Two" asks for a break, so page 1 holds "One" and page 2 holds "Two" and "Three".
    row(*document, 1)->style()->setValue(true, TLLayoutStyles::itemForcePageBreak(), false);
    settle();
    auto view = makeView(*document, document->printInfo());
    ASSERT_EQ(printedTopics(*view), QStringList({"One", "Two", "Three"}));
    const QList<QRectF>& pages = view->pageRects();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].top(), view->rectOfRow(1).top());
    // The first page ends exactly where the second begins: the break shortens page 1 instead of
    // leaving a gap or an overlap between the rectangles.
    EXPECT_EQ(pages[0].bottom(), pages[1].top());
    // knowsPageRange fills both numbers through its reference parameters; page numbers start at 1,
    // so the last equals the page count.
    int first = 0, last = 0;
    ASSERT_TRUE(view->knowsPageRange(first, last));
    EXPECT_EQ(last, 2);
}

TEST_F(PrintingViewTest, PaginationGeometry) {
    auto document = makeDocument(rowTopics(120));
    TLSchema* schema = document->outline()->baseSchema();
    schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, schema->outlineColumn(),
                                                 document->windowController()->editorState());
    settle();
    kit::PrintInfo info = document->printInfo();
    // Unequal side margins, so that swapping left and right would be noticed.
    info.setLeftMargin(36);
    info.setRightMargin(72);

    // Without fit: bands × column ranges, band by band, left to right within a band.
    auto view = makeView(*document, info);
    const auto& ranges = view->widthRanges();
    ASSERT_EQ(ranges.size(), 2) << "the window's wide outline column and the number column";
    const QList<QRectF>& pages = view->pageRects();
    ASSERT_GE(pages.size(), 4);
    // Each band of rows needs one page per column range, so with two ranges the count is even.
    // Pages 0 and 1 show the same rows side by side, and page 2 starts the next band at the left
    // edge again.
    EXPECT_EQ(pages.size() % 2, 0);
    EXPECT_EQ(pages[1].top(), pages[0].top());
    EXPECT_GT(pages[1].left(), pages[0].left());
    EXPECT_EQ(pages[2].left(), pages[0].left());
    EXPECT_EQ(pages[2].top(), pages[0].bottom());
    // The small allowance covers floating-point rounding only; a page taller than the limit would
    // run into the margin.
    for (const QRectF& page : pages)
        EXPECT_LE(page.height(), view->maximumHeightForPage(1) + 1e-6);

    // Fit to width: one page per band, never scaled up.
    setScaleDocumentToFitPageWidth(info, true);
    auto fitted = makeView(*document, info);
    EXPECT_EQ(fitted->widthRanges().size(), 1);
    // With a single column range, pages and bands are the same in number.
    EXPECT_EQ(fitted->pageRects().size(), int(fitted->pageRows().size()));
    EXPECT_LT(fitted->effectiveScale(), 1.0);
    // Half the pages go because the second column range is gone. The scale below 1 also fits more
    // rows into a band, so the count may be smaller still.
    EXPECT_LE(fitted->pageRects().size(), pages.size() / 2);

    // Titles off give the rows their height back.
    const double withTitles = fitted->maximumHeightForPage(1);
    setColumnHeaderPrintBehavior(info, 1);
    auto untitled = makeView(*document, info);
    // On paper, the height without titles must equal the height with them plus the scaled title
    // height. Comparing the unscaled values would be wrong if the two views ended up with
    // different scales.
    EXPECT_NEAR(untitled->maximumHeightForPage(1) * untitled->effectiveScale(),
                withTitles * fitted->effectiveScale() + fitted->headerView()->unscaledHeaderHeight() *
                                                            fitted->effectiveScale(),
                1e-6);

    // A half scale: rows and titles at the same scale, twice the rows per page.
    kit::PrintInfo half = document->printInfo();
    half.setScalingFactor(0.5);
    auto small = makeView(*document, half);
    auto normal = makeView(*document, document->printInfo());
    EXPECT_EQ(small->effectiveScale(), 0.5);
    EXPECT_NEAR(small->_columnTitlesFrameHeight(), normal->_columnTitlesFrameHeight() / 2, 1e-6);
    const double paperHeight = half.paperSize().height();
    // Margins and titles are taken off in paper points and the rest is divided by the scale. For a
    // paper 792 points high with 10 points of titles this gives (792 - 36 - 36 - 10) / 0.5 = 1420
    // units for rows.
    EXPECT_NEAR(small->maximumHeightForPage(1), (paperHeight - 36 - 36 - small->_columnTitlesFrameHeight()) / 0.5,
                1e-6);

    // Row snapping moves a break up to the top of the row it cuts.
    const QRectF third = view->rectOfRow(3);
    // The arguments are the page's top, the proposed bottom and the highest position the break may
    // move to. A break 2 points into row 3 moves up to the row's top. With the limit 1 point below
    // that top, the move is not allowed and the break stays. Widths are not snapped: 300 stays
    // 300.
    EXPECT_EQ(view->adjustPageHeightNew(0, third.top() + 2, 0), third.top());
    EXPECT_EQ(view->adjustPageHeightNew(0, third.top() + 2, third.top() + 1), third.top() + 2);
    EXPECT_EQ(view->adjustPageWidthNew(0, 300, 200), 300);
}

TEST_F(PrintingViewTest, MirroredMarginsAndThePageVariable) {
    auto document = makeDocument(rowTopics(100));
    auto adornment = std::make_shared<TLPageAdornment>();
    adornment->setShouldMirrorMargins(true);
    kit::PrintInfo info = document->printInfo();
    info.setLeftMargin(36);
    info.setRightMargin(72);
    // Made without makeView, so the view is not prepared yet and the first knowsPageRange has to
    // do it.
    auto view = document->newPrintingOutlineViewWithPaperView(newPaper(), info, adornment, nullptr);
    int first = 0, last = 0;
    ASSERT_TRUE(view->knowsPageRange(first, last));
    ASSERT_GE(last, 3);
    // Odd pages use the margins as given and even pages swap them: page 1 has 36 on the left, page
    // 2 has 72 on the left and 36 on the right.
    EXPECT_EQ(view->_leftMarginForPage(1), 36);
    EXPECT_EQ(view->_leftMarginForPage(2), 72);
    EXPECT_EQ(view->_rightMarginForPage(2), 36);
    // The view shares this adornment and reads the setting when asked, so a change after
    // pagination takes effect at once.
    adornment->setShouldMirrorMargins(false);
    EXPECT_EQ(view->_leftMarginForPage(2), 36);

    // Called for its side effect: asking for a page's rectangle also sets the page number variable
    // that headers and footers show. Page 3 exists because of the assertion on last above.
    view->rectForPage(3);
    EXPECT_EQ(document->book()->variableDomain().valueForIdentifier(TLPageNumberVariableIdentifier), QVariant(3));
    EXPECT_EQ(document->book()->variableDomain().valueForIdentifier(TLPageCountVariableIdentifier), QVariant(last));
    // Ending the job drops the page rectangles, so a later job cannot reuse a layout made for
    // other settings; the next knowsPageRange builds them anew.
    view->endDocument();
    EXPECT_TRUE(view->pageRects().isEmpty());
    ASSERT_TRUE(view->knowsPageRange(first, last));
    EXPECT_FALSE(view->pageRects().isEmpty()) << "the next job prepares again";
}

TEST_F(PrintingViewTest, TypedRangePrintsOnlyThosePages) {
    auto document = makeDocument(rowTopics(90));
    const QString pdf = folder->path() + QStringLiteral("/range.pdf");
    // The range 2 to 9 reaches past the end and is cut to the pages that exist. The titles are off
    // so that the rows fill three pages.
    print(*document, pdf, [](kit::PrintInfo& info) { setColumnHeaderPrintBehavior(info, 1); }, false, 2, 9);
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 2) << "pages 2 and 3 of three";
    // The word boundaries matter: a plain search for "Row 1" could find Row 10 or a later row on
    // this page. Row 1 itself belongs to page 1, which is left out.
    EXPECT_FALSE(pages.first().contains(QRegularExpression(QStringLiteral("\\bRow 1\\b"))));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Row 90")));
}

TEST_F(PrintingViewTest, VariablesOfTheJob) {
    auto document = makeDocument({QStringLiteral("Chapter one"), QStringLiteral("Chapter two")});
    TLBook* book = document->book();
    document->_resetVariablesForNewPrintJob();
    auto title = book->variableDomain().valueForIdentifier(TLSectionTitleVariableIdentifier).value<TLTextStoragePtr>();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->string().isEmpty()) << "unfocused";
    EXPECT_FALSE(book->variableDomain().hasValueForIdentifier(TLDocumentTimestampVariableIdentifier))
        << "an unsaved document has no document time";

    // Passed in reverse order on purpose: the answer follows the position in the outline, not in
    // the list.
    EXPECT_EQ(document->_topmostItem({row(*document, 1), row(*document, 0)}), row(*document, 0));
    document->windowController()->setFocusItems({row(*document, 1)});
    settle();
    // The section title is worked out when a job's variables are reset, so a focus change shows
    // only after another reset.
    document->_resetVariablesForNewPrintJob();
    title = book->variableDomain().valueForIdentifier(TLSectionTitleVariableIdentifier).value<TLTextStoragePtr>();
    EXPECT_EQ(title->string(), QStringLiteral("Chapter two"));

    // A saved, unedited document prints its file's date; an edited one the print time.
    const QString file = folder->path() + QStringLiteral("/dated.tloutline");
    // Saving gives the document a file date and clears its edits, both needed for the timestamp to
    // come from the file.
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    document->_resetVariablesForNewPrintJob();
    EXPECT_EQ(book->variableDomain().valueForIdentifier(TLDocumentTimestampVariableIdentifier).toDateTime(),
              document->fileModificationDate());
}

TEST_F(PrintingViewTest, HeadersWithVariablesSurviveSaveAndReopen) {
    auto document = makeDocument({QStringLiteral("Row")});
    auto style = document->outline()->baseStyle();
    auto adornment = std::make_shared<TLPageAdornment>();
    // The field text is the editable form, with variables written as names in angle quotes.
    // textForFieldText turns those into variable attachments, and fieldTextForText turns them
    // back, so equal strings after reopening show that the attachments were saved and not just
    // their names.
    adornment->setText(TLPageAdornment::Position::HeaderLeft,
                       TLPageAdornmentPrintingAccessoryController::textForFieldText(
                           QStringLiteral("Page «Page Number» of «Page Count»"), style));
    document->setPageAdornment(adornment);
    const QString file = folder->path() + QStringLiteral("/adorned.tloutline");
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutlinePackage()));
    const auto back = reopened->pageAdornment()->text(TLPageAdornment::Position::HeaderLeft);
    EXPECT_EQ(TLPageAdornmentPrintingAccessoryController::fieldTextForText(back.get()),
              QStringLiteral("Page «Page Number» of «Page Count»"));
    // A copy, because resolving replaces the attachments in the text it is given, and the
    // document's header must keep its variables.
    auto resolved = std::make_shared<TLTextStorage>(*back);
    // Answers 2 for the page number and 7 for everything else, which here is just the page count.
    // Different values show up a mix-up between the two.
    TLResolveVariableAttachments(*resolved, [](const QString& id) {
        return id == TLPageNumberVariableIdentifier ? QVariant(2) : QVariant(7);
    });
    EXPECT_EQ(resolved->string(), QStringLiteral("Page 2 of 7"));
    reopened->close();
}

TEST_F(PrintingViewTest, HeadersEditedInThePanelPrintAndAreKept) {
    auto document = makeDocument(rowTopics(70));
    // Built by hand instead of through print(), which has no way to act while the panel is open.
    kit::TestAnswer answer = kit::TestAnswer::ok();
    const QString pdf = folder->path() + QStringLiteral("/edited.pdf");
    answer.editPrintInfo = [pdf](kit::PrintInfo& info) {
        info.setPDFOutput(pdf);
        info.setTopMargin(100);
    };
    // Runs while the panel is up. An assertion that fails in here leaves only this function; the
    // test goes on and then fails on the missing footer.
    answer.whileShown = [this] {
        // The headers-and-footers tab is the second accessory; type into its centre footer.
        QWidget* tab = nullptr;
        // The accessory is not reachable from the document, so it is looked up by object name
        // among all the widgets of the application.
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QStringLiteral("TLPageAdornmentPrintingAccessory"))
                tab = widget;
        ASSERT_TRUE(tab);
        auto* field = tab->findChild<QLineEdit*>(QStringLiteral("field4"));
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Folio "));
        // Inserted at the cursor, between the two typed pieces, so the field ends up as "Folio ",
        // the page number token and "!".
        field->insert(TLPageAdornmentPrintingAccessoryController::tokenForVariable(TLPageNumberVariableIdentifier));
        QTest::keyClicks(field, QStringLiteral("!"));
    };
    responder.answer(answer);
    ASSERT_TRUE(document->tryToPerform(QStringLiteral("printDocument:"), nullptr));
    const QStringList pages = pagesOf(pdf);
    ASSERT_GE(pages.size(), 2);
    // The closing "!" makes the number exact: "Folio 1!" cannot be found in "Folio 11!".
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Folio %1!").arg(i + 1))) << pages[i].toStdString();
    EXPECT_EQ(TLPageAdornmentPrintingAccessoryController::fieldTextForText(
                  document->pageAdornment()->text(TLPageAdornment::Position::FooterCenter).get()),
              QStringLiteral("Folio «Page Number»!"));
    EXPECT_EQ(document->printInfo().topMargin(), 100) << "margins changed in the panel are kept";
}

TEST_F(PrintingViewTest, NotesFollowTheOptionsAndNeverTheRootsState) {
    auto document = makeDocument({QStringLiteral("With note"), QStringLiteral("Plain")});
    TLOutline* outline = document->outline();
    row(*document, 0)->setValue(TLColumnType::richTextValue(QStringLiteral("A note")),
                                outline->baseSchema()->noteColumn());
    TLEditorState* state = document->windowController()->editorState();
    // The root is opened, note included, so that a view which took a row's note state from the
    // root would show notes in the rows that expect them closed.
    state->setItemWithIDExpanded(outline->rootItem()->identifier(), true);
    state->setItemNoteWithIDExpanded(outline->rootItem()->identifier(), true);
    struct Row {
        bool include;
        int expansion;
        bool windowOpen;
        bool open;
    };
    // Expansion 1 opens the note even if it is closed in the window, and expansion 0 follows the
    // window. With notes excluded, an open note in the window stays closed in print. Expansion 2
    // does not show notes inline at all.
    const QList<Row> rows = {{true, 1, false, true}, {false, 1, true, false}, {true, 0, true, true},
                             {true, 0, false, false}, {true, 2, true, false}};
    for (const Row& r : rows) {
        state->setItemNoteWithIDExpanded(row(*document, 0)->identifier(), r.windowOpen);
        kit::PrintInfo info = document->printInfo();
        setIncludeNotes(info, r.include);
        setNoteExpansion(info, r.expansion);
        auto view = makeView(*document, info);
        // Both conditions count: with expansion 2 a node's note may be marked expanded, yet it is
        // not open within the row unless notes are displayed inline.
        EXPECT_EQ(view->isNodeNoteExpanded(view->nodeAtRow(0)) && view->notesDisplayedInline(), r.open)
            << r.include << " " << r.expansion << " " << r.windowOpen;
        // Whether the layout has an inline note column depends on the expansion alone: the second
        // table row excludes notes and still expects the column.
        EXPECT_EQ(view->defaultRowLayout()->inlineNoteTextColumn() != nullptr, r.expansion != 2);
    }
}

TEST_F(PrintingViewTest, ColumnsAndSizing) {
    auto document = makeDocument({QStringLiteral("A")});
    TLSchema* schema = document->outline()->baseSchema();
    TLEditorState* state = document->windowController()->editorState();
    TLColumn* number =
        schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, schema->outlineColumn(), state);
    settle();
    kit::PrintInfo info = document->printInfo();

    // The window's printing columns; none printing leaves the outline column.
    auto both = makeView(*document, info);
    // The outline column and the number column added above.
    EXPECT_EQ(both->defaultRowLayout()->countOfTableColumns(), 2);
    EXPECT_TRUE(both->shouldPrintColumnHeaders());
    TLRowLayout* windowLayout = document->windowController()->tlContentViewController()->outlineView()->defaultRowLayout();
    // These are the window's own columns, not copies, so the flags affect each view built later
    // and have to be put back below.
    for (const auto& column : windowLayout->tableColumns())
        column->setPrints(false);
    auto none = makeView(*document, info);
    ASSERT_EQ(none->defaultRowLayout()->countOfTableColumns(), 1);
    EXPECT_EQ(none->defaultRowLayout()->tableColumnAtIndex(0), none->defaultRowLayout()->outlineColumn());
    for (const auto& column : windowLayout->tableColumns())
        column->setPrints(true);

    // Automatic titles print only with two printing columns.
    state->setColumnHeaderDisplayMode(2);
    // The mode is set on the window's view as well as in the editor state, so that both say
    // automatic.
    document->windowController()->tlContentViewController()->outlineView()->setHeaderDisplayMode(
        TLOutlineViewHeaderDisplayMode::Automatic);
    EXPECT_TRUE(makeView(*document, info)->shouldPrintColumnHeaders());
    // Hiding the number column and leaving only the outline column printing brings the count down
    // to one, and the automatic titles disappear.
    state->editorStateForColumn(number)->setHidden(true);
    settle();
    for (const auto& column : windowLayout->tableColumns())
        column->setPrints(column.get() == windowLayout->outlineColumn());
    EXPECT_FALSE(makeView(*document, info)->shouldPrintColumnHeaders());

    // One column without fit: widened to the page (less the two-point slack); with fit, never above 1.
    auto single = makeView(*document, info);
    const double page = info.paperSize().width() - info.leftMargin() - info.rightMargin();
    // With a paper 612 points wide and margins of 36 on both sides the page is 540 wide, so the
    // column should come to about 538. The tolerance of 1 leaves room for rounding the width.
    EXPECT_NEAR(single->defaultRowLayout()->totalWidth(), page - 2.0, 1.0);
    EXPECT_EQ(single->effectiveScale(), 1.0);
    setScaleDocumentToFitPageWidth(info, true);
    EXPECT_LE(makeView(*document, info)->effectiveScale(), 1.0);
    // The stored factor counts again as soon as fit to width is off.
    info.setScalingFactor(0.5);
    setScaleDocumentToFitPageWidth(info, false);
    EXPECT_EQ(makeView(*document, info)->effectiveScale(), 0.5);
}

TEST_F(PrintingViewTest, AnEditedDocumentPrintsThePrintTimeAsItsDate) {
    auto document = makeDocument(rowTopics(3));
    // Marks the document as edited, so that a file date would no longer describe what is printed.
    document->updateChangeCount(kit::ChangeType::Done);
    print(*document, folder->path() + QStringLiteral("/edited-time.pdf"));
    const TLVariableDomain& domain = document->book()->variableDomain();
    ASSERT_TRUE(domain.hasValueForIdentifier(TLDocumentTimestampVariableIdentifier));
    // Both values are read after the job. Equality with the job's own timestamp avoids comparing
    // with a clock that has moved on since.
    EXPECT_EQ(domain.valueForIdentifier(TLDocumentTimestampVariableIdentifier),
              domain.valueForIdentifier(TLPrintJobTimestampVariableIdentifier));
}

TEST(PrintingAccessory, DerivedPropertiesTable) {
    kit::PrintInfo info;
    // The flag tells the accessory whether rows are selected. With false, the box for printing
    // selected rows only has to be disabled.
    TLPrintingAccessoryController accessory(&info, false);
    EXPECT_EQ(accessory.title(), QStringLiteral("Content"));
    EXPECT_TRUE(accessory.localizedSummaryItems().isEmpty());
    EXPECT_EQ(accessory.keyPathsForValuesAffectingPreview().size(), 13);
    auto* selectedOnly = accessory.accessoryView()->findChild<QCheckBox*>(QStringLiteral("printSelectedRowsOnly"));
    ASSERT_TRUE(selectedOnly);
    EXPECT_FALSE(selectedOnly->isEnabled()) << "no selected rows";

    // Each row stores a value in the info, checks how the accessory reads it, writes through the
    // accessory and checks what is then stored. The closures refer to the one accessory above and
    // must not outlive it.
    struct Row {
        const char* what;
        std::function<void(kit::PrintInfo&)> stored;
        std::function<bool()> read;
        bool expected;
        std::function<void()> write;
        std::function<int(const kit::PrintInfo&)> storedValue;
        int expectedStored;
    };
    // Several stored values are ones the controls do not write themselves. Mask 0 reads as not
    // including checked rows and becomes 8 when that choice is written; mask 10 becomes 2 when
    // checked rows are chosen. Header behaviour 3 counts as no titles and becomes 1. So reading
    // accepts odd values, while writing stores a regular one.
    const QList<Row> rows = {
        {"mask 0", [](kit::PrintInfo& p) { setStatusFilterMask(p, 0); }, [&] { return accessory.includeChecked(); },
         false, [&] { accessory.setIncludeChecked(false); }, statusFilterMask, 8},
        {"mask 10", [](kit::PrintInfo& p) { setStatusFilterMask(p, 10); }, [&] { return accessory.includeChecked(); },
         false, [&] { accessory.setIncludeChecked(true); }, statusFilterMask, 2},
        {"note expansion 2", [](kit::PrintInfo& p) { setNoteExpansion(p, 2); },
         [&] { return accessory.includeNotesAsShownInDocument(); }, false,
         [&] { accessory.setIncludeNotesAsShownInDocument(true); }, noteExpansion, 0},
        {"header behaviour 3", [](kit::PrintInfo& p) { setColumnHeaderPrintBehavior(p, 3); },
         [&] { return accessory.printColumnTitles(); }, false, [&] { accessory.setPrintColumnTitles(false); },
         columnHeaderPrintBehavior, 1},
        {"scope", [](kit::PrintInfo& p) { setPrintScope(p, 1); }, [&] { return accessory.printSelectedRowsOnly(); },
         true, [&] { accessory.setPrintSelectedRowsOnly(false); }, printScope, 0},
        {"expansion", [](kit::PrintInfo& p) { setItemExpansion(p, 1); }, [&] { return accessory.expandAll(); }, true,
         [&] { accessory.setExpandAll(false); }, itemExpansion, 0},
        {"second status button", [](kit::PrintInfo& p) { setStatusFilterMask(p, 0); },
         [&] { return accessory.includeChecked(); }, false,
         [&] {
             // Clicks the widget instead of calling a setter, which also covers the connection
             // from the button to the print info.
             auto* other = accessory.accessoryView()->findChild<QRadioButton*>(QStringLiteral("includeUnchecked"));
             other->click();
         },
         statusFilterMask, 8},
        {"first notes button", [](kit::PrintInfo& p) { setNoteExpansion(p, 1); },
         [&] { return accessory.includeNotesAsShownInDocument(); }, false,
         [&] { accessory.includeNotesAsShownInDocumentRadioButton()->click(); }, noteExpansion, 0},
    };
    for (const Row& r : rows) {
        info = kit::PrintInfo();
        r.stored(info);
        // The info is replaced in place, so the pointer is the one the accessory already had;
        // setting it again presents the new contents to the accessory before anything is read.
        accessory.setRepresentedPrintInfo(&info);
        EXPECT_EQ(r.read(), r.expected) << r.what;
        r.write();
        EXPECT_EQ(r.storedValue(info), r.expectedStored) << r.what;
    }
}

TEST(PrintingAccessory, EachCheckBoxChangeIsNotifiedOnce) {
    kit::PrintInfo info;
    // Built with selected rows, because click() does nothing on a disabled button and the box for
    // selected rows would then give no notice.
    TLPrintingAccessoryController accessory(&info, true);
    int notices = 0;
    accessory.setPreviewChangeHandler([&] { ++notices; });
    const QList<QCheckBox*> boxes = accessory.accessoryView()->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 11);
    for (QCheckBox* box : boxes) {
        const int before = notices;
        // A copy by value, so the comparison after the click sees the old contents and not the
        // changed ones.
        const QVariantMap was = info.dictionary();
        box->click();
        EXPECT_EQ(notices, before + 1) << box->objectName().toStdString();
        EXPECT_NE(info.dictionary(), was) << box->objectName().toStdString();
    }
    // Choosing a radio button also releases the one that was checked, so two buttons change state
    // on one click; the preview must still be told once. Just the notices are counted here, not
    // changes in the info.
    for (QRadioButton* button : accessory.accessoryView()->findChildren<QRadioButton*>()) {
        const int before = notices;
        button->click();
        EXPECT_EQ(notices, before + 1) << button->objectName().toStdString();
    }
}

} // namespace

// Typing an outline as a user does: every key and click goes through the event loop to the focus widget, with the
// application's menus installed so that key equivalents (Ctrl+Z, Ctrl+A) reach their menu items.
#include "Tests/App/Content/OutlineTypingSupport.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

namespace {

// newDocument() returns with the first row already being edited, so no click comes before the
// typing. Until then the document must count as unchanged.
TEST_F(OutlineTyping, ANewDocumentTakesItsFirstKeystrokeIntoItsFirstRow) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    TLOutlineView* view = viewOf(*document);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(focus(), view->fieldEditor());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->windowController()->window()->isWindowModified());
    // The blank row is not an edit of its own: there is nothing to undo yet.
    EXPECT_FALSE(document->undoManager()->canUndo());

    type(QStringLiteral("Groceries"));
    // Escape ends the edit and writes the text into the row, which marks the document as edited.
    press(Qt::Key_Escape);
    EXPECT_EQ(describe(document->outline()), QStringList{QStringLiteral("1:Groceries")});
    EXPECT_TRUE(document->isDocumentEdited());
}

// A new row takes the level of the row Return was pressed in. Beta starts at level 1 and Tab takes
// it to 2; the next row starts at 2 and becomes Gamma at 3; Delta starts at 3 and needs two
// Shift+Tabs to reach 1, where Epsilon follows.
TEST_F(OutlineTyping, ReturnTabAndShiftTabTypeAnOutlineOfSeveralLevels) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    struct Step {
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Step> session = {
        {QStringLiteral("Alpha"), Qt::Key_Return, Qt::NoModifier},
        {QStringLiteral("Beta"), Qt::Key_Tab, Qt::NoModifier},
        {QString(), Qt::Key_Return, Qt::NoModifier},
        {QStringLiteral("Gamma"), Qt::Key_Tab, Qt::NoModifier},
        {QString(), Qt::Key_Return, Qt::NoModifier},
        {QStringLiteral("Delta"), Qt::Key_Backtab, Qt::ShiftModifier},
        {QString(), Qt::Key_Backtab, Qt::ShiftModifier},
        {QString(), Qt::Key_Return, Qt::NoModifier},
        {QStringLiteral("Epsilon"), Qt::Key_Escape, Qt::NoModifier},
    };
    for (const Step& step : session) {
        // A step without text only presses its key, which lets one row take several keys in turn.
        if (!step.text.isEmpty())
            type(step.text);
        press(step.key, step.modifiers);
    }
    const QStringList expected = {QStringLiteral("1:Alpha"), QStringLiteral("2:Beta"), QStringLiteral("3:Gamma"),
                                  QStringLiteral("1:Delta"), QStringLiteral("1:Epsilon")};
    EXPECT_EQ(describe(document->outline()), expected);
    TLOutlineView* view = viewOf(*document);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(focus(), view);

    // A click on a row's text edits it in place.
    click(view, 0);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingRow(), 0);
    // The click lands near the start of the text, so the caret has to be moved before " One" can
    // be added at the end.
    press(Qt::Key_End);
    type(QStringLiteral(" One"));
    press(Qt::Key_Escape);
    EXPECT_EQ(describe(document->outline()).first(), QStringLiteral("1:Alpha One"));

    // Saved and opened again, every row is there at its level.
    auto folder = kit::TemporaryDirectory::make();
    const QString file = folder->filePath(QStringLiteral("Typed.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = reopen(file);
    QStringList saved = expected;
    saved.first() = QStringLiteral("1:Alpha One");
    EXPECT_EQ(describe(reopened->outline()), saved);
}

// Every case runs on its own document through edit, undo and redo by keys, then undo and redo by
// menu, with the outline compared after each. One undo must take back the whole edit.
TEST_F(OutlineTyping, EveryKindOfEditIsUndoneAndRedoneFromTheKeysAndTheEditMenu) {
    // Each case selects "Two" of One, Two, Three (a click edits it, Escape leaves it selected), may prepare more,
    // then makes its edit by keys.
    struct Case {
        // Also the action name expected in the menu titles, such as "Undo Paste Items".
        const char* name;
        std::function<void(OutlineTyping&, TLOutlineView*)> prepare;
        std::function<void(OutlineTyping&, TLOutlineView*)> edit;
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"Typing", {},
         [](OutlineTyping& t, TLOutlineView* view) {
             t.click(view, 1);
             ASSERT_TRUE(view->isEditing());
             t.press(Qt::Key_End); // the caret is where the click was
             t.type(QStringLiteral(" 2"));
             t.press(Qt::Key_Escape);
         },
         {"1:One", "1:Two 2", "1:Three"}},
        {"New Row", {},
         [](OutlineTyping& t, TLOutlineView* view) {
             // Return leaves the new, empty row open for editing, so the undo that follows also
             // has to deal with an open edit.
             t.click(view, 1);
             t.press(Qt::Key_Return);
         },
         {"1:One", "1:Two", "1:", "1:Three"}},
        {"Indent", {}, [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_Tab); },
         {"1:One", "2:Two", "1:Three"}},
        {"Outdent", [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_Tab); },
         [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_Backtab, Qt::ShiftModifier); },
         {"1:One", "1:Two", "1:Three"}},
        {"Delete", {}, [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_Delete); }, {"1:One", "1:Three"}},
        {"Paste Items", [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_C, Qt::ControlModifier); },
         [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_V, Qt::ControlModifier); },
         {"1:One", "1:Two", "1:Two", "1:Three"}},
        {"Group", {},
         [](OutlineTyping& t, TLOutlineView*) { t.press(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier); },
         {"1:One", "1:", "2:Two", "1:Three"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        activate(*document);
        TLOutlineView* view = viewOf(*document);
        ASSERT_EQ(focus(), view);
        // The click opens the row's editor and Escape closes it again, so that keys such as Delete
        // and Tab act on the row and not on its text.
        click(view, 1);
        press(Qt::Key_Escape);
        ASSERT_EQ(view->selectedRow(), 1);
        if (test.prepare)
            test.prepare(*this, view);
        // Taken after prepare, so undo must return to the prepared state: for Outdent that is Two
        // at level 2, not the level 1 it started from.
        const QStringList before = describe(document->outline());
        test.edit(*this, view);
        ASSERT_EQ(describe(document->outline()), test.after);

        // Ctrl+Z takes it back (an edit still open is committed first), Ctrl+Shift+Z makes it again.
        const QString name = QString::fromLatin1(test.name);
        // editItem() updates the Edit menu before it returns the item, so the title belongs to the
        // state at this moment.
        EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo ") + name);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(describe(document->outline()), before);
        EXPECT_EQ(editItem(QStringLiteral("redo:"))->title(), QStringLiteral("Redo ") + name);
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(describe(document->outline()), test.after);

        // And so do the Edit menu's items.
        choose(QStringLiteral("undo:"));
        EXPECT_EQ(describe(document->outline()), before);
        choose(QStringLiteral("redo:"));
        EXPECT_EQ(describe(document->outline()), test.after);
        // Closes the window and empties the fixture's list before the next case, so that its
        // document starts without an earlier one beside it.
        document->close();
        documents.clear();
        settle();
    }
}

TEST_F(OutlineTyping, UndoWhileEditingTakesBackTheTypingThenTheRowBeforeIt) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    TLOutlineView* view = viewOf(*document);
    type(QStringLiteral("Plan"));
    press(Qt::Key_Return);
    type(QStringLiteral("Bread"));
    // "Bread" is still only in the editor; the row's own text stays empty until the edit is
    // committed.
    ASSERT_EQ(describe(document->outline()), (QStringList{"1:Plan", "1:"}));
    ASSERT_TRUE(view->isEditing());

    // Select All and the undo title work on the editor's own text while it has some.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->fieldEditor()->textCursor().selectedText(), QStringLiteral("Bread"));
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:Plan", "1:"}));
    EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo Typing"));
    // One Ctrl+Z removes the whole word, and the editor stays open over the empty row.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(view->fieldEditor()->toPlainText().isEmpty());

    // With no typing left, Undo reaches the document: the new row goes, then the first row's text.
    EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo New Row"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(describe(document->outline()), QStringList{"1:Plan"});
    EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo Typing"));
    choose(QStringLiteral("undo:"));
    EXPECT_EQ(describe(document->outline()), QStringList{"1:"});
    // Back at the blank first row nothing is left to undo, as making that row is not an undo step.
    EXPECT_FALSE(editItem(QStringLiteral("undo:"))->isEnabled());
    // The first redo brings back "Plan", the second the row below it. That row is empty because
    // "Bread" was undone inside the editor and never reached the outline.
    choose(QStringLiteral("redo:"));
    choose(QStringLiteral("redo:"));
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:Plan", "1:"}));
}

TEST_F(OutlineTyping, ANewRowTakesOverTheRowsStyleWhenTheSettingAsks) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    TLItem* first = document->outline()->rootItem()->childAtIndex(0);
    ASSERT_TRUE(first->style()->setValue(9, VSStyleAttribute::fontWeight(), false));
    for (bool propagate : {false, true}) {
        SCOPED_TRACE(propagate);
        TLItem::shouldPropagateStylesOnItemCreation()->setBoolValue(propagate);
        click(viewOf(*document), 0);
        press(Qt::Key_Return);
        // The new row goes in right below the clicked one, so it is at index 1 in both passes; the
        // row made in the first pass moves down to index 2.
        TLItem* made = document->outline()->rootItem()->childAtIndex(1);
        ASSERT_TRUE(made);
        // hasStyle() is asked first, so a row without a style of its own counts as not having
        // taken over the weight.
        EXPECT_EQ(made->hasStyle() && made->style()->hasLocalValueForAttribute(VSStyleAttribute::fontWeight()),
                  propagate);
        press(Qt::Key_Escape);
    }
    // The preference outlives the document, so it goes back to its default for the tests that run
    // later.
    TLItem::shouldPropagateStylesOnItemCreation()->restoreDefaultValue();
}

TEST_F(OutlineTyping, TheEditorLiesOverTheClickedRowWhateverTheHeightsOfTheRowsAbove) {
    // The sample's first rows wrap onto several lines; "Write the report" lies below them.
    // A copy: the test must never write to the repository's sample.
    auto folder = kit::TemporaryDirectory::make();
    const QString sample = folder->filePath(QStringLiteral("Welcome.tloutline"));
    // TANDREL_SOURCE_DIR must name the source folder; if the sample is not found there, the copy
    // fails and the test stops here.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDREL_SOURCE_DIR") + QStringLiteral("/Samples/Welcome.tloutline"),
                            sample));
    auto document = reopen(sample);
    ASSERT_TRUE(document->outline());
    // A fixed size keeps the wrapping of the rows above comparable from run to run.
    document->windowController()->window()->resize(960, 660);
    activate(*document);
    TLOutlineView* view = viewOf(*document);
    view->layoutCells();
    // Stays -1 when no row matches; the loop condition also ends the search at the first match.
    int target = -1;
    for (int row = 0; row < view->numberOfRows() && target < 0; ++row)
        if (view->nodeAtRow(row)->directlyRepresentedObject()->displayStringForOutlineColumn() ==
            QLatin1String("Write the report"))
            target = row;
    ASSERT_GE(target, 0);
    // Makes sure the layout really is uneven, with two rows to spare. For row 10 and an estimated
    // height of 20, unwrapped rows would put the top near 200, and it must lie beyond 240. Without
    // this, an editor placed by estimated heights could pass.
    ASSERT_GT(view->rectOfRow(target).top(), (target + 2) * view->estimatedRowHeight()); // rows above wrap

    const QPoint point = click(view, target);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingRow(), target);
    auto* editor = static_cast<QTextEdit*>(view->fieldEditor());
    // The point returned by click() is in viewport coordinates, before any mapping to the widget
    // that was hit.
    EXPECT_TRUE(editor->geometry().contains(point)) << editor->geometry().top() << " " << point.y();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Write the report"));
}

TEST_F(OutlineTyping, ReturnOrTypingInAnEmptyOutlineMakesItsFirstRow) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    TLOutlineView* view = viewOf(*document);
    press(Qt::Key_Escape);
    // Escape leaves the row selected, so Delete removes the row itself and the outline is empty.
    press(Qt::Key_Delete);
    ASSERT_EQ(view->numberOfRows(), 0);
    press(Qt::Key_Return);
    ASSERT_TRUE(view->isEditing());
    type(QStringLiteral("First"));
    press(Qt::Key_Escape);
    press(Qt::Key_Delete);
    ASSERT_EQ(view->numberOfRows(), 0);
    // type() reads the focus widget once, so the whole word is sent to the outline view even after
    // the first letter has opened an editor. The full text must still arrive in the row, including
    // that first letter.
    type(QStringLiteral("Again"));
    EXPECT_TRUE(view->isEditing());
    press(Qt::Key_Escape);
    EXPECT_EQ(describe(document->outline()), QStringList{"1:Again"});

    // On a selected row, typing goes on at the end of its text.
    type(QStringLiteral("!"));
    press(Qt::Key_Return);
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:Again!", "1:"}));
}

TEST_F(OutlineTyping, TheHeaderTitleEditCommitsOnReturnAndLeavesTheOutlineAsItWas) {
    auto document = makeDocument({QStringLiteral("One")});
    activate(*document);
    TLOutlineView* view = viewOf(*document);
    view->setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode::Visible);
    settle();
    TLOutlineHeaderView* header = view->headerView();
    // The header must already be shown and settled, since the click uses its height. A
    // double-click is what starts the title edit.
    QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    settle();
    ASSERT_TRUE(header->isEditing());
    // Selects the old title so that "Task" replaces it instead of being added to it.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Task"));
    press(Qt::Key_Return);
    EXPECT_FALSE(header->isEditing());
    EXPECT_EQ(document->outline()->baseSchema()->outlineColumn()->title(), QStringLiteral("Task"));
    EXPECT_EQ(describe(document->outline()), QStringList{"1:One"}); // Return reached no row
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(focus(), view);
    EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo Change Column Title"));
}

} // namespace

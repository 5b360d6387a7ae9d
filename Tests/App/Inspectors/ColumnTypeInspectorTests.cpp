/*
 * Drives the column type inspector inside a real document window and checks what its controls do
 * to the inspected column. Each test opens a document with one extra column of a chosen type,
 * selects that column in the outline view, and then works the inspector's pop-ups, fields and
 * buttons as a user would. Results are read back from the model column, the undo manager and the
 * editor state as well as from the controls. Tests that raise a panel queue the answer on the
 * shared responder first, because the answer is used while the panel is up. Formatters set
 * directly on the column are followed by a manual redisplay before the controls are checked.
 */
#include "App/Application/TLController.h"
#include "App/Content/ColumnMap.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TableColumn.h"
#include "App/Inspectors/TLColumnTypeInspector.h"
#include "App/Inspectors/TLDateEditor.h"
#include "App/Inspectors/TLNumberEditor.h"
#include "App/Inspectors/TLEnumerationOutlineView.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/PopUpButton.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Holds the steps the tests share. A test normally calls open(), asserts that the inspector was
// found, and then acts through chooseType() or the inspector's outlets.
class ColumnTypeInspectorTest : public DocumentWindowTest {
protected:
    // Searches only the first inspector controller of the window's registry and recognises the
    // section by its dynamic type. The result is null when that controller has no such section, so
    // callers assert on it before use.
    TLColumnTypeInspector* inspectorOf(TLWindowController& window) {
        for (VIInspector* inspector : window.inspectorRegistry()->controllers().front()->inspectors())
            if (auto* found = dynamic_cast<TLColumnTypeInspector*>(inspector))
                return found;
        return nullptr;
    }
    // Adds the column straight to the base schema, not through a user command. The returned plain
    // pointer relies on the schema keeping the column after the local owner goes out of scope.
    TLColumn* addColumn(TLDocument& document, const TLColumnType* type) {
        TLSchema* schema = document.outline()->baseSchema();
        auto column = TLColumn::create(type, schema);
        column->setTitle(QStringLiteral("Extra"));
        schema->addColumn(column);
        return column.get();
    }
    // Goes from model to view in two steps: the tree controller's column map gives the view
    // identifier for the model column, and the default row layout finds the table column with that
    // identifier.
    TLTableColumn* viewColumnOf(TLWindowController& window, TLColumn* column) {
        ContentTreeController* tree = window.tlContentViewController()->treeController();
        return window.outlineView()->defaultRowLayout()->tableColumnWithIdentifier(
            tree->columnMap()->viewColumnIdentifierForModelColumn(column));
    }
    // Finds the entry by comparing type pointers, which works because the tests pass the shared()
    // instance of each type. Titles play no part, so the display names can change freely.
    void chooseType(TLColumnTypeInspector& inspector, const TLColumnType* type) {
        kit::PopUpButton* popUp = inspector.outlets().columnTypePopup;
        for (int i = 0; i < popUp->numberOfItems(); ++i)
            if (popUp->itemAtIndex(i)->representedObject().value<const TLColumnType*>() == type) {
                // The scope ends as the helper returns, so the callers' checks run after the
                // simulated event is over.
                kit::EventDispatchScope event;
                popUp->chooseItem(popUp->itemAtIndex(i));
                return;
            }
        // FAIL returns from this helper only. The calling test carries on with the type unchanged
        // and its later checks will fail too.
        FAIL() << "type not offered";
    }
    // Only the document is owned here. The other members are plain pointers reached through it, so
    // they must not be used once the document has been closed or released.
    struct Fixture {
        std::shared_ptr<TLDocument> document;
        TLWindowController* window = nullptr;
        TLColumn* column = nullptr;
        TLColumnTypeInspector* inspector = nullptr;
    };
    // A picture of the section, to look at (kept in TANDREL_KEEP_SCREENSHOTS when set).
    void keepScreenshot(TLColumnTypeInspector& inspector, const char* name) {
        // The pane is widened to at least 280 and keeps its hinted height: a hint of 240 by 150
        // becomes 280 by 150. Saving to the temporary folder is checked on every run, and that
        // folder disappears on return. The copy to the kept folder is made only when the variable
        // is set, and its result is not checked.
        QWidget* pane = inspector.view();
        ASSERT_NE(pane, nullptr);
        pane->resize(pane->sizeHint().expandedTo(QSize(280, 0)));
        QTemporaryDir folder;
        EXPECT_TRUE(pane->grab().save(folder.filePath(QString::fromUtf8(name))));
        if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
            pane->grab().save(QString::fromLocal8Bit(keep) + QLatin1Char('/') + QString::fromUtf8(name));
    }
    // Builds the whole situation in a fixed order: the column and its value exist before the
    // window is shown, and the column is selected only after the window has settled. The value
    // goes into the first of the two rows. An empty value leaves the column without any content,
    // which matters for conversions.
    Fixture open(const TLColumnType* type, const QString& value) {
        Fixture f;
        f.document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
        f.column = addColumn(*f.document, type);
        if (!value.isEmpty())
            row(*f.document, 0)->setValueFromDisplayString(value, f.column);
        f.window = f.document->windowController();
        f.window->window()->show();
        settle();
        TLTableColumn* viewColumn = viewColumnOf(*f.window, f.column);
        // An ASSERT macro cannot be used here, since it returns without a value and this function
        // returns a Fixture.
        EXPECT_NE(viewColumn, nullptr);
        {
            kit::EventDispatchScope event;
            f.window->outlineView()->selectColumn(viewColumn, false);
        }
        // Selecting the column is what makes the inspector show it, so the selection has to settle
        // before the inspector is handed to the test.
        settle();
        f.inspector = inspectorOf(*f.window);
        return f;
    }
};
} // namespace

// Runs a table of conversions from a number column, each in a fresh document, and compares both
// the question asked and the resulting type. It covers the two ways to convert without a question:
// an empty column, and a target type of rich text.
TEST_F(ColumnTypeInspectorTest, ConversionAsksFirstAndOnlyConvertColumnConverts) {
    // Every test declares the controller before its fixture. Locals are destroyed in reverse
    // order, so the controller outlives the document and window.
    TLController application;
    // A missing answer means that no panel may appear at all, while converts gives the expected
    // final type. The two are independent: an empty column has no answer and still converts.
    struct Case {
        const char* name;
        QString value;
        const TLColumnType* newType;
        std::optional<kit::TestAnswer> answer;
        bool converts;
    };
    const QList<Case> cases{
        {"empty column converts at once", {}, TLDateColumnType::shared(), std::nullopt, true},
        {"rich text never asks", QStringLiteral("12"), TLRichTextColumnType::shared(), std::nullopt, true},
        {"cancel keeps", QStringLiteral("12"), TLDateColumnType::shared(),
         kit::TestAnswer::button(QStringLiteral("Cancel")), false},
        {"stopped sheet keeps", QStringLiteral("12"), TLDateColumnType::shared(),
         kit::TestAnswer::code(kit::ModalResponse::Stop), false},
        {"convert converts", QStringLiteral("12"), TLDateColumnType::shared(),
         kit::TestAnswer::button(QStringLiteral("Convert Column")), true},
    };
    for (const Case& c : cases) {
        // Drops the panels recorded for the previous case, so that the count checked below belongs
        // to this case alone.
        responder.clear();
        Fixture f = open(TLNumberColumnType::shared(), c.value);
        ASSERT_NE(f.inspector, nullptr) << c.name;
        ASSERT_EQ(f.inspector->column(), f.column) << c.name;
        EXPECT_EQ(f.inspector->outlets().columnTypePopup->selectedItem()->title(),
                  TLNumberColumnType::shared()->displayName());
        // The answer must be queued before the type is chosen, because the choice itself leads to
        // the panel.
        if (c.answer)
            responder.answer(*c.answer);
        chooseType(*f.inspector, c.newType);
        responder.settle();
        settle();
        // The count catches both a missing question and an unwanted one. For the rich text case it
        // has to be 0 even though the cell holds 12.
        EXPECT_EQ(responder.presentations().size(), c.answer ? 1 : 0) << c.name;
        if (c.answer) {
            EXPECT_EQ(responder.last().messageText,
                      QStringLiteral("Convert column from %1 to %2?")
                          .arg(TLNumberColumnType::shared()->displayName(), c.newType->displayName()));
        }
        // A refused conversion must leave the very same shared number type in place, so pointers
        // are compared.
        EXPECT_EQ(f.column->type(), c.converts ? c.newType : TLNumberColumnType::shared()) << c.name;
        // Closes this case's window before the next one opens, so that two document windows are
        // never open side by side.
        f.document->close();
        settle();
    }
}

// Checks which columns can be edited and which widths are accepted, then feeds the inspector other
// selections by hand through inspectObjects(), without touching the outline view's selection.
TEST_F(ColumnTypeInspectorTest, EditabilityAndWidthValidation) {
    TLController application;
    Fixture f = open(TLNumberColumnType::shared(), {});
    ASSERT_NE(f.inspector, nullptr);
    EXPECT_TRUE(f.inspector->isEditable());
    EXPECT_TRUE(f.inspector->outlets().columnTypePopup->isEnabled());
    // The summary pop-up: "None" then the number summaries.
    EXPECT_EQ(f.inspector->outlets().summaryTypePopup->itemAtIndex(0)->title(), QStringLiteral("None"));
    EXPECT_GT(f.inspector->outlets().summaryTypePopup->numberOfItems(), 1);

    kit::Error error;
    // A missing width is refused with a coded, readable error. The accepted width further down
    // passes a null error pointer, so callers who only want yes or no need not supply one.
    EXPECT_FALSE(f.inspector->validateColumnWidth(QString(), &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::KeyValueValidation);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Can’t set column width to nothing."));
    EXPECT_TRUE(f.inspector->validateColumnWidth(QStringLiteral("90"), nullptr));
    // Validation and setting are separate calls. The new width is read from the table column
    // itself, which shows that it reached the view.
    f.inspector->setColumnWidth(90);
    EXPECT_EQ(f.inspector->tableColumn()->width(), 90);

    // The note column cannot be changed here.
    TLTableColumn* note = viewColumnOf(*f.window, f.document->outline()->baseSchema()->noteColumn());
    // The note column may have no table column in this layout, in which case these checks are
    // skipped.
    if (note) {
        // The inspected objects mix the column with its window, each wrapped in std::any. An any
        // remembers the exact static type it was given, so a column has to be stored as
        // TLTableColumn*.
        f.inspector->inspectObjects({std::any(note), std::any(f.window)});
        EXPECT_FALSE(f.inspector->isEditable());
        EXPECT_FALSE(f.inspector->outlets().columnTypePopup->isEnabled());
    }
    // Two columns: none inspected.
    TLTableColumn* outlineColumn = viewColumnOf(*f.window, f.document->outline()->baseSchema()->outlineColumn());
    // The second object is whatever column the inspector holds at this moment, or the added column
    // if it holds none. The cast gives both branches the same pointer type, which is also the type
    // the any will carry.
    f.inspector->inspectObjects({std::any(outlineColumn), std::any(f.inspector->tableColumn() ? static_cast<TLTableColumn*>(f.inspector->tableColumn()) : viewColumnOf(*f.window, f.column))});
    EXPECT_EQ(f.inspector->tableColumn(), nullptr);
}

// Follows one value list through adding, renaming, deleting and undoing. After each change either
// the enumeration, the list widget or both are checked, since the two have to stay in step.
TEST_F(ColumnTypeInspectorTest, PopUpListValuesAreAddedRenamedAndDeletedAsUndoableSteps) {
    TLController application;
    Fixture f = open(TLNumberColumnType::shared(), {});
    ASSERT_NE(f.inspector, nullptr);
    chooseType(*f.inspector, TLEnumerationColumnType::shared());
    settle();
    TLEnumeration* values = f.column->enumeration();
    ASSERT_NE(values, nullptr);
    // The conversion supplies some example values, and all later counts are relative to their
    // number. With 3 examples, adding gives 4 members with the new one at row 3, deleting gives 3
    // again, and the undo gives 4.
    const int examples = values->countOfMembers();
    ASSERT_GT(examples, 0);
    TLEnumerationOutlineView* list = f.inspector->outlets().enumerationList;
    EXPECT_FALSE(f.inspector->outlets().enumerationControls->isHidden());
    EXPECT_EQ(list->model()->rowCount(), examples);

    {
        kit::EventDispatchScope event;
        f.inspector->outlets().addValueButton->click();
    }
    EXPECT_EQ(values->countOfMembers(), examples + 1);
    // Rows count from zero, so this index is the last row: the new value is appended and made
    // current.
    EXPECT_EQ(list->currentIndex().row(), examples);
    // The new value's name is being edited: typing and Return rename it.
    ASSERT_TRUE(list->isEditingName());
    // The name field is reached through the keyboard focus, so starting the edit must also have
    // moved the focus into it.
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    {
        kit::EventDispatchScope event;
        // Selects the provisional name first, so that the typed text replaces it and is not added
        // to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("Later"));
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_FALSE(list->isEditingName());
    EXPECT_EQ(values->orderedMembers().last()->name(), QStringLiteral("Later"));

    {
        kit::EventDispatchScope event;
        // Deletes the first value, not the one just added. The key goes to the list itself, which
        // is possible only because the name edit has ended.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Delete);
    }
    EXPECT_EQ(values->countOfMembers(), examples);
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Delete Item"));
    // One undo takes back the deletion alone. The count returns to one more than the examples, so
    // the earlier addition is a separate step and still stands.
    f.document->undoManager()->undo();
    EXPECT_EQ(values->countOfMembers(), examples + 1);
    // The list follows the undo.
    EXPECT_EQ(list->model()->rowCount(), examples + 1);
    keepScreenshot(*f.inspector, "ColumnPopUpList.png");
}

// Checks how the format pop-up is put together: an optional custom entry and a separator come
// first, and the standard formats always fill the end.
TEST_F(ColumnTypeInspectorTest, NumberFormatsOfferTheColumnsOwnFormatAndTheLocalesCurrency) {
    TLController application;
    Fixture f = open(TLNumberColumnType::shared(), QStringLiteral("3"));
    ASSERT_NE(f.inspector, nullptr);
    kit::PopUpButton* popUp = f.inspector->outlets().numberPopup;
    EXPECT_FALSE(f.inspector->outlets().numberControls->isHidden());
    const int standard = int(TLNumberFormatter::standardNumberFormattersAndExampleNumbers()->size());
    ASSERT_GT(standard, 5);
    // Counting back from the end finds the first standard format whether or not a custom entry
    // precedes it. With 10 standard formats and 12 items this is index 2.
    kit::MenuItem* firstStandard = popUp->itemAtIndex(popUp->numberOfItems() - standard);
    // No formatter: the plain decimal display, never the marker for values that are not numbers.
    EXPECT_EQ(popUp->itemAtIndex(0)->title(),
              QStringLiteral("Custom (%1)").arg(TLNumberFormatter().stringForObjectValue(1234.56)));

    auto own = std::make_shared<TLNumberFormatter>();
    // This pattern shows three decimals and no grouping, so the example number 1234.56 appears as
    // 1234.560 in the title checked below.
    ASSERT_TRUE(own->setFormat(QStringLiteral("0.000")));
    f.column->setFormatter(QVariant::fromValue(TLFormatterPtr(own)));
    f.inspector->redisplay();
    f.inspector->redisplay(); // one custom entry, however often it is shown
    // The two extra items are the custom entry and its separator. If a redisplay inserted them
    // again instead of replacing them, the count would be standard plus 4.
    ASSERT_EQ(popUp->numberOfItems(), standard + 2);
    EXPECT_EQ(popUp->itemAtIndex(0)->title(), QStringLiteral("Custom (1234.560)"));
    // The tag of -1 marks the custom entry. The number editor test relies on the same mark to find
    // it.
    EXPECT_EQ(popUp->itemAtIndex(0)->tag(), -1);
    EXPECT_TRUE(popUp->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);

    // The same standard list is not refilled.
    f.inspector->rebuildNumberFormatPopUp();
    // Compares item pointers, not titles: the rebuild has to leave the existing items in place.
    // Index 2 is the first standard format, after the custom entry and the separator.
    EXPECT_EQ(popUp->itemAtIndex(2), firstStandard);

    // The currency format takes the locale's code; the custom entry goes.
    for (int i = 0; i < popUp->numberOfItems(); ++i)
        if (auto number = std::dynamic_pointer_cast<TLNumberFormatter>(
                popUp->itemAtIndex(i)->representedObject().value<TLFormatterPtr>());
            number && number->standardFormatterTag() == TLNumberFormatter::CurrencyTag) {
            // Entries whose object is not a number formatter cast to null and never get here. The
            // loop must stop after the choice, because choosing removes the custom entry and
            // separator and so shifts every index.
            kit::EventDispatchScope event;
            popUp->chooseItem(popUp->itemAtIndex(i));
            break;
        }
    auto chosen = std::dynamic_pointer_cast<TLNumberFormatter>(f.column->formatterObject());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->standardFormatterTag(), TLNumberFormatter::CurrencyTag);
    // The expected code comes from the default locale at run time, so the test does not depend on
    // the machine's region. It is the ISO code, such as USD, and not the currency sign.
    EXPECT_EQ(chosen->currencyCode(), QLocale().currencySymbol(QLocale::CurrencyIsoCode));
    EXPECT_EQ(popUp->numberOfItems(), standard);
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Column Format Change"));
}

// Checks the mapping between a duration formatter and the kind pop-up in both directions, and what
// is lost when fractional hours pass through the whole-number fields.
TEST_F(ColumnTypeInspectorTest, DurationsShowWholeHoursAndTheirKind) {
    TLController application;
    Fixture f = open(TLDurationColumnType::shared(), {});
    ASSERT_NE(f.inspector, nullptr);
    auto& o = f.inspector->outlets();
    EXPECT_FALSE(o.durationControls->isHidden());
    EXPECT_TRUE(o.numberControls->isHidden());

    auto calendar = std::make_shared<TLTimeSpanFormatter>();
    calendar->setStandardCalendarTime();
    auto custom = std::make_shared<TLTimeSpanFormatter>();
    custom->setHoursPerDay(7.5f);
    // Each formatter is paired with the pop-up index it should select: 0 for the default settings,
    // 1 for standard calendar time, 2 for other hours. The custom one must stay last, since the
    // field checks after the loop read its values.
    const QList<std::pair<std::shared_ptr<TLTimeSpanFormatter>, int>> kinds{
        {std::make_shared<TLTimeSpanFormatter>(), 0}, {calendar, 1}, {custom, 2}};
    for (const auto& [formatter, index] : kinds) {
        f.column->setFormatter(QVariant::fromValue(TLFormatterPtr(formatter)));
        f.inspector->redisplay();
        EXPECT_EQ(o.durationPopup->indexOfSelectedItem(), index);
    }
    // The column still has 7.5 hours per day here; the field drops the fraction and shows 7, not
    // 8.
    EXPECT_EQ(o.hoursPerDayTextField->text(), QStringLiteral("7"));

    // Editing a field writes back whole hours as one named step.
    {
        kit::EventDispatchScope event;
        o.hoursPerWeekTextField->setText(QStringLiteral("30"));
        // Setting the text from code does not end an edit, so the signal that normally follows
        // Return or a loss of focus is sent by hand.
        emit o.hoursPerWeekTextField->editingFinished();
    }
    auto written = std::dynamic_pointer_cast<TLTimeSpanFormatter>(f.column->formatterObject());
    ASSERT_TRUE(written);
    // Only the week field was edited, yet the day value changes from 7.5 to 7. The write takes the
    // displayed values of the fields, not just the one that was changed.
    EXPECT_EQ(written->hoursPerDay(), 7.0f);
    EXPECT_EQ(written->hoursPerWeek(), 30.0f);
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Column Format Change"));

    {
        kit::EventDispatchScope event;
        // Index 1 is the calendar entry established by the table above, now chosen by the user
        // instead of following the formatter.
        o.durationPopup->chooseItem(o.durationPopup->itemAtIndex(1));
    }
    written = std::dynamic_pointer_cast<TLTimeSpanFormatter>(f.column->formatterObject());
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->isStandardCalendarTime());
}

// Compares the same width change on an ordinary column and on the outline column. Only the second
// may clear the window's autosizing flag, and the checkbox has to be able to set it again.
TEST_F(ColumnTypeInspectorTest, AWidthOfTheOutlineColumnTurnsAutosizingOff) {
    TLController application;
    Fixture f = open(TLNumberColumnType::shared(), {});
    ASSERT_NE(f.inspector, nullptr);
    auto& o = f.inspector->outlets();
    EXPECT_FALSE(o.autosizeColumnCheckbox->isEnabled()); // not the outline column
    f.inspector->setColumnWidth(120);
    // The width of the added column was just set, and the flag for the outline column must be
    // unaffected.
    EXPECT_TRUE(f.window->editorState()->outlineColumnShouldAutosize());

    TLTableColumn* outlineColumn = viewColumnOf(*f.window, f.document->outline()->baseSchema()->outlineColumn());
    {
        kit::EventDispatchScope event;
        f.window->outlineView()->selectColumn(outlineColumn, false);
    }
    settle();
    // This has to hold before going on, because setColumnWidth() acts on whichever column is
    // inspected and would otherwise resize the wrong one.
    ASSERT_EQ(f.inspector->tableColumn(), outlineColumn);
    ASSERT_TRUE(o.autosizeColumnCheckbox->isEnabled());
    EXPECT_TRUE(o.autosizeColumnCheckbox->isChecked());
    f.inspector->setColumnWidth(200);
    EXPECT_FALSE(f.window->editorState()->outlineColumnShouldAutosize());
    // Brings the checkbox up to date with the flag before it is read. It must end up unchecked but
    // still enabled, so that autosizing can be turned back on.
    f.inspector->redisplay();
    EXPECT_FALSE(o.autosizeColumnCheckbox->isChecked());
    EXPECT_TRUE(o.autosizeColumnCheckbox->isEnabled());
    // The click goes the other way, from the checkbox into the editor state, and undoes the effect
    // of the width set above.
    o.autosizeColumnCheckbox->click();
    EXPECT_TRUE(o.autosizeColumnCheckbox->isChecked());
    EXPECT_TRUE(f.window->editorState()->outlineColumnShouldAutosize());
}

namespace {
// Returns the first item with the given action and, when a valid object is passed, with an equal
// represented object. An invalid object matches on the action alone. The search starts at 1
// because item 0 of a pull-down is its title, and the result is null when nothing matches.
kit::MenuItem* itemWith(kit::PopUpButton* popUp, const QString& action, const QVariant& object) {
    for (int i = 1; i < popUp->numberOfItems(); ++i) {
        kit::MenuItem* item = popUp->itemAtIndex(i);
        if (item->action() == action && (!object.isValid() || item->representedObject() == object))
            return item;
    }
    return nullptr;
}
} // namespace

// Checks the content of the date menu, then chooses a style and a technical format in turn. Each
// choice must reach the column's formatter and move the check mark. The last part covers the
// static label and title helpers.
TEST_F(ColumnTypeInspectorTest, TheDatePullDownOffersStylesTechnicalAndCustomFormats) {
    TLController application;
    Fixture f = open(TLDateColumnType::shared(), QStringLiteral("2024-03-05 14:30"));
    ASSERT_NE(f.inspector, nullptr);
    auto& o = f.inspector->outlets();
    EXPECT_FALSE(o.dateControls->isHidden());
    kit::PopUpButton* popUp = o.datePopup;
    ASSERT_TRUE(popUp->pullsDown());
    EXPECT_EQ(popUp->itemAtIndex(0)->title(), f.inspector->datePopupTitle());
    EXPECT_FALSE(f.inspector->datePopupTitle().isEmpty());

    // Sorts the items by their action, so separators, technical formats and the custom entry are
    // left out of all three lists.
    QStringList headings;
    QList<int> dateStyles, timeStyles;
    for (int i = 1; i < popUp->numberOfItems(); ++i) {
        kit::MenuItem* item = popUp->itemAtIndex(i);
        if (item->action() == "disabledBlahBlahBlah:")
            headings << item->title();
        else if (item->action() == "takeDateStyleFrom:")
            dateStyles << item->representedObject().toInt();
        else if (item->action() == "takeTimeStyleFrom:")
            timeStyles << item->representedObject().toInt();
    }
    EXPECT_EQ(headings, QStringList({"Date", "Time", "Technical"}));
    EXPECT_EQ(dateStyles, QList<int>({1, 2, 3})); // no Full
    // Times offer 0, which stands for no time shown, while the date styles begin at 1.
    EXPECT_EQ(timeStyles, QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(popUp->itemAtIndex(popUp->numberOfItems() - 1)->title(), "Custom Format...");
    EXPECT_TRUE(popUp->itemAtIndex(popUp->numberOfItems() - 2)->isSeparatorItem());
    // Enabled flags and check marks are read only after the menu has been updated, here and after
    // each choice below.
    popUp->menu()->update();
    EXPECT_FALSE(itemWith(popUp, "disabledBlahBlahBlah:", {})->isEnabled());
    EXPECT_TRUE(itemWith(popUp, "takeDateStyleFrom:", 2)->isEnabled());

    // A style: the cells show it, one named step.
    {
        kit::EventDispatchScope event;
        popUp->chooseItem(itemWith(popUp, "takeDateStyleFrom:", 3));
    }
    auto formatter = std::dynamic_pointer_cast<TLDateFormatter>(f.column->formatterObject());
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->dateStyle(), TLDateFormatter::LongStyle);
    // The expected text comes from the formatter itself, so the check holds in any locale.
    EXPECT_EQ(row(*f.document, 0)->displayStringForColumn(f.column),
              formatter->stringForObjectValue(row(*f.document, 0)->valueForColumn(f.column)));
    EXPECT_EQ(f.document->undoManager()->undoActionName(), "Column Format Change");
    popUp->menu()->update();
    EXPECT_EQ(itemWith(popUp, "takeDateStyleFrom:", 3)->state(), kit::ControlState::On);
    EXPECT_EQ(itemWith(popUp, "takeDateStyleFrom:", 2)->state(), kit::ControlState::Off);

    // A technical format: no style item is on, the technical one is.
    kit::MenuItem* technical = nullptr;
    // Stops at the first technical entry. The test for a valid object passes over an entry that
    // shares the action but carries no format of its own.
    for (int i = 1; i < popUp->numberOfItems() && !technical; ++i)
        if (popUp->itemAtIndex(i)->action() == "takeDateFormatterFrom:" &&
            popUp->itemAtIndex(i)->representedObject().isValid())
            technical = popUp->itemAtIndex(i);
    ASSERT_NE(technical, nullptr);
    {
        kit::EventDispatchScope event;
        popUp->chooseItem(technical);
    }
    formatter = std::dynamic_pointer_cast<TLDateFormatter>(f.column->formatterObject());
    ASSERT_TRUE(formatter && formatter->hasSpecificFormat());
    popUp->menu()->update();
    for (int i = 1; i < popUp->numberOfItems(); ++i) {
        kit::MenuItem* item = popUp->itemAtIndex(i);
        if (item->action() == "takeDateStyleFrom:" || item->action() == "takeTimeStyleFrom:")
            EXPECT_EQ(item->state(), kit::ControlState::Off) << item->title().toStdString();
    }
    // Finds the marked entry afresh by its state and does not rely on the pointer used for the
    // choice. No style item can turn up, as the loop above has just found them all off.
    kit::MenuItem* sameTechnical = nullptr;
    for (int i = 1; i < popUp->numberOfItems(); ++i)
        if (popUp->itemAtIndex(i)->state() == kit::ControlState::On)
            sameTechnical = popUp->itemAtIndex(i);
    ASSERT_NE(sameTechnical, nullptr);
    EXPECT_EQ(sameTechnical->action(), "takeDateFormatterFrom:");

    // Labels: style names, the technical name, "Custom" for anything else.
    EXPECT_EQ(TLColumnTypeInspector::labelForDateFormatter(TLDateFormatter(2, 0)), "Medium");
    // The constructor takes the date style first and the time style second. With no date style the
    // label names the time style, and with neither it is None.
    EXPECT_EQ(TLColumnTypeInspector::labelForDateFormatter(TLDateFormatter(0, 1)), "Short");
    EXPECT_EQ(TLColumnTypeInspector::labelForDateFormatter(TLDateFormatter(0, 0)), "None");
    QString technicalName;
    // Looks up the expected name by comparing format patterns. Descriptions that yield no
    // formatter are skipped, and the first match is kept if several share a pattern.
    for (const QVariantMap& description : TLDateFormatter::specificFormatterDescriptions())
        if (auto made = TLDateFormatter::newSpecificFormatterFromDescription(description);
            made && made->dateFormat() == formatter->dateFormat() && technicalName.isEmpty())
            technicalName = TLDateFormatter::nameFromFormatterDescription(description);
    EXPECT_FALSE(technicalName.isEmpty());
    EXPECT_EQ(TLColumnTypeInspector::labelForDateFormatter(*formatter), technicalName);
    TLDateFormatter custom;
    // The pattern is valid, with a quoted literal in the middle, but it is neither a style nor one
    // of the technical formats.
    ASSERT_TRUE(custom.setDateFormat("yyyy 'x' MM"));
    EXPECT_EQ(TLColumnTypeInspector::labelForDateFormatter(custom), "Custom");
    const kit::AttributedString title =
        TLColumnTypeInspector::attributedTitleForExampleString("5/3/24", "Short", QFont());
    EXPECT_EQ(title.string(), "5/3/24  Short");
    // The example takes 6 characters and the gap 2, so position 8 is the first letter of the
    // label: the gray belongs to the name, not to the example.
    EXPECT_EQ(title.foregroundColor(8), QColor(Qt::lightGray));
    // Without an example there is no gap either, and the title is the label alone.
    EXPECT_EQ(TLColumnTypeInspector::attributedTitleForExampleString({}, "Custom Format...", QFont()).string(),
              "Custom Format...");
}

// Checks that a locale met once stays on offer, and that both the first entry and a newly chosen
// date style leave the column with no locale of its own.
TEST_F(ColumnTypeInspectorTest, LocalesOnlyGrowAndUseCurrentLocaleFollowsTheUser) {
    TLController application;
    Fixture f = open(TLDateColumnType::shared(), QStringLiteral("2024-03-05 14:30"));
    ASSERT_NE(f.inspector, nullptr);
    kit::PopUpButton* locales = f.inspector->outlets().dateLocalePopup;
    EXPECT_EQ(locales->itemAtIndex(0)->title(), "Use Current Locale");
    EXPECT_EQ(locales->indexOfSelectedItem(), 0); // no locale of its own
    // The identifiers are read through a static method, not from one inspector, so earlier tests
    // may have added to them. The test therefore asks whether entries are contained and never
    // compares with a fixed list.
    EXPECT_TRUE(TLColumnTypeInspector::localeIdentifiers().contains(TLDateFormatter::currentLocaleIdentifier()));

    // A column with a locale of its own adds it, and it stays.
    auto french = std::make_shared<TLDateFormatter>(2, 0);
    french->setLocale("fr_FR");
    f.column->setFormatter(QVariant::fromValue(TLFormatterPtr(french)));
    f.inspector->redisplay();
    // Taken after the redisplay that brings in the French locale; the later comparison with this
    // copy shows that nothing is removed once the column stops using it.
    const QStringList grown = TLColumnTypeInspector::localeIdentifiers();
    EXPECT_TRUE(grown.contains("fr_FR"));
    EXPECT_EQ(locales->selectedItem()->representedObject().toString(), "fr_FR");
    EXPECT_EQ(locales->selectedItem()->title(), TLDateFormatter::displayNameForLocaleIdentifier("fr_FR"));

    // Choosing "Use Current Locale": a formatter with no locale, selected as such.
    {
        kit::EventDispatchScope event;
        locales->chooseItem(locales->itemAtIndex(0));
    }
    auto chosen = std::dynamic_pointer_cast<TLDateFormatter>(f.column->formatterObject());
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->locale().isEmpty());
    EXPECT_EQ(locales->indexOfSelectedItem(), 0);
    EXPECT_EQ(TLColumnTypeInspector::localeIdentifiers(), grown);

    // A date style chosen after a locale drops the locale.
    f.column->setFormatter(QVariant::fromValue(TLFormatterPtr(french)));
    // The French formatter is back on the column, so the style choice below starts from a column
    // that does have a locale.
    f.inspector->redisplay();
    {
        kit::EventDispatchScope event;
        f.inspector->outlets().datePopup->chooseItem(
            itemWith(f.inspector->outlets().datePopup, "takeDateStyleFrom:", 1));
    }
    chosen = std::dynamic_pointer_cast<TLDateFormatter>(f.column->formatterObject());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->dateStyle(), 1);
    EXPECT_TRUE(chosen->locale().isEmpty());
}

// Opens the same custom entry twice, first cancelling and then saving, and finally undoes the
// saved format.
TEST_F(ColumnTypeInspectorTest, ACustomDateFormatComesFromTheEditorAndCancelChangesNothing) {
    TLController application;
    Fixture f = open(TLDateColumnType::shared(), QStringLiteral("2024-03-05 14:30"));
    ASSERT_NE(f.inspector, nullptr);
    kit::PopUpButton* popUp = f.inspector->outlets().datePopup;
    kit::MenuItem* customItem = popUp->itemAtIndex(popUp->numberOfItems() - 1);
    // Serves as the reference for both the cancel and the undo. It is compared by equivalence, so
    // a different but equal formatter object would also pass.
    const QVariant before = f.column->formatter();

    kit::TestAnswer cancel;
    // Runs while the editor is showing, so it has to press a button that closes the panel.
    cancel.whileShown = [&] { f.inspector->dateEditor()->outlets().cancelButton->click(); };
    responder.answer(cancel);
    {
        kit::EventDispatchScope event;
        popUp->chooseItem(customItem);
    }
    EXPECT_TRUE(f.column->isFormatterEquivalentToFormatter(before));

    kit::TestAnswer save;
    save.whileShown = [&] {
        TLDateEditor* editor = f.inspector->dateEditor();
        kit::TokenField* field = editor->outlets().tokenField;
        // The field holds tokens, not plain text, so the editor first splits the pattern into the
        // objects the field expects.
        field->setObjectValue(editor->objectsForFormat("yyyy' at 'HH"));
        editor->outlets().saveButton->click();
    };
    responder.answer(save);
    {
        kit::EventDispatchScope event;
        popUp->chooseItem(customItem);
    }
    auto formatter = std::dynamic_pointer_cast<TLDateFormatter>(f.column->formatterObject());
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->dateFormat(), "yyyy' at 'HH");
    // From 2024-03-05 14:30 the pattern keeps the year and the 24-hour hour, with the quoted part
    // copied literally between them.
    EXPECT_EQ(row(*f.document, 0)->displayStringForColumn(f.column), "2024 at 14");
    EXPECT_EQ(f.document->undoManager()->undoActionName(), "Column Format Change");
    // Remembered before the undo, so that the check below can tell that the title really changed.
    const QString customTitle = f.inspector->datePopupTitle();
    f.document->undoManager()->undo();
    EXPECT_TRUE(f.column->isFormatterEquivalentToFormatter(before));
    // The section follows the undo.
    EXPECT_NE(f.inspector->datePopupTitle(), customTitle);
    EXPECT_EQ(popUp->itemAtIndex(0)->title(), f.inspector->datePopupTitle());
    keepScreenshot(*f.inspector, "ColumnDate.png");
}

// Sends an unusable pattern and then a usable one through the number editor. The first must leave
// the column without a formatter, and the second must become a single named step.
TEST_F(ColumnTypeInspectorTest, TheNumberEditorSetsAUsablePatternOnlyAndCancelKeepsItsFields) {
    TLController application;
    Fixture f = open(TLNumberColumnType::shared(), QStringLiteral("3"));
    ASSERT_NE(f.inspector, nullptr);
    kit::PopUpButton* popUp = f.inspector->outlets().numberPopup;
    ASSERT_EQ(popUp->itemAtIndex(0)->tag(), -1); // the custom entry of a column without formatter

    // Only text in the positive field: refused, the panel stays open and says why.
    kit::TestAnswer rejected;
    // The refused save leaves the panel open, so the checks on the error label are made here and
    // the cancel button is needed to end the panel.
    rejected.whileShown = [&] {
        TLNumberEditor* editor = f.inspector->numberEditor();
        editor->outlets().positiveTokenField->setObjectValue({QStringLiteral("abc")});
        editor->outlets().saveButton->click();
        EXPECT_TRUE(editor->isRunning());
        EXPECT_FALSE(editor->outlets().errorLabel->isHidden());
        EXPECT_FALSE(editor->outlets().errorLabel->text().isEmpty());
        editor->outlets().cancelButton->click();
    };
    responder.answer(rejected);
    {
        kit::EventDispatchScope event;
        popUp->chooseItem(popUp->itemAtIndex(0));
    }
    EXPECT_FALSE(f.column->formatterObject());
    TLNumberEditor* editor = f.inspector->numberEditor();
    // Cancelling discards the pattern for the column but not the text in the editor, which is kept
    // by the inspector between showings. The save step below uses this same editor pointer.
    EXPECT_EQ(editor->outlets().positiveTokenField->objectValue(), QVariantList{QStringLiteral("abc")});
    EXPECT_EQ(editor->inspector(), f.inspector);

    kit::TestAnswer save;
    save.whileShown = [&] {
        // Each token pairs a piece of the pattern with the example shown for it. The unit is
        // passed as a plain string, to show that tokens and free text can be mixed.
        auto grouping = std::make_shared<TLTokenProxy>();
        grouping->addToken("#,##0", "1,000");
        auto places = std::make_shared<TLTokenProxy>();
        places->addToken(".00", ".99");
        editor->outlets().positiveTokenField->setObjectValue(
            {QVariant::fromValue(grouping), QVariant::fromValue(places), QStringLiteral(" pcs")});
        editor->outlets().saveButton->click();
    };
    responder.answer(save);
    {
        kit::EventDispatchScope event;
        popUp->chooseItem(popUp->itemAtIndex(0));
    }
    auto formatter = std::dynamic_pointer_cast<TLNumberFormatter>(f.column->formatterObject());
    ASSERT_TRUE(formatter);
    // The pieces are joined in order: #,##0 and .00 from the tokens, then the free text, which
    // gets quotes so that its letters are taken literally. The two semicolons close the positive
    // part and leave the remaining parts empty.
    EXPECT_EQ(formatter->format(), "#,##0.00' pcs';;");
    EXPECT_EQ(f.document->undoManager()->undoActionName(), "Column Format Change");
    EXPECT_EQ(row(*f.document, 0)->displayStringForColumn(f.column), formatter->stringForObjectValue(3.0));
    keepScreenshot(*f.inspector, "ColumnNumber.png");
}

/*
 * Checks how an inspector takes over a book and its editor state, then drives a window's display
 * section through its own controls and follows the results. The first test hands over book and
 * editor state together and looks at the moment between the two. The second works on one document
 * from start to end: a control is used, the outline or editor state is read, and undo and redo are
 * run. Its steps depend on their order, because the colour, indentation and theme choices left
 * behind are what the saved and reopened files are compared with.
 */
#include "App/Application/TLController.h"
#include "App/Documents/TLDocument.h"
#include "App/Inspectors/TLDocumentDisplayInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Frameworks/VeskUI/VUIPopUpButton.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records, at each hook, which book and editor state the inspector holds.
struct RecordingInspector : TLDocumentInspector {
    using TLDocumentInspector::TLDocumentInspector;
    // Filled inside the hook, so a pair shows what the inspector held at that moment, not what it
    // holds once inspectObjects has returned.
    QList<std::pair<TLBook*, TLEditorState*>> bookChanges;
    int redisplays = 0;
    void didChangeBook() override { bookChanges.append({book(), editorState()}); }
    void redisplay() override { ++redisplays; }
};

class DocumentDisplayInspectorTest : public DocumentWindowTest {
public:
    // Walks the inspectors of the window's registry and returns the first of the wanted dynamic
    // type. It creates nothing, so the caller works on the instance the window itself holds; null
    // means there is none and must be checked before use.
    static TLDocumentDisplayInspector* displayInspectorOf(TLWindowController& window) {
        for (VIInspectorController* controller : window.inspectorRegistry()->controllers())
            for (VIInspector* inspector : controller->inspectors())
                if (auto* display = dynamic_cast<TLDocumentDisplayInspector*>(inspector))
                    return display;
        return nullptr;
    }
    // Types into the indentation box and ends editing, as a person would.
    static void typeIndentation(kit::ComboBox* box, const QString& text) {
        // Lives until the method returns, so selecting, erasing, typing and the closing Return all
        // fall within one dispatched event.
        kit::EventDispatchScope event;
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(box->lineEdit(), text);
        // Return ends the edit; callers read the style straight afterwards and count on the text
        // having been taken over or refused by then.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
};

} // namespace

TEST_F(DocumentDisplayInspectorTest, SwitchingDocumentsNeverPairsTheNewBookWithTheOldEditorState) {
    TLController application;
    auto first = makeDocument({QStringLiteral("One")});
    auto second = makeDocument({QStringLiteral("Two")});
    TLWindowController* a = first->windowController();
    TLWindowController* b = second->windowController();
    RecordingInspector inspector(QVariantMap{{"identifier", "doc"}}, nullptr);

    inspector.inspectObjects({a->book(), a->editorState()});
    inspector.inspectObjects({b->book(), b->editorState()});
    ASSERT_EQ(inspector.bookChanges.size(), 2);
    EXPECT_EQ(inspector.bookChanges.at(1).first, b->book());
    // Index 1 is the second switch. The old editor state is already dropped when the new book is
    // announced, and the new one is in place by the time inspectObjects returns, as the next check
    // shows. A hook must therefore accept a null editor state.
    EXPECT_EQ(inspector.bookChanges.at(1).second, nullptr);
    EXPECT_EQ(inspector.editorState(), b->editorState());
    EXPECT_EQ(inspector.outline(), b->book()->outline());
    // Two inspectObjects calls, two redisplays: setting book and editor state does not cause one
    // for each part.
    EXPECT_EQ(inspector.redisplays, 2);
    EXPECT_TRUE(inspector.canEdit());

    inspector.inspectObjects({});
    EXPECT_EQ(inspector.book(), nullptr);
    EXPECT_EQ(inspector.outline(), nullptr);
    EXPECT_FALSE(inspector.canEdit());

    // Nothing inspected: no mode and no tags.
    TLDocumentDisplayInspector display(QVariantMap{{"identifier", "display"}}, nullptr);
    // -1 stands apart from the tags 0 and 1 that the controls use, so nothing inspected cannot be
    // mistaken for a choice.
    EXPECT_EQ(display.columnHeaderDisplayMode(), -1);
    EXPECT_EQ(display.tagForInlineNotesSpanDocument(), -1);
    EXPECT_EQ(display.tagForStatusColumnVisible(), -1);
}

TEST_F(DocumentDisplayInspectorTest, TheDocumentTabEditsTheDisplayAsNamedStepsThatAreSaved) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLWindowController* window = document->windowController();
    window->window()->show();
    settle();
    TLDocumentDisplayInspector* inspector = displayInspectorOf(*window);
    ASSERT_NE(inspector, nullptr);
    inspector->loadInterface();
    inspector->inspectObjects({window->book(), window->editorState()});
    TLDocumentDisplayInspector::Outlets& o = inspector->outlets();
    TLOutline* outline = document->outline();
    kit::UndoManager* undo = document->undoManager();
    // The pane has a fixed width; the section fits beside its vertical scroll bar.
    EXPECT_LE(inspector->view()->minimumSizeHint().width(), window->inspectorRegistry()->inspectorWidth() - 14);

    // Colours: each pop-up writes its own colour of the outline.
    struct ColorCase {
        VUIColorWellPopUpButton* popUp;
        QColor (*read)(const TLOutline&);
    };
    const ColorCase colors[] = {
        {o.alternateColorPopUpButton, [](const TLOutline& x) { return x.alternateColor(); }},
        {o.horizontalGridColorPopUpButton, [](const TLOutline& x) { return x.horizontalGridColor(); }},
        {o.verticalGridColorPopUpButton, [](const TLOutline& x) { return x.verticalGridColor(); }},
        {o.marginColorPopUpButton, [](const TLOutline& x) { return x.marginColor(); }},
    };
    for (const ColorCase& c : colors) {
        // Item 2 is used next, so at least three items are needed; a failed assertion leaves the
        // test before a missing item is touched.
        ASSERT_GT(c.popUp->numberOfItems(), 2);
        const QColor chosen = c.popUp->itemAtIndex(2)->representedObject().value<QColor>();
        {
            // The inner braces close the event before the outline and the undo name are read.
            kit::EventDispatchScope event;
            c.popUp->chooseItem(c.popUp->itemAtIndex(2));
        }
        EXPECT_EQ(c.read(*outline), chosen);
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change Color"));
    }
    // Taken after the loop, when the first pop-up's choice is in place. Undoing the palette swap
    // and reopening the file must both give back this value.
    const QColor alternate = outline->alternateColor();

    // The automatic header mode shows its tool tip.
    {
        kit::EventDispatchScope event;
        o.columnHeaderDisplayModePopUpButton->chooseItem(o.columnHeaderDisplayModePopUpButton->itemAtIndex(2));
    }
    EXPECT_EQ(window->editorState()->columnHeaderDisplayMode(), 2);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change Column Header Display Mode"));
    EXPECT_EQ(o.columnHeaderDisplayModePopUpButton->toolTip(),
              QStringLiteral("In automatic mode, if there is only one column then its header is hidden"));

    // Notes spanning the document, by a click on the second segment.
    {
        kit::EventDispatchScope event;
        o.inlineNotesDisplayModeSegmentedCell->clickSegment(1);
    }
    EXPECT_TRUE(window->editorState()->inlineNotesSpanDocument());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change Note Wrapping Mode"));
    undo->undo();
    EXPECT_FALSE(window->editorState()->inlineNotesSpanDocument());
    EXPECT_EQ(o.inlineNotesDisplayModeSegmentedCell->selectedTag(), 0); // the control follows the undo
    undo->redo();
    EXPECT_TRUE(window->editorState()->inlineNotesSpanDocument());

    // Indentation: text that is no number changes nothing, spaces clear it, a number sets it.
    const VSStyleAttribute* indentation = TLLayoutStyles::itemChildIndentation();
    kit::ComboBox* box = o.levelIndentationSpacingComboBox;
    typeIndentation(box, QStringLiteral("16"));
    EXPECT_DOUBLE_EQ(outline->baseStyle()->valueForAttribute(indentation).toDouble(), 16);
    typeIndentation(box, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(outline->baseStyle()->valueForAttribute(indentation).toDouble(), 16);
    EXPECT_EQ(box->currentText(), QStringLiteral("16"));
    typeIndentation(box, QStringLiteral("   "));
    // Asks for a local value rather than comparing numbers, because a style may still answer with
    // an inherited or default value once its own is gone.
    EXPECT_FALSE(outline->baseStyle()->hasLocalValueForAttribute(indentation));
    // Kept as the box writes it, so the undo below can be checked without spelling out how an
    // unset value looks.
    const QString unset = box->currentText();
    {
        kit::EventDispatchScope event;
        box->chooseItemAtIndex(3);
    }
    EXPECT_DOUBLE_EQ(outline->baseStyle()->valueForAttribute(indentation).toDouble(), 24);
    // The box follows an undo and a redo of the base style.
    undo->undo();
    EXPECT_EQ(box->currentText(), unset);
    undo->redo();
    EXPECT_EQ(box->currentText(), QStringLiteral("24"));

    // The status column.
    {
        kit::EventDispatchScope event;
        // clickSegment takes a position and not a tag: the segment at position 0 is the one whose
        // tag 1 means visible.
        o.statusColumnSegmentedControl->clickSegment(0);
    }
    EXPECT_TRUE(window->editorState()->isStatusColumnVisibleInSchema(outline->baseSchema()));
    EXPECT_EQ(inspector->tagForStatusColumnVisible(), 1);

    // The status-column notice acts only for this outline.
    window->editorState()->setStatusColumnVisible(false, outline->baseSchema());
    TLOutline other;
    kit::NotificationCenter::defaultCenter().post(TLOutlineDidChangeNotification, &other,
                                                  {{TLOutlineChangeOperationKey, TLOutlineChangeStatusColumn}});
    EXPECT_EQ(inspector->tagForStatusColumnVisible(), 0);
    kit::NotificationCenter::defaultCenter().post(TLOutlineDidChangeNotification, outline,
                                                  {{TLOutlineChangeOperationKey, TLOutlineChangeStatusColumn}});
    // The click above left the control at tag 1. Once the inspected outline sends the notice, it
    // must show the hidden column as tag 0.
    EXPECT_EQ(o.statusColumnSegmentedControl->selectedTag(), 0);

    // The theme: fixed colours, swapped palettes and separate light and dark colours, each one step.
    {
        kit::EventDispatchScope event;
        o.dynamicThemeEnabledSegmentedControl->clickSegment(1); // "Fixed"
    }
    EXPECT_FALSE(outline->isAutothemingEnabled());
    undo->undo();
    EXPECT_TRUE(outline->isAutothemingEnabled());
    // Tag 1 means enabled, although the click on position 1 chose the fixed colours: positions and
    // tags run differently here too.
    EXPECT_EQ(o.dynamicThemeEnabledSegmentedControl->selectedTag(), 1);
    kit::Menu* theme = inspector->themeMenu();
    // Item states are brought up to date by update(), so it is run before they are read here and
    // again after later changes to the separate colours.
    theme->update();
    kit::MenuItem* swap = theme->itemWithAction(QStringLiteral("invertColors:"));
    ASSERT_TRUE(swap && swap->isEnabled());
    EXPECT_TRUE(theme->itemWithAction(QStringLiteral("chooseTemplateThemeForDocument:")) != nullptr);
    {
        kit::EventDispatchScope event;
        swap->trigger();
    }
    // A swap mirrors lightness within 0 to 255: a colour of lightness 240 comes out at 15, and one
    // of 15 at 240.
    EXPECT_EQ(outline->alternateColor().lightness(), 255 - alternate.lightness());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Swap Palettes"));
    undo->undo();
    EXPECT_EQ(outline->alternateColor(), alternate);
    kit::MenuItem* separate = theme->itemAtIndex(0);
    EXPECT_EQ(separate->state(), kit::ControlState::Off);
    {
        kit::EventDispatchScope event;
        separate->trigger();
    }
    theme->update();
    EXPECT_EQ(separate->state(), kit::ControlState::On);
    undo->undo();
    theme->update();
    EXPECT_EQ(separate->state(), kit::ControlState::Off);
    {
        kit::EventDispatchScope event;
        separate->trigger(); // on again: the choice is saved with the document
    }

    QTemporaryDir folder;
    // A picture of the pane, to look at.
    QWidget* pane = inspector->view();
    // expandedTo takes the larger value per dimension: a hint of 250 by 400 becomes 280 by 400, so
    // the 0 leaves the hinted height alone.
    pane->resize(pane->sizeHint().expandedTo(QSize(280, 0)));
    EXPECT_TRUE(pane->grab().save(folder.filePath(QStringLiteral("DocumentDisplay.png"))));
    if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
        pane->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/DocumentDisplay.png"));
    const QString file = folder.filePath(QStringLiteral("Display.tloutline"));
    // A null result means the save succeeded.
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline()));
    EXPECT_EQ(reopened->outline()->alternateColor(), alternate);
    // 24 comes from the redone combo box choice, not from the 16 typed earlier.
    EXPECT_DOUBLE_EQ(reopened->outline()->baseStyle()->valueForAttribute(indentation).toDouble(), 24);
    EXPECT_TRUE(reopened->outline()->allowsIndependentAppearanceColors());
    // Turned off, the attribute leaves the file and reads back off.
    reopened->outline()->setAllowsIndependentAppearanceColors(false);
    const QString plain = folder.filePath(QStringLiteral("Plain.tloutline"));
    ASSERT_TRUE(saveAsOutline(*reopened, plain).isNull());
    // A third document reads the second file, so the answer comes from disk and not from the
    // object just changed.
    auto again = std::make_shared<TLDocument>();
    ASSERT_TRUE(again->initWithContentsOfURL(QUrl::fromLocalFile(plain), TLUTI::tloutline()));
    EXPECT_FALSE(again->outline()->allowsIndependentAppearanceColors());
}

// Typing an outline as a user does: every key and click goes through the event loop to the focus widget, with the
// application's menus installed so that key equivalents (Ctrl+Z, Ctrl+A) reach their menu items.
#include "App/Application/TLMainMenu.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextEdit>

namespace {

// One row as "level:text", in outline order.
QStringList describe(TLOutline* outline) {
    QStringList rows;
    for (const auto& top : outline->rootItem()->children())
        top->apply([&](TLItem* item) {
            rows << QStringLiteral("%1:%2").arg(item->level()).arg(item->displayStringForOutlineColumn());
            return true;
        });
    return rows;
}

class OutlineTyping : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        menu = TLMainMenu::make();
        kit::Application::shared().setMainMenu(menu.mainMenu);
    }
    void TearDown() override {
        kit::Application::shared().setMainMenu(nullptr);
        delete menu.mainMenu.data();
        DocumentWindowTest::TearDown();
    }

    // File > New, as the application does it: the new window is shown, active and editing its first row.
    std::shared_ptr<TLDocument> newDocument() {
        kit::Error error;
        auto document = std::dynamic_pointer_cast<TLDocument>(controller->openUntitledDocumentAndDisplay(true, &error));
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        if (!document)
            return nullptr;
        documents.push_back(document);
        activate(*document);
        return document;
    }
    void activate(TLDocument& document) {
        kit::Window* window = document.windowController()->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        settle();
    }
    TLOutlineView* viewOf(TLDocument& document) { return document.windowController()->outlineView(); }

    static QWidget* focus() { return QApplication::focusWidget(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(focus());
        QTest::keyClick(focus(), key, modifiers);
        settle();
    }
    static void type(const QString& text) {
        ASSERT_TRUE(focus());
        QTest::keyClicks(focus(), text);
        settle();
    }
    // Chooses an Edit menu item as the user does: the menu validates when it opens, then the item fires.
    kit::MenuItem* editItem(const QString& action) {
        kit::Menu* edit = menu.mainMenu->itemWithTitle(QStringLiteral("Edit"))->submenu();
        for (kit::MenuItem* item : edit->items())
            if (item->action() == action) {
                edit->update(Qt::NoModifier);
                return item;
            }
        return nullptr;
    }
    void choose(const QString& action) {
        kit::MenuItem* item = editItem(action);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled()) << action.toStdString();
        item->trigger();
        settle();
    }

    TLMainMenu menu;
};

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
    press(Qt::Key_Escape);
    EXPECT_EQ(describe(document->outline()), QStringList{QStringLiteral("1:Groceries")});
    EXPECT_TRUE(document->isDocumentEdited());
}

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

    // A click on a row's text edits it in place, with the caret where the click was (here, after the text).
    view->layoutCells();
    const int first = view->rowForNode(view->treeController()->nodeForObject(row(*document, 0)));
    const QRectF cell = view->frameOfCellAtColumn(view->defaultRowLayout()->outlineColumn(), first);
    const QPoint afterText = QPointF(cell.right() - 4, cell.center().y()).toPoint();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, afterText);
    settle();
    if (!view->isEditing()) { // the first click selected the row; the second one edits it
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, afterText);
        settle();
    }
    ASSERT_TRUE(view->isEditing());
    type(QStringLiteral(" One"));
    press(Qt::Key_Escape);
    EXPECT_EQ(describe(document->outline()).first(), QStringLiteral("1:Alpha One"));

    // Saved and opened again, every row is there at its level.
    auto folder = kit::TemporaryDirectory::make();
    const QString file = folder->filePath(QStringLiteral("Typed.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    kit::Error error;
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline(), &error))
        << error.localizedDescription().toStdString();
    QStringList saved = expected;
    saved.first() = QStringLiteral("1:Alpha One");
    EXPECT_EQ(describe(reopened->outline()), saved);
}

} // namespace

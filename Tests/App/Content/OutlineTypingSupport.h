#pragma once

// Typing an outline as a user does: every key and click goes through the event loop to the focus widget, with the
// application's menus installed so that key equivalents (Ctrl+Z, Ctrl+A) reach their menu items.
#include "App/Application/TLMainMenu.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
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
#include <QFile>
#include <QTest>
#include <QTextEdit>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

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
public:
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

    // Clicks a row's text (on the editor when one lies over it): the row is selected and edited.
    QPoint click(TLOutlineView* view, int row) {
        view->layoutCells();
        const QRectF cell = view->frameOfCellAtColumn(view->defaultRowLayout()->outlineColumn(), row);
        const QPoint point = QPointF(cell.left() + 8, cell.center().y()).toPoint();
        QWidget* target = view->viewport()->childAt(point);
        if (!target)
            target = view->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view->viewport(), point));
        settle();
        return point;
    }

    TLMainMenu menu;
};

} // namespace

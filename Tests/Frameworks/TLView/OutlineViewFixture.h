/*
 * Builds an outline view over a test outline, drives it with mouse and key events, and reads back
 * what it shows. show() creates a tree controller on the outline, gives it to a new view and turns
 * each cell column of the schema into a view column through viewColumnFor(), which takes its cells
 * from creatorFor(). Columns have to be added before show(), and the helpers that use the
 * controller or the view work only after it. Mouse helpers convert layout coordinates to viewport
 * points, while key helpers look up the widget being edited.
 */
#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLCheckboxCell.h"
#include "Frameworks/TLView/TLDatePickerCell.h"
#include "Frameworks/TLView/TLNoteIconCell.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLSmartCompletionCell.h"
#include "Frameworks/TLView/TLTableColumnCellCreator.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <memory>

// An outline with one column of each type shown in an outline view, with the columns set up as the window's tree
// controller sets them up, and helpers to click, type and describe.
class OutlineViewFixture : public ModelFixture {
public:
    // Shows nothing yet: controller and view stay null until a test or a derived SetUp() calls
    // show().
    void SetUp() override {}

    // Adds a user column of the type, titled.
    TLColumn* addColumn(const TLColumnType* type, const QString& title) {
        // show() walks the schema's columns once, so a column added after it gets no view column.
        return addTitledColumn(schema(), type, title);
    }

    // Goes through the controller, so it needs show() first.
    TLItemTreeNode* node(const QString& topic) { return controller->nodeForObject(find(topic)); }

    // The cell creator the window's controller would choose for a model column.
    static TLTableColumnCellCreator::Ptr creatorFor(TLColumn* column) {
        // Stays empty for a value class that the switch below doesn't list.
        TLTableColumnCellCreator::Ptr creator;
        // Tested before the value class and returned at once, so a note column gets the icon cell
        // whatever its value class is.
        if (column->isNoteColumn())
            return TLTableColumnCellCreator::cellCreatorWithClass<TLNoteIconCell>();
        switch (column->valueClass()) {
        case TLValueClass::TextStorage:
        case TLValueClass::Number:
        case TLValueClass::Duration:
            creator = TLTableColumnCellCreator::textCellCreatorWithFormatter(column->formatter());
            break;
        case TLValueClass::Population:
            creator = TLTableColumnCellCreator::cellCreatorWithClass<TLCheckboxCell>();
            break;
        case TLValueClass::Date: {
            // Copied out of the column so that the lambda holds its own formatter and doesn't
            // reach back to the column when a cell is made later.
            QVariant formatter = column->formatter();
            creator = TLTableColumnCellCreator::cellCreatorWithClass<TLDatePickerCell>([formatter] {
                auto cell = std::make_unique<TLDatePickerCell>();
                cell->setFormatter(formatter);
                return TLOutlineViewCellPtr(cell.release());
            });
            break;
        }
        case TLValueClass::EnumerationMember: {
            // The lambda shares ownership of the prototype, which therefore lives as long as the
            // creator, and each cell is made from that one prototype.
            auto prototype = std::make_shared<TLSmartCompletionPrototypeCell>(column->enumeration());
            creator = TLTableColumnCellCreator::cellCreatorWithClass<TLSmartCompletionCell>(
                [prototype] { return TLOutlineViewCellPtr(prototype->makeCell().release()); });
            break;
        }
        }
        // Comes last because it wraps the creator chosen above: a text outline column gets an
        // outline cell whose content is a text cell.
        if (column->isOutlineColumn())
            creator = TLTableColumnCellCreator::outlineCellCreatorWithContentCellCreator(creator);
        return creator;
    }

    TLTableColumn::Ptr viewColumnFor(TLColumn* column, TLRowLayout* layout) {
        TLTableColumn::Ptr view;
        if (column->isOutlineColumn())
            view = TLTableColumn::initOutlineColumn(layout, column->identifier(),
                                                    TLTableColumnValueClassForModel(column->valueClass()),
                                                    column->valueKey());
        else
            view = std::make_shared<TLTableColumn>(layout, column->identifier(),
                                                   TLTableColumnValueClassForModel(column->valueClass()),
                                                   column->valueKey());
        view->setTitle(column->label());
        view->setCellCreator(creatorFor(column));
        view->setUsesFieldEditor(column->usesFieldEditor());
        view->setCanBeRemoved(!column->isOutlineColumn());
        // The outline column gets no width here, since the layout gives it the free width.
        if (!column->isOutlineColumn())
            view->setWidth(80);
        return view;
    }

    // Shows the outline in a view: outline column, the user columns, the status and note-icon columns.
    void show(int width = 600, int height = 400, bool withStatus = false, bool withNoteIcon = false) {
        controller = std::make_unique<TLItemTreeController>(&outline, &state);
        view = std::make_unique<TLOutlineView>();
        view->setTreeController(controller.get());
        TLRowLayout* layout = view->defaultRowLayout();
        for (TLColumn* column : schema()->cellColumns()) {
            auto viewColumn = viewColumnFor(column, layout);
            // Inserting at the current count appends, so the view keeps the order of
            // cellColumns().
            layout->insertInTableColumns(viewColumn, layout->countOfTableColumns());
            if (column->isOutlineColumn())
                layout->setOutlineColumn(viewColumn.get());
        }
        // Set on the layout by its own setter instead of being inserted among the table columns;
        // tests reach it through statusColumn().
        if (withStatus)
            layout->setStatusColumn(viewColumnFor(schema()->statusColumn(), layout));
        if (withNoteIcon) {
            // Built by hand because its value is whether a note exists, read through
            // TLHasNonEmptyNoteKey, and not the note text that the note column's own key gives.
            auto icon = std::make_shared<TLTableColumn>(layout, TLNoteIconColumnIdentifier,
                                                        TLTableColumnValueClass::Number, TLHasNonEmptyNoteKey);
            icon->setCellCreator(creatorFor(schema()->noteColumn()));
            icon->setIsNoteIconColumn(true);
            icon->setWidth(20);
            // Index 0 puts the icon ahead of the columns added by the loop above.
            layout->insertInTableColumns(icon, 0);
        }
        auto note =
            TLTableColumn::initNoteTextColumn(layout, schema()->noteColumn()->identifier(),
                                              TLTableColumnValueClass::TextStorage, schema()->noteColumn()->valueKey());
        note->setCellCreator(TLTableColumnCellCreator::textCellCreatorWithFormatter({}));
        layout->setInlineNoteTextColumn(note);
        view->resize(width, height);
        view->show();
        view->activateWindow();
        // Tests read cell frames and click right after show(), without turning the event loop, so
        // the layout is asked for here.
        view->layoutCells();
    }

    // Finds the first column with this title, or null if there is none. Titles come from the model
    // column's label, so two columns with one label can't be told apart here.
    TLTableColumn* viewColumn(const QString& title) {
        for (const auto& column : view->defaultRowLayout()->tableColumns())
            if (column->title() == title)
                return column.get();
        return nullptr;
    }

    // The visible rows, indented by depth with dots; selected rows in brackets.
    std::string shown() {
        QStringList names;
        for (int row = 0; row < view->numberOfRows(); ++row) {
            TLItemTreeNode* n = view->nodeAtRow(row);
            // A top-level row has depth 1 and gets no dot. With p expanded and its child c1
            // selected, the result reads "p [.c1] .c2 q": the brackets go around the dots.
            QString name =
                QString(n->depth() - 1, u'.') + n->directlyRepresentedObject()->displayStringForOutlineColumn();
            if (controller->isNodeSelected(n))
                name = u'[' + name + u']';
            names << name;
        }
        return names.join(u' ').toStdString();
    }

    // The viewport point at the middle of a cell.
    QPoint cellPoint(int row, const TLTableColumn* column) {
        const QRectF frame = view->frameOfCellAtColumn(column, row);
        // The point lies 8 in from the left, or half the width in a cell narrower than 16, and 4
        // below the top. A column 80 wide is hit at 8, one 10 wide at 5; the height of the row
        // plays no part.
        return pointFor(QPointF(frame.left() + std::min(8.0, frame.width() / 2), frame.top() + 4));
    }
    // Scales first and then takes off the scroll offset, which is already in viewport pixels. With
    // a scale of 2 and the bar at 30, x = 50 becomes 100 - 30 = 70.
    QPoint pointFor(const QPointF& layout) {
        return QPoint(int(layout.x() * view->userScale()) - view->horizontalScrollBar()->value(),
                      int(layout.y() * view->userScale()) - view->verticalScrollBar()->value());
    }
    void click(const QPoint& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, point);
    }
    // Keys go where the user's would: the editor being used, else the view.
    QWidget* keyTarget() {
        // The order matters: the field editor comes before a cell editor, and the view gets keys
        // only when neither is open.
        if (view->fieldEditor())
            return view->fieldEditor();
        // QTest sends keys straight to the widget it is given, without following focus proxies, so
        // the proxy is looked up here.
        if (QWidget* editor = view->cellEditor())
            return editor->focusProxy() ? editor->focusProxy() : editor;
        return view.get();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keyTarget(), Qt::Key(key), modifiers);
    }
    // The target is chosen once for the whole text. If the first letter opens an editor, the rest
    // still goes to the widget chosen before.
    void type(const QString& text) { QTest::keyClicks(keyTarget(), text); }

    // Reads the model item and not the cell.
    QString text(const QString& topic, TLColumn* column) {
        return TLColumnType::plainString(find(topic)->valueForColumn(column));
    }

    // Members are destroyed in reverse order: the view goes before the controller it points to,
    // and the controller before the state it was built on.
    TLEditorState state;
    std::unique_ptr<TLItemTreeController> controller;
    std::unique_ptr<TLOutlineView> view;
};

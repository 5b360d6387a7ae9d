#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>

// Makes the cells of a column. A creator names a cell class (for the minimum width and for callers that test the
// kind) and may carry an action that makes each cell (date cells take the moment they are made as default).
class TLTableColumnCellCreator {
public:
    using Ptr = std::shared_ptr<TLTableColumnCellCreator>;
    using Action = std::function<TLOutlineViewCellPtr()>;

    // cellCreatorWithClass: and cellCreatorWithClass:action:. Cell classes answer className() and
    // minimumWidthForCell(cell), and are default-constructible when no action is given.
    template <class Cell>
    static Ptr cellCreatorWithClass(Action action = {}) {
        if constexpr (std::is_default_constructible_v<Cell>) {
            if (!action)
                action = [] { return TLOutlineViewCellPtr(new Cell()); };
        }
        return Ptr(new TLTableColumnCellCreator(Cell::className(), &Cell::minimumWidthForCell, std::move(action)));
    }
    // Text cells (TLLiveTextFieldCell) with the formatter (a TLFormatterPtr in the QVariant, or none).
    static Ptr textCellCreatorWithFormatter(const QVariant& formatter);
    // The outline column's wrapper around another creator's cells.
    static Ptr outlineCellCreatorWithContentCellCreator(const Ptr& content);

    TLOutlineViewCellPtr makeCell() const;
    const QString& cellClassName() const { return m_className; }
    // The minimum width of the cell class (no particular cell).
    double minimumWidthForCell() const { return m_minimumWidth ? m_minimumWidth(nullptr) : 16; }
    // The wrapped creator of an outline cell creator; null otherwise.
    const Ptr& contentCellCreator() const { return m_content; }

private:
    TLTableColumnCellCreator(QString className, double (*minimumWidth)(const TLOutlineViewCell*), Action action)
        : m_className(std::move(className))
        , m_minimumWidth(minimumWidth)
        , m_action(std::move(action)) {}

    QString m_className;
    double (*m_minimumWidth)(const TLOutlineViewCell*);
    Action m_action;
    Ptr m_content;
};

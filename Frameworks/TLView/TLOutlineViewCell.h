#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;
class QWidget;
class TLColumn;
class TLItem;
class TLItemTreeNode;
class TLOutlineView;
class TLTableColumn;

// What a cell is drawn or edited for: one row's value in one column, with the font and colours of the row's style.
class QFontMetricsF;

struct TLCellContext {
    const TLOutlineView* view = nullptr;
    TLItemTreeNode* node = nullptr;
    TLItem* item = nullptr;
    const TLTableColumn* tableColumn = nullptr;
    TLColumn* modelColumn = nullptr; // null for columns that show no model column (headings)
    QFont font;
    QColor textColor = Qt::black;
    // The row style's lines (kit::UnderlineStyle bits, 0 for none) and their colours (invalid: the text colour).
    int underline = 0;
    QColor underlineColor;
    int strikethrough = 0;
    QColor strikethroughColor;
    // The row style's paragraph alignment (none: natural) and writing direction (auto: natural).
    Qt::Alignment paragraphAlignment = {};
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    QColor selectedTextColor = Qt::white;
    double scale = 1.0;
    bool selected = false;
    bool printing = false;
};

// A cell draws and edits the values of one column. One drawing cell per column serves every row (cells keep no
// per-row state); editing asks the cell for an editor widget.
class TLOutlineViewCell {
public:
    virtual ~TLOutlineViewCell();

    virtual QString cellClassName() const = 0;

    // The height the value needs at the width (already scaled).
    virtual double heightForValue(const QVariant& value, double width, const TLCellContext& context) const;
    virtual void drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                           const TLCellContext& context) const;
    // The text the cell shows (also what copying a cell as text gives).
    virtual QString displayString(const QVariant& value, const TLCellContext& context) const;

    // How a click or a key begins editing.
    enum class EditKind {
        None,        // not editable (headings)
        FieldEditor, // rich text in the view's field editor
        Widget,      // a cell editor from newEditor
        Toggle,      // a click changes the value at once (check boxes)
        Click,       // a click is reported to the view (note icon)
    };
    virtual EditKind editKind() const { return EditKind::None; }
    // An editor showing the value (EditKind::Widget); the view places it over the cell and owns it.
    virtual QWidget* newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const;
    // The value the editor holds; an invalid QVariant when its text does not fit the column.
    virtual QVariant valueFromEditor(QWidget* editor, const TLCellContext& context) const;
    // The next value of a toggle (EditKind::Toggle).
    virtual QVariant toggledValue(const QVariant& value, const TLCellContext& context) const;

    // The cell a wrapper (the outline cell) draws its content with; the cell itself otherwise.
    virtual const TLOutlineViewCell* contentCell() const { return this; }

protected:
    static double lineHeight(const TLCellContext& context);
    static Qt::Alignment horizontalAlignment(const TLCellContext& context, Qt::Alignment fallback);
    // Where a character boundary of the line's text lies (its index in the line's text to x).
    using LineXForPosition = std::function<double(int position)>;
    // Draws the row style's underline and strike-through under and through one line of text from x0 to x1; a line
    // drawn by word goes under each word of `text` only, placed by `xForPosition`.
    static void drawTextLines(QPainter& painter, const TLCellContext& context, const QFontMetricsF& metrics, double x0,
                              double x1, double baseline, const QString& text = {},
                              const LineXForPosition& xForPosition = {});
};

using TLOutlineViewCellPtr = std::unique_ptr<TLOutlineViewCell>;

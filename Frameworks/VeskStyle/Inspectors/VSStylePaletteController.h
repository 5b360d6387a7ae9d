#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleListener.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Responder.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <vector>

class VSNamedStyle;
class VSNamedStyleList;
class VSStyleContext;
class VSStylePaletteController;
namespace kit {
class Menu;
class UndoManager;
} // namespace kit

// The line between the named styles and the application-defined ones.
class VSStylePaletteInspectorSeparatorRowView {
public:
    QColor boxSeparatorColor() const { return m_color; }
    void setBoxSeparatorColor(const QColor& color) { m_color = color; }

private:
    QColor m_color = QColor(0, 0, 0, 40);
};

// The palette's table: asks its controller before a row is selected and hands double clicks to it.
class VSStylePaletteTableView : public QTableView {
    Q_OBJECT
public:
    explicit VSStylePaletteTableView(VSStylePaletteController* controller, QWidget* parent = nullptr);

    // The row under the last double click (-1 for empty space).
    int clickedRow() const { return m_clickedRow; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    VSStylePaletteController* m_controller;
    int m_clickedRow = -1;
};

// The palette of a named-style list: a table of its styles (a swatch, the name, renamed in place, and a check box
// that shows whether the inspected styles use the style, on, mixed or off, and applies or removes it), the
// styles the user selected in it, and an action menu to add, duplicate and delete named styles (each undoable).
// The inspected styles are those of the current selection in the text or outline; a change of them clears the
// palette's selection unless the subclass asks to keep it.
// Ownership: owns its table until a scroll view or other parent takes it; the list belongs to its style context,
// which the palette follows weakly.
class VSStylePaletteController : public QObject, public kit::Responder, public VSStyleListener {
    Q_OBJECT
public:
    enum Column { ImageColumn = 0, NameColumn = 1, CheckboxColumn = 2 };

    VSStylePaletteController();
    ~VSStylePaletteController() override;

    VSNamedStyleList* namedStyleList() const;
    // Shows the list (null: none); the selection is cleared.
    void inspectNamedStyleList(VSNamedStyleList* list);

    const VSStyleList& inspectedStyles() const { return m_inspectedStyles; }
    // A list equal to the current one changes nothing.
    virtual void setInspectedStyles(const VSStyleList& styles);

    const VSStyleList& selectedStyles() const { return m_selectedStyles; }
    void setSelectedStyles(const VSStyleList& styles);
    void clearSelectedStyles();

    // --- The table
    QTableView* tableView();
    bool isViewLoaded() const { return m_table != nullptr; }
    int imageColumn() const { return ImageColumn; }
    int checkboxColumn() const { return CheckboxColumn; }
    int numberOfRows() const { return int(m_rows.size()); }
    int namedStyleCount() const;
    // The style shown in a row; null for a separator row or a row out of range.
    std::shared_ptr<VSStyle> styleAtRow(int row) const;
    int rowForStyle(const VSStyle* style) const;
    bool isSeparatorRow(int row) const;
    // On when every inspected style uses the row's style, mixed when some do, off otherwise (also with none).
    kit::ControlState checkboxStateForRow(int row) const;
    // The check box's click: removes the style from the inspected styles when on, applies it otherwise.
    void toggleStyleAtRow(int row);
    // Renames a named style in place (an empty name is refused).
    bool renameStyleAtRow(int row, const QString& name);

    virtual QColor backgroundColor() const;
    virtual void setBackgroundColor(const QColor& color);
    virtual QFont titleFont() const;
    virtual QColor titleColor() const;

    // Styles the application puts after the named styles, below a separator; read once per list.
    const VSStyleList& cachedAppDefinedStyles();

    // --- Actions
    // New Style, Duplicate Style and Delete Style, made once, aimed at this palette.
    kit::Menu* actionMenu();
    void newStyle();
    void duplicateStyle();
    void deleteStyle();
    // The undo manager of the list's context (none with undo off).
    kit::UndoManager* undoManager() const;

    // --- Table delegate
    // Whether a row may become selected: not a separator row.
    virtual bool tableViewShouldSelectRow(int row);
    // After the user's or the program's change of the selection.
    virtual void tableViewSelectionDidChange() {}
    virtual VSStylePaletteInspectorSeparatorRowView* tableViewRowViewForRow(int row);
    // The table's double click; none by default.
    virtual void tableDoubleClick() {}

    bool validateMenuItem(kit::MenuItem& item) override;
    void styleDidChange(VSStyle* style, const VSStyleChange& change) override;

protected:
    // Asked when the inspected styles change: YES keeps the selection.
    virtual bool shouldNotDeselectTableViewForInspectedStylesChange() const { return false; }
    virtual VSStyleList appDefinedStyles() const { return {}; }
    // Adds the items of the action menu; subclasses add theirs after these.
    virtual void buildActionMenu(kit::Menu& menu);
    std::shared_ptr<VSStyleContext> styleContext() const { return m_context.lock(); }
    // The selected styles that are named styles of the list.
    QList<std::shared_ptr<VSNamedStyle>> selectedNamedStyles() const;

private:
    friend class VSStylePaletteModel;
    struct Row {
        std::shared_ptr<VSStyle> style;
        bool separator = false;
    };
    void reloadRows();
    void selectRowsForSelectedStyles();
    void tableSelectionChanged();
    void refreshCheckboxes();
    void nameUndo(const QString& name) const;
    void stopListening();

    std::weak_ptr<VSStyleContext> m_context;
    VSNamedStyleList* m_list = nullptr; // alive while m_context is
    std::vector<Row> m_rows;
    VSStyleList m_inspectedStyles;
    VSStyleList m_selectedStyles;
    VSStyleList m_appDefinedStyles;
    bool m_appDefinedStylesCached = false;
    QPointer<VSStylePaletteTableView> m_table;
    class VSStylePaletteModel* m_model = nullptr; // the table's child
    QPointer<kit::Menu> m_actionMenu;
    kit::ObserverToken m_listObservation;
    VSStylePaletteInspectorSeparatorRowView m_separatorRowView;
    QColor m_backgroundColor;
    bool m_syncingSelection = false;
};

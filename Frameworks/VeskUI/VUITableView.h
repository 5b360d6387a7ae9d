#pragma once

#include <QColor>
#include <QHash>
#include <QListView>
#include <QSizeF>
#include <QStringList>

#include <any>
#include <functional>
#include <map>
#include <memory>

class VUITableView;

// A view that shows one row's value of a table column; the table gives it each row's object value in turn.
class VUITableCellView : public QWidget {
    Q_OBJECT
public:
    // Emphasized: drawn on a selected row of the active window, where texts take the selection's text colour.
    enum class BackgroundStyle { Normal = 0, Emphasized = 1 };
    using QWidget::QWidget;
    virtual void setObjectValue(const std::any& value) = 0;
    // Told after the row's value, before each drawing.
    virtual void setBackgroundStyle(BackgroundStyle) {}
};

class VUITableViewDataSource {
public:
    virtual ~VUITableViewDataSource() = default;
    virtual int numberOfRowsInTableView(VUITableView* tableView) = 0;
    // The value the column's cell view shows in the row (empty: none).
    virtual std::any tableViewObjectValue(VUITableView* tableView, const QString& column, int row) = 0;
};

class VUITableViewDelegate {
public:
    virtual ~VUITableViewDelegate() = default;
    // The cell view for the column in the row, usually the table's makeViewWithIdentifier for the column.
    virtual VUITableCellView* tableViewViewForTableColumn(VUITableView* tableView, const QString& column, int row) = 0;
    // The user changed the selection (not the table's own calls, nor a reload).
    virtual void tableViewSelectionDidChange(VUITableView*) {}
};

// A table of rows drawn by cell views, asked of its data source only for the rows it draws: a long table keeps
// no item or widget per row. It shows its first column over the full width; every row has the height of that
// column's cell view. The table is as tall as its rows (an enclosing scroll view scrolls it).
//
// Ownership: the data source and delegate are not owned; the cell views made by identifier are the table's.
class VUITableView : public QListView {
    Q_OBJECT
public:
    enum class TableStyle { Automatic = 0, FullWidth = 1 };

    explicit VUITableView(QWidget* parent = nullptr);
    ~VUITableView() override;

    void addTableColumn(const QString& identifier);
    QStringList tableColumns() const { return m_columns; }

    VUITableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(VUITableViewDataSource* dataSource);
    VUITableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(VUITableViewDelegate* delegate) { m_delegate = delegate; }
    // The action is sent after a click on a row, the double action after a double click; the release that ends a
    // double click sends no action.
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setDoubleAction(std::function<void()> action) { m_doubleAction = std::move(action); }

    QSizeF intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(const QSizeF& spacing);
    TableStyle tableStyle() const { return m_style; }
    void setTableStyle(TableStyle style) { m_style = style; }
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);

    // Cell views by identifier: one made by the registered factory on first need and kept.
    void registerViewFactory(const QString& identifier, std::function<VUITableCellView*()> factory);
    VUITableCellView* makeViewWithIdentifier(const QString& identifier);

    // Asks the data source again; the selection is cleared.
    void reloadData();
    int numberOfRows() const { return m_rowCount; }
    int selectedRow() const;
    void selectRow(int row, bool extendSelection = false);
    void deselectAll();
    QRect rectOfRow(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    class Model;
    class ItemDelegate;
    friend class ItemDelegate;

    int rowHeight() const;
    // The first column's view for the row, given the row's value and background style.
    VUITableCellView* cellViewForRow(int row, VUITableCellView::BackgroundStyle style);
    void userChangedSelection();

    std::unique_ptr<Model> m_model;
    VUITableViewDataSource* m_dataSource = nullptr;
    VUITableViewDelegate* m_delegate = nullptr;
    QStringList m_columns;
    int m_rowCount = 0;
    std::function<void()> m_action;
    std::function<void()> m_doubleAction;
    QSizeF m_intercellSpacing{3, 2};
    TableStyle m_style = TableStyle::Automatic;
    QHash<QString, std::function<VUITableCellView*()>> m_factories;
    std::map<QString, std::unique_ptr<VUITableCellView>> m_views;
    mutable int m_rowHeight = -1;
    bool m_changingSelection = false;
};

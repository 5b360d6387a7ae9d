/*
 * Draws a list of any length with one reused cell view per identifier. reloadData takes the row
 * count from the data source; to paint a row, the item delegate calls cellViewForRow, which gets
 * the view from the table's delegate, fills it with the data source's value and returns it to be
 * rendered in the row's place. The table's own selection calls and reloads run under a flag that
 * keeps them from being reported to the delegate. The row height is measured once from the first
 * column's view and cached.
 */
#include "Frameworks/VeskUI/VUITableView.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

// Rows only: what a row shows is asked of the data source when it is drawn.
class VUITableView::Model : public QAbstractListModel {
public:
    explicit Model(VUITableView* table)
        : m_table(table) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_table->m_rowCount; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // The row count has to change between these two calls, as Qt requires of a model reset; the
    // list then drops its old indexes.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    VUITableView* m_table;
};

// Draws each row with its cell view: the row's selection background first, then the view given the row's value.
class VUITableView::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(VUITableView* table)
        : QStyledItemDelegate(table)
        , m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        background.text.clear();
        QStyledItemDelegate::paint(painter, background, index);
        const bool emphasized = (option.state & QStyle::State_Selected) && (option.state & QStyle::State_Active);
        VUITableCellView* view = m_table->cellViewForRow(
            index.row(), emphasized ? VUITableCellView::BackgroundStyle::Emphasized
                                    : VUITableCellView::BackgroundStyle::Normal);
        if (!view)
            return;
        // The same view may have drawn another row just before, so its size is set for each
        // drawing, as its value and style are in cellViewForRow.
        view->resize(option.rect.size());
        painter->save();
        painter->translate(option.rect.topLeft());
        // Without DrawWindowBackground the view does not fill its own background over the
        // selection painted above.
        view->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(100, m_table->rowHeight());
    }

private:
    VUITableView* m_table;
};

VUITableView::VUITableView(QWidget* parent)
    : QListView(parent)
    , m_model(std::make_unique<Model>(this)) {
    // setModel gives the list its selection model, so it must run before the selectionChanged
    // connection below.
    setModel(m_model.get());
    setItemDelegate(new ItemDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIntercellSpacing(m_intercellSpacing);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { userChangedSelection(); });
    connect(this, &QListView::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    connect(this, &QListView::doubleClicked, this, [this] {
        if (m_doubleAction)
            m_doubleAction();
    });
}

VUITableView::~VUITableView() {
    // The views go before the model the list still refers to.
    setModel(nullptr);
}

void VUITableView::addTableColumn(const QString& identifier) {
    if (!m_columns.contains(identifier))
        m_columns.append(identifier);
    // A negative height means "not measured"; the next rowHeight call measures again.
    m_rowHeight = -1;
}

void VUITableView::setDataSource(VUITableViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

// The larger of the two distances serves both directions. The default 3 by 2 gives lround(1.5) = 2
// on each side, which adds 4 to the height of a row in sizeHint.
void VUITableView::setIntercellSpacing(const QSizeF& spacing) {
    m_intercellSpacing = spacing;
    // The list puts its spacing on every side of a row: half the gap each.
    setSpacing(int(std::lround(std::max(spacing.width(), spacing.height()) / 2)));
}

QColor VUITableView::backgroundColor() const {
    return palette().color(QPalette::Base);
}

void VUITableView::setBackgroundColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
}

void VUITableView::registerViewFactory(const QString& identifier, std::function<VUITableCellView*()> factory) {
    m_factories.insert(identifier, std::move(factory));
    // This destroys a view made by an earlier factory, so pointers to it must not be kept across a
    // new registration.
    m_views.erase(identifier);
    m_rowHeight = -1;
}

// Repeated calls for one identifier return the same view, so a caller can't hold two rows' views
// at once. A factory's null result is not remembered; the factory is asked again next time.
VUITableCellView* VUITableView::makeViewWithIdentifier(const QString& identifier) {
    auto found = m_views.find(identifier);
    if (found != m_views.end())
        return found->second.get();
    const auto factory = m_factories.constFind(identifier);
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    VUITableCellView* view = (*factory)();
    if (!view)
        return nullptr;
    m_views.emplace(identifier, std::unique_ptr<VUITableCellView>(view));
    return view;
}

VUITableCellView* VUITableView::cellViewForRow(int row, VUITableCellView::BackgroundStyle style) {
    if (!m_delegate || m_columns.isEmpty() || row < 0 || row >= m_rowCount)
        return nullptr;
    const QString& column = m_columns.first();
    VUITableCellView* view = m_delegate->tableViewViewForTableColumn(this, column, row);
    if (view) {
        // Without a data source the view gets an empty value, which also clears what the previous
        // row left in it.
        view->setObjectValue(m_dataSource ? m_dataSource->tableViewObjectValue(this, column, row) : std::any());
        view->setBackgroundStyle(style);
    }
    return view;
}

int VUITableView::rowHeight() const {
    // Measured on first need from const callers, hence the mutable cache and the cast. A widget
    // without a layout hints a height of -1; max lifts it to 1, so it isn't mistaken for "not
    // measured". With no view, the font's height plus 4 is used.
    if (m_rowHeight < 0) {
        auto* self = const_cast<VUITableView*>(this);
        VUITableCellView* view = m_columns.isEmpty() ? nullptr : self->makeViewWithIdentifier(m_columns.first());
        m_rowHeight = view ? std::max(1, view->sizeHint().height()) : fontMetrics().height() + 4;
    }
    return m_rowHeight;
}

void VUITableView::reloadData() {
    m_changingSelection = true;
    // A negative count from the data source is taken as 0, so the range checks on rows and the
    // height in sizeHint hold.
    m_model->reset([this] { m_rowCount = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInTableView(this)) : 0; });
    m_changingSelection = false;
    updateGeometry();
}

int VUITableView::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void VUITableView::selectRow(int row, bool extendSelection) {
    // A row out of range leaves the present selection alone; it does not clear it.
    if (row < 0 || row >= m_rowCount)
        return;
    m_changingSelection = true;
    const QModelIndex index = m_model->index(row);
    selectionModel()->setCurrentIndex(index, extendSelection ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::ClearAndSelect);
    m_changingSelection = false;
}

void VUITableView::deselectAll() {
    m_changingSelection = true;
    selectionModel()->clearSelection();
    m_changingSelection = false;
}

QRect VUITableView::rectOfRow(int row) const {
    return row >= 0 && row < m_rowCount ? visualRect(m_model->index(row)) : QRect();
}

// Ten rows of height 20 with a spacing of 2 have a pitch of 24, so the height is 240 plus both
// frame edges. No rows leave just the frame.
QSize VUITableView::sizeHint() const {
    // Uniform rows: one row's height times the count, never a walk over the rows.
    const int rowPitch = m_rowCount > 0 ? rowHeight() + 2 * spacing() : 0;
    return QSize(QListView::sizeHint().width(), 2 * frameWidth() + m_rowCount * rowPitch);
}

void VUITableView::userChangedSelection() {
    if (!m_changingSelection && m_delegate)
        m_delegate->tableViewSelectionDidChange(this);
}

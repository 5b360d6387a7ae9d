/*
 * Keeps one flat vector of rows, built from a named-style list plus optional application-defined
 * styles, and shows it as a three-column table whose model, delegate and view all read back
 * through the controller. A list change arrives as a notification and rebuilds the rows; a change
 * within one style arrives through the context's listener and refreshes just its row. The
 * selection is held in the controller as styles, not row numbers, and is mapped to and from the
 * table with a flag that stops the echo. Rows must be current before the selection is mapped,
 * since the mapping looks each style up by row. The editing actions change the styles or the list
 * first and name the undo step afterwards.
 */
#include "Frameworks/VeskStyle/Inspectors/VSStylePaletteController.h"

#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
// In logical pixels; the model passes the device pixel ratio separately. The image column is 8
// wider, so 22.
constexpr int SwatchSide = 14;

QString text(const char* source) {
    return kit::localized(QString::fromUtf8(source));
}
} // namespace

// --- Model

class VSStylePaletteModel : public QAbstractTableModel {
public:
    VSStylePaletteModel(VSStylePaletteController* controller, QObject* parent)
        : QAbstractTableModel(parent)
        , m_controller(controller) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_controller->numberOfRows();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override {
        // A separator row has no style, so it answers each role with an empty value and the
        // delegate draws its line instead.
        const std::shared_ptr<VSStyle> style = m_controller->styleAtRow(index.row());
        if (!style)
            return {};
        switch (index.column()) {
        case VSStylePaletteController::ImageColumn:
            if (role == Qt::DecorationRole) {
                const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
                return style->chitWithSize(QSize(SwatchSide, SwatchSide), scale);
            }
            break;
        case VSStylePaletteController::NameColumn:
            // The edit role gives the same text as the display role, so the editor opens on the
            // current name. The tool tip shows in full a name that the table has elided. A style
            // that is not a named style has an empty name, and the check also guards the cast.
            if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
                return style->isNamedStyle() ? static_cast<const VSNamedStyle*>(style.get())->name() : QString();
            if (role == Qt::FontRole)
                return m_controller->titleFont();
            if (role == Qt::ForegroundRole)
                return m_controller->titleColor();
            break;
        case VSStylePaletteController::CheckboxColumn:
            // This value makes initStyleOption() switch on the item's check indicator, which the
            // delegate switches off again before it draws a box of its own.
            if (role == Qt::CheckStateRole) {
                switch (m_controller->checkboxStateForRow(index.row())) {
                case kit::ControlState::On:
                    return Qt::Checked;
                case kit::ControlState::Mixed:
                    return Qt::PartiallyChecked;
                case kit::ControlState::Off:
                    return Qt::Unchecked;
                }
            }
            break;
        default:
            break;
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (m_controller->isSeparatorRow(index.row()))
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const std::shared_ptr<VSStyle> style = m_controller->styleAtRow(index.row());
        // The list's styles fill the first rows, so a row below namedStyleCount() belongs to the
        // list. A style found only among the application-defined ones cannot be renamed here, even
        // when it is an editable named style.
        if (index.column() == VSStylePaletteController::NameColumn && style && style->isNamedStyle() &&
            style->isEditable() && m_controller->rowForStyle(style.get()) < m_controller->namedStyleCount())
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    // A false result tells the view that the edit was not taken, as for a blank name. No
    // dataChanged is emitted here; rowChanged(), called from styleDidChange(), does that.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != VSStylePaletteController::NameColumn)
            return false;
        return m_controller->renameStyleAtRow(index.row(), value.toString());
    }

    // Called once the controller has rebuilt its rows. A reset clears the table's selection
    // without a selectionChanged signal, so m_selectedStyles survives and reloadRows() can put the
    // selection back.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, 2)); }
    // With no rows the last row would be -1 and its index invalid, hence the guard.
    void checkboxesChanged() {
        if (rowCount() > 0)
            emit dataChanged(index(0, VSStylePaletteController::CheckboxColumn),
                             index(rowCount() - 1, VSStylePaletteController::CheckboxColumn), {Qt::CheckStateRole});
    }

private:
    VSStylePaletteController* m_controller;
};

// --- Delegate: separator rows are a line across the table

class VSStylePaletteDelegate : public QStyledItemDelegate {
public:
    VSStylePaletteDelegate(VSStylePaletteController* controller, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_controller(controller) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Runs once per cell, so the separator is drawn in three pieces. They join into one line
        // because each spans its whole cell at the vertical centre of the same row. A null row
        // view leaves the row blank.
        if (m_controller->isSeparatorRow(index.row())) {
            if (VSStylePaletteInspectorSeparatorRowView* row = m_controller->tableViewRowViewForRow(index.row())) {
                const int y = option.rect.center().y();
                painter->setPen(QPen(row->boxSeparatorColor(), 1));
                painter->drawLine(option.rect.left(), y, option.rect.right(), y);
            }
            return;
        }
        if (index.column() == VSStylePaletteController::CheckboxColumn) {
            // A real check box, so that off shows as an empty box rather than nothing.
            QStyleOptionViewItem background(option);
            // The style first paints the plain cell, including its selection background. The check
            // indicator is taken out of the features, or the style would draw a second box beside
            // the one below.
            initStyleOption(&background, index);
            background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
            QStyleOptionButton box;
            box.initFrom(widget);
            box.palette = QApplication::palette(); // the table's own may be clear
            // Assigning the state drops the flags that initFrom() took from the table, such as
            // focus. Just the enabled flag and one of the three check flags remain.
            box.state = (option.state & QStyle::State_Enabled) | QStyle::State_Enabled;
            switch (m_controller->checkboxStateForRow(index.row())) {
            case kit::ControlState::On:
                box.state |= QStyle::State_On;
                break;
            case kit::ControlState::Mixed:
                box.state |= QStyle::State_NoChange;
                break;
            case kit::ControlState::Off:
                box.state |= QStyle::State_Off;
                break;
            }
            // Only the size of this rectangle is used. Its position relates to the whole table,
            // whose rectangle initFrom() put in the option, so the box is moved to the centre of
            // the cell.
            const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
            box.rect = QRect(QPoint(0, 0), indicator.size());
            box.rect.moveCenter(option.rect.center());
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
            return;
        }
        QStyleOptionViewItem centered(option);
        // Centres the swatch in its column, while a name keeps the default alignment.
        if (index.column() != VSStylePaletteController::NameColumn)
            centered.decorationAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, centered, index);
    }

    // The name field is opaque (the table may be clear) and starts with the whole name selected.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->setPalette(QApplication::palette());
            editor->setAutoFillBackground(true);
            editor->setFont(m_controller->titleFont());
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The base class has to fill in the text first, because setting a line edit's text drops
        // its selection.
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor))
            field->selectAll();
    }

private:
    VSStylePaletteController* m_controller;
};

// --- Table

VSStylePaletteTableView::VSStylePaletteTableView(VSStylePaletteController* controller, QWidget* parent)
    : QTableView(parent)
    , m_controller(controller) {
    setObjectName(QStringLiteral("StylePaletteTable"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once, and duplicating and deleting act on all the named
    // styles among them.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The double click is the controller's; F2 renames too.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize VSStylePaletteTableView::sizeHint() const {
    // Shown whole: the enclosing scroll view scrolls.
    const int rows = model() ? model()->rowCount() : 0;
    // Counts each row at the default section height. Five rows of 24 with no frame give 120. The
    // result depends on the row count, so reloadRows() calls updateGeometry() after a change.
    const int height = rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
    return QSize(QTableView::sizeHint().width(), height);
}

// The minimum height equals the full height, so a layout cannot squeeze the table and hide rows
// that it has no scroll bar to reach.
QSize VSStylePaletteTableView::minimumSizeHint() const {
    return QSize(60, sizeHint().height());
}

QItemSelectionModel::SelectionFlags VSStylePaletteTableView::selectionCommand(const QModelIndex& index,
                                                                              const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    const bool selects = command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle);
    // NoUpdate leaves the present selection as it is instead of clearing it. Commands that only
    // clear pass through, as do calls without an event and mouse moves. A drag may therefore cross
    // a row that was refused to a click; tableSelectionChanged() takes up just the rows that have
    // a style.
    if (index.isValid() && selects && event && event->type() != QEvent::MouseMove &&
        !m_controller->tableViewShouldSelectRow(index.row()))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void VSStylePaletteTableView::mousePressEvent(QMouseEvent* event) {
    // Mouse positions in a scroll area's events are relative to the viewport, which is what
    // indexAt() expects.
    const QModelIndex index = indexAt(event->position().toPoint());
    // The check box applies the style to the inspected rows without changing the palette's selection.
    if (index.isValid() && index.column() == VSStylePaletteController::CheckboxColumn &&
        event->button() == Qt::LeftButton && !m_controller->isSeparatorRow(index.row())) {
        m_controller->toggleStyleAtRow(index.row());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void VSStylePaletteTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.column() == VSStylePaletteController::CheckboxColumn) {
        mousePressEvent(event); // a quick second click toggles again
        return;
    }
    // Stored before the call so that an override of tableDoubleClick() can read clickedRow(). The
    // base class is not called, so the table does nothing of its own with the double click.
    m_clickedRow = index.isValid() ? index.row() : -1;
    m_controller->tableDoubleClick();
    event->accept();
}

// --- Controller

VSStylePaletteController::VSStylePaletteController() {
    // These action names are repeated in buildActionMenu() and validateMenuItem(); a new spelling
    // has to go into all three places.
    Responder::addAction(QStringLiteral("newStyle:"), [this](QObject*) { newStyle(); });
    Responder::addAction(QStringLiteral("duplicateStyle:"), [this](QObject*) { duplicateStyle(); });
    Responder::addAction(QStringLiteral("deleteStyle:"), [this](QObject*) { deleteStyle(); });
}

VSStylePaletteController::~VSStylePaletteController() {
    // Unregisters first, so that no change is reported to a controller that is already being taken
    // apart.
    stopListening();
    delete m_actionMenu.data();
    // Once the table has a parent, that parent deletes it. The QPointer is null if this has
    // already happened, so the table is not deleted twice.
    if (m_table && !m_table->parentWidget())
        delete m_table.data();
}

void VSStylePaletteController::stopListening() {
    m_listObservation.reset();
    if (auto context = m_context.lock())
        context->removeListener(this);
}

VSNamedStyleList* VSStylePaletteController::namedStyleList() const {
    // The list pointer is raw and is valid only as long as its context lives. Going through this
    // method turns a list whose context has gone into null, so other methods should not read
    // m_list directly.
    return m_context.expired() ? nullptr : m_list;
}

void VSStylePaletteController::inspectNamedStyleList(VSNamedStyleList* list) {
    // Must run while m_context still refers to the old context, or the palette would stay
    // registered there.
    stopListening();
    m_list = list;
    // weak_from_this() gives an expired pointer when no shared_ptr owns the context. The next
    // lines then treat the list as none.
    m_context = list && list->context() ? list->context()->weak_from_this() : std::weak_ptr<VSStyleContext>();
    if (!list || m_context.expired())
        m_list = nullptr;
    m_appDefinedStyles.clear();
    m_appDefinedStylesCached = false;
    if (auto context = m_context.lock()) {
        context->addListener(this);
        m_listObservation = kit::NotificationCenter::defaultCenter().addObserver(
            VSNamedStyleListDidChangeNotification, m_list, [this](const kit::Notification&) { reloadRows(); });
    }
    // Reloading already drops selected styles that the new list lacks. The clear afterwards drops
    // those that appear in both, so tableViewSelectionDidChange() can run twice here.
    reloadRows();
    clearSelectedStyles();
}

void VSStylePaletteController::setInspectedStyles(const VSStyleList& styles) {
    // Without this check, sending the same styles again would clear what the user has selected in
    // the palette.
    if (styles == m_inspectedStyles)
        return;
    m_inspectedStyles = styles;
    refreshCheckboxes();
    if (!shouldNotDeselectTableViewForInspectedStylesChange())
        clearSelectedStyles();
}

void VSStylePaletteController::setSelectedStyles(const VSStyleList& styles) {
    if (styles == m_selectedStyles)
        return;
    // The list is stored as given, even with styles that have no row; these leave it at the next
    // reload. The table's echo is suppressed while the rows are selected, so the hook below runs
    // once per change.
    m_selectedStyles = styles;
    selectRowsForSelectedStyles();
    tableViewSelectionDidChange();
}

void VSStylePaletteController::clearSelectedStyles() {
    setSelectedStyles({});
}

QList<std::shared_ptr<VSNamedStyle>> VSStylePaletteController::selectedNamedStyles() const {
    QList<std::shared_ptr<VSNamedStyle>> result;
    VSNamedStyleList* list = namedStyleList();
    if (!list)
        return result;
    // An application-defined style can be selected and may itself be a named style, so membership
    // of the list is tested as well as the kind. Callers rely on this: indexOfStyle() is not
    // negative for the styles returned. Their order is that of the selection.
    for (const auto& style : m_selectedStyles)
        if (style && style->isNamedStyle())
            if (auto named = std::static_pointer_cast<VSNamedStyle>(style); list->indexOfStyle(named.get()) >= 0)
                result.append(named);
    return result;
}

// --- Rows

int VSStylePaletteController::namedStyleCount() const {
    VSNamedStyleList* list = namedStyleList();
    return list ? list->count() : 0;
}

void VSStylePaletteController::reloadRows() {
    // With three named and two application-defined styles, rows 0 to 2 are the named ones, row 3
    // is the separator and rows 4 and 5 are the others. Without application-defined styles there
    // is no separator, and without a list no rows at all.
    m_rows.clear();
    if (VSNamedStyleList* list = namedStyleList()) {
        for (const auto& style : list->styles())
            m_rows.push_back(Row{style, false});
        const VSStyleList& appDefined = cachedAppDefinedStyles();
        if (!appDefined.isEmpty()) {
            m_rows.push_back(Row{nullptr, true});
            for (const auto& style : appDefined)
                m_rows.push_back(Row{style, false});
        }
    }
    if (m_model) {
        m_model->reset();
        m_table->updateGeometry();
    }
    // Styles no longer listed leave the selection.
    VSStyleList kept;
    for (const auto& style : m_selectedStyles)
        if (rowForStyle(style.get()) >= 0)
            kept.append(style);
    // The model reset has emptied the table's selection, so both branches select the rows again.
    // Only a real change goes through setSelectedStyles() and so reaches the hook.
    if (kept != m_selectedStyles)
        setSelectedStyles(kept);
    else
        selectRowsForSelectedStyles();
}

std::shared_ptr<VSStyle> VSStylePaletteController::styleAtRow(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].style : nullptr;
}

int VSStylePaletteController::rowForStyle(const VSStyle* style) const {
    // Separator rows hold a null style, so a null argument would otherwise match one. The search
    // compares pointers, not contents, and gives the first match.
    if (!style)
        return -1;
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].style.get() == style)
            return int(row);
    return -1;
}

bool VSStylePaletteController::isSeparatorRow(int row) const {
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].separator;
}

const VSStyleList& VSStylePaletteController::cachedAppDefinedStyles() {
    // A separate flag is needed because an empty list is a valid answer too; testing for emptiness
    // would ask the subclass again on each reload.
    if (!m_appDefinedStylesCached) {
        m_appDefinedStyles = appDefinedStyles();
        m_appDefinedStylesCached = true;
    }
    return m_appDefinedStyles;
}

kit::ControlState VSStylePaletteController::checkboxStateForRow(int row) const {
    const std::shared_ptr<VSStyle> style = styleAtRow(row);
    if (!style || m_inspectedStyles.isEmpty())
        return kit::ControlState::Off;
    int using_ = 0;
    // A null entry, or the row's own style among the inspected ones, is not counted as a user but
    // still counts in the total, so either keeps the box from being on. With three inspected
    // styles, two users give mixed and three give on.
    for (const auto& inspected : m_inspectedStyles)
        using_ += inspected && inspected.get() != style.get() && inspected->isInfluencedByStyle(style.get()) ? 1 : 0;
    if (using_ == 0)
        return kit::ControlState::Off;
    return using_ == m_inspectedStyles.size() ? kit::ControlState::On : kit::ControlState::Mixed;
}

void VSStylePaletteController::toggleStyleAtRow(int row) {
    const std::shared_ptr<VSStyle> style = styleAtRow(row);
    if (!style || m_inspectedStyles.isEmpty())
        return;
    // Decided once, before the loop, since the edits change the state being tested. Mixed counts
    // as not on, so a click on a mixed box applies the style to those that lack it, and the next
    // click can remove it.
    const bool remove = checkboxStateForRow(row) == kit::ControlState::On;
    for (const auto& inspected : m_inspectedStyles) {
        // Skipping the row's own style keeps a style from being made to inherit from itself.
        if (!inspected || inspected == style || !inspected->isEditable())
            continue;
        if (remove)
            inspected->removeInheritedStyle(style);
        else if (!inspected->isInfluencedByStyle(style.get()))
            inspected->addInheritedStyle(style);
    }
    nameUndo(remove ? text("Remove Style") : text("Apply Style"));
    refreshCheckboxes();
}

bool VSStylePaletteController::renameStyleAtRow(int row, const QString& name) {
    const std::shared_ptr<VSStyle> style = styleAtRow(row);
    const QString trimmed = name.trimmed();
    if (!style || !style->isNamedStyle() || trimmed.isEmpty())
        return false;
    auto* named = static_cast<VSNamedStyle*>(style.get());
    // An unchanged name counts as success but sets nothing and leaves no undo step. Spaces at
    // either end are already gone, so adding only those is no change.
    if (named->name() == trimmed)
        return true;
    named->setName(trimmed, undoManager());
    nameUndo(text("Rename Style"));
    return true;
}

void VSStylePaletteController::refreshCheckboxes() {
    if (m_model)
        m_model->checkboxesChanged();
}

// --- Table

QTableView* VSStylePaletteController::tableView() {
    // Built on first use. If a parent has deleted an earlier table, the QPointer is null and a new
    // one is made.
    if (!m_table) {
        m_table = new VSStylePaletteTableView(this);
        m_model = new VSStylePaletteModel(this, m_table);
        // The model must be set before the header and the selection are touched: the sections
        // exist only with a model, and setting one gives the table a new selection model, which
        // the connection below needs.
        m_table->setModel(m_model);
        m_table->setItemDelegate(new VSStylePaletteDelegate(this, m_table));
        QHeaderView* header = m_table->horizontalHeader();
        // Lowered first, because a style's own minimum may exceed the 22 and 24 pixels of the two
        // fixed columns.
        header->setMinimumSectionSize(8);
        header->setSectionResizeMode(ImageColumn, QHeaderView::Fixed);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        header->setSectionResizeMode(CheckboxColumn, QHeaderView::Fixed);
        m_table->setColumnWidth(ImageColumn, SwatchSide + 8);
        m_table->setColumnWidth(CheckboxColumn, 24);
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { tableSelectionChanged(); });
        // Menu commands reach the palette while its table has the focus.
        attachToWidget(m_table);
        // A colour or a selection given before the table existed was only stored, so both are
        // applied now.
        if (m_backgroundColor.isValid())
            setBackgroundColor(m_backgroundColor);
        selectRowsForSelectedStyles();
    }
    return m_table;
}

void VSStylePaletteController::selectRowsForSelectedStyles() {
    if (!m_table || !m_model)
        return;
    QItemSelection selection;
    for (const auto& style : m_selectedStyles)
        if (const int row = rowForStyle(style.get()); row >= 0)
            selection.select(m_model->index(row, 0), m_model->index(row, 2));
    // select() emits selectionChanged before it returns, which leads to tableSelectionChanged().
    // The flag stops that method from writing the mapped rows back over m_selectedStyles, which
    // would lose styles without a row, and from calling the hook again. An empty selection clears
    // the table.
    m_syncingSelection = true;
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void VSStylePaletteController::tableSelectionChanged() {
    if (m_syncingSelection || !m_table)
        return;
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows() promises no order. Sorting keeps the selected styles in row order, so after a
    // user's selection the last one is the lowest, where newStyle() inserts.
    std::sort(rows.begin(), rows.end());
    VSStyleList styles;
    for (int row : rows)
        if (auto style = styleAtRow(row))
            styles.append(style);
    if (styles == m_selectedStyles)
        return;
    m_selectedStyles = styles;
    tableViewSelectionDidChange();
}

bool VSStylePaletteController::tableViewShouldSelectRow(int row) {
    return row >= 0 && row < numberOfRows() && !isSeparatorRow(row);
}

// One object can serve here because reloadRows() adds at most one separator.
VSStylePaletteInspectorSeparatorRowView* VSStylePaletteController::tableViewRowViewForRow(int row) {
    return isSeparatorRow(row) ? &m_separatorRowView : nullptr;
}

QColor VSStylePaletteController::backgroundColor() const {
    return m_backgroundColor;
}

void VSStylePaletteController::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    if (!m_table)
        return;
    QPalette palette = m_table->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    m_table->setPalette(palette);
    // With a fully transparent colour the viewport is not filled, so whatever lies behind the
    // table shows through.
    m_table->viewport()->setAutoFillBackground(color.alpha() > 0);
}

QFont VSStylePaletteController::titleFont() const {
    return QApplication::font();
}

QColor VSStylePaletteController::titleColor() const {
    return QApplication::palette().color(QPalette::Text);
}

void VSStylePaletteController::styleDidChange(VSStyle* style, const VSStyleChange& change) {
    if (!m_model || !style)
        return;
    // Before the table exists there is nothing to refresh, as it reads current values when built.
    // A style without a row is still looked at below, because an inspected style need not be
    // listed in the palette.
    if (const int row = rowForStyle(style); row >= 0)
        m_model->rowChanged(row);
    if (change.kind == VSStyleChange::Kind::InheritedStyles || change.kind == VSStyleChange::Kind::Reset)
        if (std::any_of(m_inspectedStyles.cbegin(), m_inspectedStyles.cend(),
                        [style](const std::shared_ptr<VSStyle>& each) { return each.get() == style; }))
            refreshCheckboxes();
}

// --- Actions

kit::UndoManager* VSStylePaletteController::undoManager() const {
    const auto context = m_context.lock();
    return context && context->isUndoEnabled() ? context->undoManager() : nullptr;
}

void VSStylePaletteController::nameUndo(const QString& name) const {
    if (kit::UndoManager* manager = undoManager())
        setActionNameIfGrouped(*manager, name);
}

kit::Menu* VSStylePaletteController::actionMenu() {
    // Made on the first request and not in the constructor, where a subclass's buildActionMenu()
    // would not yet be called. Later requests return the same menu.
    if (!m_actionMenu) {
        m_actionMenu = new kit::Menu;
        buildActionMenu(*m_actionMenu);
    }
    return m_actionMenu;
}

void VSStylePaletteController::buildActionMenu(kit::Menu& menu) {
    menu.addItem(text("New Style"), QStringLiteral("newStyle:"))->setTarget(this);
    menu.addItem(text("Duplicate Style"), QStringLiteral("duplicateStyle:"))->setTarget(this);
    menu.addItem(text("Delete Style"), QStringLiteral("deleteStyle:"))->setTarget(this);
}

bool VSStylePaletteController::validateMenuItem(kit::MenuItem& item) {
    const QString action = item.action();
    VSNamedStyleList* list = namedStyleList();
    if (action == QLatin1String("newStyle:"))
        return list != nullptr;
    // A selection of application-defined styles alone leaves both commands disabled, as neither
    // would have a style to act on.
    if (action == QLatin1String("duplicateStyle:") || action == QLatin1String("deleteStyle:"))
        return !selectedNamedStyles().isEmpty();
    // The other commands act on the selected styles.
    return list && !m_selectedStyles.isEmpty();
}

void VSStylePaletteController::newStyle() {
    VSNamedStyleList* list = namedStyleList();
    const auto context = m_context.lock();
    if (!list || !context)
        return;
    QString name = text("Style");
    // Takes the first free name: with "Style" and "Style 2" in the list, the new one is "Style 3".
    // Numbering starts at 2 because the plain name stands for the first.
    for (int number = 2; list->styleWithName(name); ++number)
        name = text("Style %1").arg(number);
    const auto style = VSNamedStyle::create(context, name);
    const QList<std::shared_ptr<VSNamedStyle>> selected = selectedNamedStyles();
    // Goes right below the last selected named style, or to the end without one. In a list of
    // five, a last selection at index 1 gives 2, and no selection gives 5.
    const int index = selected.isEmpty() ? list->count() : list->indexOfStyle(selected.last().get()) + 1;
    // Inserted before it is selected, since a style without a row cannot be selected in the table.
    list->insertStyle(style, index);
    nameUndo(text("New Style"));
    setSelectedStyles({style});
}

void VSStylePaletteController::duplicateStyle() {
    VSNamedStyleList* list = namedStyleList();
    const auto context = m_context.lock();
    const QList<std::shared_ptr<VSNamedStyle>> selected = selectedNamedStyles();
    if (!list || !context || selected.isEmpty())
        return;
    VSStyleList copies;
    for (const auto& original : selected) {
        const auto copy = VSNamedStyle::create(context, text("%1 copy").arg(original->name()));
        copy->setStyle(*original);
        // The index is looked up for each original because earlier insertions shift the later
        // ones. Duplicating A and B at 0 and 1 gives A, A copy, B, B copy.
        list->insertStyle(copy, list->indexOfStyle(original.get()) + 1);
        copies.append(copy);
    }
    nameUndo(text("Duplicate Style"));
    setSelectedStyles(copies);
}

void VSStylePaletteController::deleteStyle() {
    VSNamedStyleList* list = namedStyleList();
    // This list holds its own shared pointers, so clearing the selection neither empties it nor
    // frees the styles during the loop.
    const QList<std::shared_ptr<VSNamedStyle>> selected = selectedNamedStyles();
    if (!list || selected.isEmpty())
        return;
    // Cleared up front, so that the hook runs once. Otherwise each reload during the removals
    // would prune the selection and call it again.
    clearSelectedStyles();
    // Each removal moves the later styles up, so the index is asked for afresh: deleting those at
    // 1 and 2 removes index 1 twice.
    for (const auto& style : selected)
        list->removeStyleAtIndex(list->indexOfStyle(style.get()));
    nameUndo(text("Delete Style"));
}

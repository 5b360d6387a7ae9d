/*
 * Turns the inspected styles into text lines, keeps one cell and one model row per line, and shows
 * them in a flat tree view. A style change reaches redisplay through the base class, which
 * rebuilds the cells and rows only when the lines differ, then fits the view's height. While
 * drawing, the view and its delegate call back into the inspector by row number, so cells and
 * model rows must stay in step. Nothing is listed until awakeFromNib has made the model.
 */
#include "Frameworks/VeskStyle/Inspectors/VSStyleInspector.h"

#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Bundle.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Each cell is drawn cut as it asks.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(VSStyleInspector* inspector, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_inspector(inspector) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Runs after the base fills the option, so the cell's own cut mode wins; a row without a
        // cell keeps the default.
        if (VSStyleInspectorItemCell* cell = m_inspector->cellAtRow(index.row()))
            option->textElideMode = cell->lineBreakMode;
    }

private:
    VSStyleInspector* m_inspector;
};

} // namespace

// --- Outline view

VSStyleInspectorOutlineView::VSStyleInspectorOutlineView(QWidget* parent)
    : QTreeView(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // Equal heights are what let fittingHeight measure the first row and multiply.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int VSStyleInspectorOutlineView::numberOfRows() const {
    return model() ? model()->rowCount() : 0;
}

int VSStyleInspectorOutlineView::fittingHeight() const {
    const int rows = numberOfRows();
    // The floor of 1 guards against a zero or negative hint. Five rows of 18 with a frame width of
    // 0 give 90; no rows give just the frame.
    const int rowHeight = rows > 0 ? std::max(sizeHintForRow(0), 1) : 0;
    return rows * rowHeight + 2 * frameWidth();
}

QColor VSStyleInspectorOutlineView::backgroundColor() const {
    return palette().color(QPalette::Base);
}

void VSStyleInspectorOutlineView::setBackgroundColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

void VSStyleInspectorOutlineView::paintEvent(QPaintEvent* event) {
    // Asked before the base paints, so a palette change made by the inspector is in place for this
    // drawing.
    if (m_inspector)
        m_inspector->outlineViewWillDraw();
    QTreeView::paintEvent(event);
}

bool VSStyleInspectorOutlineView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_inspector) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        VSStyleInspectorItemCell* cell = index.isValid() ? m_inspector->cellAtRow(index.row()) : nullptr;
        const QString tip = cell ? m_inspector->outlineViewToolTipForCell(*cell) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        // Marks the event as handled, so the base class does not show a tip of its own.
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void VSStyleInspectorOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    if (m_inspector) {
        const QColor background = m_inspector->outlineViewBackgroundColorForRow(index.row());
        // Filled before the base draws the row, so the text lands on top; an invalid colour means
        // no fill.
        if (background.isValid())
            painter->fillRect(option.rect, background);
    }
    QTreeView::drawRow(painter, option, index);
}

// --- Inspector

VSStyleInspector::VSStyleInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VSSimpleStyleInspector(dictionary, registry) {}

VSStyleInspector::~VSStyleInspector() {
    // The view can outlive the inspector, and its raw back pointer would then dangle. If the view
    // went first, the QPointer is already null.
    if (m_outlineView)
        m_outlineView->setInspector(nullptr);
}

void VSStyleInspector::setOutlineView(VSStyleInspectorOutlineView* view) {
    m_outlineView = view;
}

QWidget* VSStyleInspector::makeView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 2, 10, 4);
    auto* outline = new VSStyleInspectorOutlineView(view);
    layout->addWidget(outline);
    setOutlineView(outline);
    return view;
}

void VSStyleInspector::awakeFromNib() {
    if (!m_outlineView)
        return;
    // The inspector and model must be set before redisplay, which returns at once without a model.
    // The view is made parent of the model and delegate because setting them on it does not pass
    // ownership.
    m_outlineView->setInspector(this);
    m_model = new QStandardItemModel(m_outlineView);
    m_outlineView->setModel(m_model);
    m_outlineView->setItemDelegate(new CellDelegate(this, m_outlineView));
    redisplay();
}

QStringList VSStyleInspector::attributeLinesForStyles(const VSStyleList& styles) {
    QStringList lines;
    // Drops repeated lines and keeps the first one's place, so two styles that inherit the same
    // named style give one line.
    const auto add = [&lines](const QString& line) {
        if (!lines.contains(line))
            lines.append(line);
    };
    for (const auto& style : styles) {
        if (!style)
            continue;
        for (const auto& inherited : style->inheritedStyles())
            if (inherited && inherited->isNamedStyle())
                add(kit::localized(QStringLiteral("Named style: %1"))
                        .arg(static_cast<const VSNamedStyle*>(inherited.get())->name()));
    }
    // Attributes form the outer loop, so differing values of one attribute sit together. Two
    // styles with values 1 and 2 for key "k" give "k: 1" and "k: 2"; if both have 1, one line
    // remains.
    for (const VSStyleAttribute* attribute : VSStyleAttribute::allAttributes())
        for (const auto& style : styles)
            if (style && style->hasLocalValueForAttribute(attribute))
                add(attribute->key() + QStringLiteral(": ") +
                    attribute->stringFromValue(style->localValueForAttribute(attribute)));
    return lines;
}

VSStyleInspectorItemCell* VSStyleInspector::cellAtRow(int row) const {
    // Row -1, or a row past the end, gives null, which callers must check.
    return row >= 0 && row < int(m_cells.size()) ? m_cells[size_t(row)].get() : nullptr;
}

std::unique_ptr<VSStyleInspectorItemCell> VSStyleInspector::newInspectorCellForItem(const QString& item) {
    auto cell = std::make_unique<VSStyleInspectorItemCell>();
    cell->text = item;
    cell->toolTip = item;
    return cell;
}

void VSStyleInspector::redisplay() {
    if (!m_model)
        return;
    const QStringList lines = attributeLinesForStyles(hasTextSelectionStyles() ? textSelectionStyles()
                                                                               : inspectedStyles());
    // Equal lines leave the model alone, so the view keeps its selection and no new layout is
    // asked for.
    if (lines == m_lines)
        return;
    m_lines = lines;
    m_cells.clear();
    m_model->clear();
    for (const QString& line : lines) {
        // The cell is stored before its row is appended, so a lookup set off by the new row
        // already finds it at the same index.
        m_cells.push_back(newInspectorCellForItem(line));
        auto* item = new QStandardItem(m_cells.back()->text);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    _updateViewFrameForContent();
}

void VSStyleInspector::_updateViewFrameForContent() {
    if (!m_outlineView || !shouldAutomaticallyResizeForContent())
        return;
    // The height is fixed before the controller is told, so its layout can use the new size.
    m_outlineView->setFixedHeight(m_outlineView->fittingHeight());
    if (VIInspectorController* controller = inspectorController())
        controller->inspectorDidResize(this);
}

void VSStyleInspector::updateThemeIfNeeded() {
    if (!m_outlineView)
        return;
    const QRgb text = QApplication::palette().color(QPalette::Text).rgba();
    // Setting the palette causes another repaint, which calls this again; without this check the
    // view would keep repainting itself. The separate flag is needed because 0 is also a possible
    // colour value.
    if (m_themeSet && text == m_themeText)
        return;
    m_themeSet = true;
    m_themeText = text;
    QPalette colours = m_outlineView->palette();
    colours.setColor(QPalette::Text, QColor::fromRgba(text));
    m_outlineView->setPalette(colours);
}

QString VSStyleInspector::outlineViewToolTipForCell(const VSStyleInspectorItemCell&) const {
    return {};
}

QColor VSStyleInspector::outlineViewBackgroundColorForRow(int) const {
    return {};
}

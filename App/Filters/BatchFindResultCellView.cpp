/*
 * Turns a match into two texts: the line that holds it and the path of its row. setObjectValue
 * resolves the selection's row, schema and column, has linesHoldingRange cut the line out of the
 * column's find string, and hands text and highlight to the text field; sectionPath supplies the
 * lower label. The tree controller must be set first, since without one values are ignored.
 */
#include "App/Filters/BatchFindResultCellView.h"

#include "App/Application/TandrelAppearance.h"
#include "App/Filters/BatchFindResultTextFieldCell.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLSchema.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

bool isLineTerminator(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
}

// The end of the line holding `index`, before its terminator.
qsizetype contentsEnd(const QString& text, qsizetype index) {
    while (index < text.size() && !isLineTerminator(text[index]))
        ++index;
    return index;
}

} // namespace

BatchFindResultCellView::BatchFindResultCellView(QWidget* parent)
    : VUITableCellView(parent) {
    setObjectName(QStringLiteral("BatchFindResultCellView"));
    // Mouse events pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(1);
    m_text = new BatchFindResultTextFieldCell(this);
    layout->addWidget(m_text);
    m_sectionPath = new QLabel(this);
    m_sectionPath->setObjectName(QStringLiteral("sectionPath"));
    QFont small = m_sectionPath->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_sectionPath->setFont(small);
    // Must come after both child widgets are made, because setBackgroundStyle writes the colours
    // of each.
    setBackgroundStyle(BackgroundStyle::Normal);
    layout->addWidget(m_sectionPath);
}

BatchFindResultTextFieldCell* BatchFindResultCellView::textField() const {
    return m_text;
}

QLabel* BatchFindResultCellView::sectionPathTextField() const {
    return m_sectionPath;
}

BatchFindResultCellView::~BatchFindResultCellView() {
    // From here on setObjectValue returns at once and leaves the child widgets alone.
    m_deallocating = true;
}

// In "ab\ncd\nef" the range {4, 1} gives the line "cd" with the highlight at 1, length 1. The
// range {4, 3} runs into the next line and gives "cd\nef" with the highlight at 1, length 3.
BatchFindResultCellView::Line BatchFindResultCellView::linesHoldingRange(const QString& text, kit::TextRange range) {
    Line line{QString(), BatchFindResultTextFieldCell::NotFound, 0};
    const qsizetype size = text.size();
    // An empty text always ends here, and so does an empty range at the very end of the text.
    if (range.location < 0 || range.location >= size || range.length < 0)
        return line; // wholly outside the text
    const qsizetype location = range.location;
    const qsizetype end = std::min<qsizetype>(size, qsizetype(range.location) + range.length);
    qsizetype start = location;
    while (start > 0 && !isLineTerminator(text[start - 1]))
        --start;
    // The line's end is sought from the last matched character, not from the one after it, so a
    // match that ends in a line break does not pull in the next line. In the example above {4, 2}
    // gives "cd" with length 2, one more than the text has left; the text field trims it.
    const qsizetype last = end > location ? end - 1 : location;
    const qsizetype stop = std::max(contentsEnd(text, last), location);
    line.text = text.mid(start, stop - start);
    line.highlightLocation = location - start;
    line.highlightLength = int(end - location);
    return line;
}

QString BatchFindResultCellView::sectionPath(const TLItem& item) {
    QString path;
    const QList<TLItem*> elements = item.pathFromRoot();
    for (int i = 0; i < elements.size(); ++i) {
        const TLItem* element = elements[i];
        TLSchema* schema = element->schema();
        TLColumn* outline = schema ? schema->outlineColumn() : nullptr;
        QString text = outline ? outline->displayStringForColumnValue(element->valueForColumn(outline)) : QString();
        if (!text.isEmpty())
            text = text.left(contentsEnd(text, 0));
        // A row with an empty topic keeps its place between two separators.
        path += i == 0 ? text : QStringLiteral(" > ") + text;
        // Tested after the append, so the row that ends the path is still part of it.
        if (!element->childrenAreSections())
            break;
    }
    return path;
}

void BatchFindResultCellView::setBackgroundStyle(BackgroundStyle style) {
    const bool emphasized = style == BackgroundStyle::Emphasized;
    QPalette colours = m_sectionPath->palette();
    colours.setColor(QPalette::WindowText,
                     emphasized ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Mid));
    m_sectionPath->setPalette(colours);
    m_text->setTextColor(emphasized ? palette().color(QPalette::HighlightedText)
                                    : TandrelAppearance::sidebarTextColorForView(this));
}

void BatchFindResultCellView::setObjectValue(const std::any& value) {
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, and null clears the cell.
    const auto* match = std::any_cast<TLSelection>(&value);
    setObjectValue(match ? std::optional<TLSelection>(*match) : std::nullopt);
}

void BatchFindResultCellView::setObjectValue(const std::optional<TLSelection>& match) {
    if (m_deallocating || !m_treeController)
        return;
    // Puts the line back to the normal colour, so an Emphasized style shows on it only when set
    // after the value.
    m_text->setTextColor(TandrelAppearance::sidebarTextColorForView(this));
    // Dropped before the text changes, so that the old range is not laid out over the new string.
    m_text->setHighlightRange(BatchFindResultTextFieldCell::NotFound, 0);
    TLItem* item = match ? match->row() : nullptr;
    TLSchema* schema = item ? item->schema() : nullptr;
    TLColumn* column = schema ? schema->columnForIdentifier(match->column) : nullptr;
    // A missing match, row, schema or column all end here with both texts empty.
    if (!column) {
        m_text->setStringValue(QString());
        m_sectionPath->clear();
        return;
    }
    const QString findString = TLItemTreeController::findStringForColumnOfItem(column, item);
    const Line line = linesHoldingRange(findString, match->range);
    m_text->setStringValue(line.text);
    m_text->setHighlightRange(line.highlightLocation, line.highlightLength);
    m_sectionPath->setText(sectionPath(*item));
}

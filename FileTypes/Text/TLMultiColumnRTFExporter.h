#pragma once

#include "FileTypes/Text/TLRTFExporter.h"
#include "FileTypes/Text/TLRTFLineFragment.h"

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <optional>

class TLColumn;

// Lays out several columns side by side: each cell's text is wrapped to its column's width, and the row takes
// as many lines as its tallest cell; a tab stop per column keeps the cells in line.
class TLMultiColumnRTFExporter : public TLRTFExporter {
public:
    TLMultiColumnRTFExporter(QString type, TLOutline* outline, QList<TLItem*> items = {});

    // The columns laid out, fixed between the will- and did-generate hooks.
    const QList<TLColumn*>& outlineColumns() const { return m_outlineColumns; }

protected:
    void willGenerateRepresentationForEntries(const QList<TLExportEntry>& entries) override;
    void didGenerateRepresentationForEntries(const QList<TLExportEntry>& entries) override;
    void appendColumnTitles() override;
    void appendRepresentationForEntry(const TLExportEntry& entry) override;

    // The ranges of the lines the text takes at a width (the line break ending a line included).
    virtual QList<kit::TextRange> lineRangesForText(const kit::AttributedString& text, double width) const;

    double columnWidth(const TLColumn* column) const;
    double gutterWidthForItem(const TLExportEntry& entry);
    double textWidthForColumn(const TLColumn* column, const TLExportEntry& entry);
    QList<TLRTFLineFragment> lineFragmentsForEntry(const TLExportEntry& entry, const TLColumn* column);
    void goForthWithFragments(const QList<QList<TLRTFLineFragment>>& fragments, const TLExportEntry& entry);
    double noteIndentForItem(const TLExportEntry& entry);
    void appendParagraphs(const kit::AttributedString& note, double textIndent);

private:
    // Whether one run of text fits within a width, in the font its attributes give; kept across cells.
    struct OneLineMeasure {
        kit::TextAttributes fontAttributes;
        QFont font;
        std::optional<QFontMetricsF> metrics;
        std::array<qreal, 256> advances{};
        bool fitsOnOneLine(const kit::TextAttributes& attributes, const kit::AttributedString& text, double width);
    };

    QList<TLColumn*> m_outlineColumns;
    mutable OneLineMeasure m_measure;
};

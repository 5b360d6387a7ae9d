#pragma once

#include "Frameworks/TLModel/TLRTFExportStyle.h"
#include "Frameworks/TLModel/TLSimpleDocumentExporter.h"
#include "Platform/Text/AttributedString.h"

#include <memory>
#include <optional>

class VSStyle;
class VSStyleAttribute;

// The common base of the RTF exporters: builds one attributed string of the rows, laid out like the outline
// view with left tab stops and indents (a gutter of level tabs, handle, check box and heading before the row's
// text), and writes it as RTF or RTFD. Subclasses lay out the lines (one column, or several side by side).
class TLRTFExporter : public TLSimpleDocumentExporter {
public:
    // Collapsed rows are left out; the export style is the shared default style.
    TLRTFExporter(QString type, TLOutline* outline, QList<TLItem*> items = {});

    // The string being built; exists only during representationForEntries.
    const kit::AttributedString& resultString() const { return m_resultString; }
    const std::shared_ptr<TLRTFExportStyle>& exportStyle() const { return m_exportStyle; }

    kit::AttributedString representationForEntries(const QList<TLExportEntry>& entries, bool includeColumnTitles,
                                                   kit::Error* error);
    // The RTF file or RTFD folder of the root entries (titles when shouldIncludeColumnTitles); nil and an error
    // (code 5) for any other type or a failed conversion.
    std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error* error) override;

    // Plain text at the end; it takes the attributes of the character before it.
    void appendString(const QString& string);
    // The string, with the row's gutter colour (or else its background colour) as background when that is not
    // the default.
    void appendAttributedStringInGutterAreaForEntry(const kit::AttributedString& string, const TLExportEntry& entry);
    // The text styled by the row's style for the outline column, through the gutter; nothing when empty.
    void appendGutterAreaTextStorageForString(const QString& string, const TLExportEntry& entry);
    void appendHandleForEntry(const TLExportEntry& entry);
    void appendCheckboxForEntry(const TLExportEntry& entry);
    void appendHeadingForEntry(const TLExportEntry& entry);
    // 1 unchecked, 2 indeterminate, 3 checked; nothing for any other state.
    std::optional<kit::AttributedString> attributedStringForCheckboxState(int state) const;
    // Drops background colour runs of the clear colour (fully transparent).
    static kit::AttributedString scrubClearBackgroundColor(const kit::AttributedString& string);

    // The row layout attributes (TLLayoutStyles'), looked up in the style registry by key: the module uses
    // the host's copy of the style framework, which registers them, and needs nothing of the view types.
    static const VSStyleAttribute* itemGutterColorAttribute();
    static const VSStyleAttribute* itemHandleDrawingModeAttribute();
    // The indentation a row's style gives its children (effectiveChildIndentation).
    static double effectiveChildIndentation(const VSStyle& style);

protected:
    // The row's style for its outline column (made once per row while the row is written).
    std::shared_ptr<VSStyle> cellStyleForEntry(const TLExportEntry& entry);
    // The width of the row's heading in its style's text attributes; 0 without heading.
    double headingWidthForEntry(const TLExportEntry& entry);
    // How wide a text is when laid out (a virtual so that tests can measure without fonts).
    virtual double widthOfText(const kit::AttributedString& text) const;
    // The cell's text, styled by the row's outline column style, ready for RTF.
    kit::AttributedString exportableText(const kit::AttributedString& text, const TLExportEntry& entry);
    // Resolves the attributes of the row's plain text (gutter and unstyled cells) once per row.
    void resolveRowTextAttributes(const TLExportEntry& entry);
    // A note value ready for RTF; empty when there is none.
    static kit::AttributedString exportableNote(const QVariant& value);

    // --- Building lines
    void startLine();
    void stopLine() { stopLineWithHeadIndent(0, 0); }
    void stopLineWithHeadIndent(double headIndent, double firstLineHeadIndent = 0);
    void addTabStopAtLocation(double location);
    static std::optional<kit::ParagraphStyle> paragraphStyleFromAttributedString(const kit::AttributedString& string);
    void addTabStopsFromAttributedString(const kit::ParagraphStyle& style, double leftMargin);
    // Ends a note paragraph whose own paragraph style is style, indented by textIndent.
    void stopParagraph(const std::optional<kit::ParagraphStyle>& style, double textIndent);
    // The gutter of the outline column from location on; answers where the row's text starts.
    double appendOutlineColumnPrefixForEntry(const TLExportEntry& entry, double location);
    void appendAttributedString(const kit::AttributedString& string) { m_resultString.append(string); }

    // Multi-column lines set the first-line indent of note paragraphs too; single-column ones leave it at 0.
    void setSetsFirstLineIndent(bool sets) { m_setsFirstLineIndent = sets; }

private:
    std::shared_ptr<TLRTFExportStyle> m_exportStyle;
    kit::AttributedString m_resultString;
    kit::TextRange m_lineRange;
    QList<kit::TextTab> m_lineTabStops;
    bool m_setsFirstLineIndent = false;
    // Per row, resolved once: its cell style, the attributes of gutter text and of unstyled cell text, and the
    // gutter's background.
    const TLItem* m_styledItem = nullptr;
    std::shared_ptr<VSStyle> m_cellStyle;
    std::optional<kit::TextAttributes> m_gutterAttributes;
    std::optional<kit::TextAttributes> m_cellAttributes; // the gutter's, clear backgrounds dropped
    std::optional<std::pair<kit::TextAttributes, kit::TextAttributes>> m_previousRowAttributes;
    // The last few runs' attributes given a line's paragraph style, and what they became.
    struct StyledRun {
        kit::TextAttributes attributes;
        kit::ParagraphStyle style;
        kit::TextAttributes styled;
    };
    QList<StyledRun> m_styledRuns;
    std::optional<QVariant> m_gutterBackground;
};

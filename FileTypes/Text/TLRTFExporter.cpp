/*
 * Builds one attributed string from an outline's rows and writes it as RTF or RTFD. Text is
 * appended to m_resultString between startLine and one of the stop methods, which lays the
 * collected tab stops and indents over everything added since. Styles and attribute maps are
 * resolved once per row: cellStyleForEntry notices a change of item and drops what was derived
 * from the last one, so it has to run before any of those cached values is read. Maps are shared
 * between equal rows on purpose, since the line code recognises repeated runs by shared identity.
 */
#include "FileTypes/Text/TLRTFExporter.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextLayout.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The exact type is checked first, so a value of another type never counts as clear. Partly
// transparent colours do not count either; only alpha 0 does.
bool isClearColor(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QColor>())
        return false;
    const QColor color = value.value<QColor>();
    return color.isValid() && color.alpha() == 0;
}

} // namespace

TLRTFExporter::TLRTFExporter(QString type, TLOutline* outline, QList<TLItem*> items)
    : TLSimpleDocumentExporter(std::move(type), outline, std::move(items))
    , m_exportStyle(TLRTFExportStyle::defaultStyle()) {
    // Rows hidden under a collapsed parent are left out unless this is set again later.
    setShouldExportCollapsedEntries(false);
}

kit::AttributedString TLRTFExporter::representationForEntries(const QList<TLExportEntry>& entries,
                                                              bool includeColumnTitles, kit::Error*) {
    m_resultString = kit::AttributedString();
    appendRepresentationForEntries(entries, includeColumnTitles);
    // The caches hold a bare item pointer and values derived from it, so they are emptied after
    // the walk; a later export could otherwise match an old pointer and reuse its style.
    m_styledItem = nullptr;
    m_cellStyle.reset();
    m_gutterAttributes.reset();
    m_cellAttributes.reset();
    m_gutterBackground.reset();
    m_previousRowAttributes.reset();
    m_styledRuns.clear();
    // Moves the finished string out and leaves an empty one behind, so the exporter does not hold
    // on to the text.
    return std::exchange(m_resultString, kit::AttributedString());
}

std::shared_ptr<kit::FileWrapper> TLRTFExporter::fileWrapper(kit::Error* error) {
    const kit::TypeIdentifierRegistry& types = kit::TypeIdentifierRegistry::shared();
    // RTF is tested first, and RTFD only when that fails, so a type conforming to both is written
    // as plain RTF. Any other type sets the error and returns null before rows are walked.
    const bool isRTF = types.conformsTo(type(), kit::TypeIdentifiers::RTF);
    const bool isRTFD = !isRTF && types.conformsTo(type(), kit::TypeIdentifiers::RTFD);
    if (!isRTF && !isRTFD) {
        VBWrapUnderlyingError(error, TLModelErrorDomain, 5, QStringLiteral("Unable to write document."),
                              QStringLiteral("Unable to write file of type %1").arg(type()));
        return nullptr;
    }
    try {
        const kit::AttributedString string =
            representationForEntries(entryNavigator()->rootEntries(), shouldIncludeColumnTitles(), error);
        if (isRTF)
            return kit::FileWrapper::regularFileWithContents(kit::rtfFromAttributedString(string));
        // RTFD is a package, which is why this branch gets its whole wrapper from Rtfd and not a
        // regular file around some bytes.
        return kit::Rtfd::fileWrapper(string);
    } catch (const std::exception& exception) {
        VBWrapUnderlyingError(
            error, TLModelErrorDomain, 5, QStringLiteral("Unable to write document."),
            QStringLiteral("Exception raised while writing content: %1").arg(QString::fromLocal8Bit(exception.what())));
        return nullptr;
    }
}

void TLRTFExporter::appendString(const QString& string) {
    m_resultString.appendString(string);
}

std::shared_ptr<VSStyle> TLRTFExporter::cellStyleForEntry(const TLExportEntry& entry) {
    // The item pointer is the cache key. On a change the gutter attributes, cell attributes and
    // gutter background go together, as all three come from the style; m_previousRowAttributes is
    // kept, because the next row compares itself with it. The result is null when there is no item
    // or no outline.
    if (entry.item != m_styledItem) {
        m_styledItem = entry.item;
        m_gutterAttributes.reset();
        m_cellAttributes.reset();
        m_gutterBackground.reset();
        m_cellStyle = entry.item && outline()
                          ? entry.item->newStyleForValueInColumn(outline()->baseSchema()->outlineColumn())
                          : nullptr;
    }
    return m_cellStyle;
}

void TLRTFExporter::appendAttributedStringInGutterAreaForEntry(const kit::AttributedString& string,
                                                               const TLExportEntry& entry) {
    const VSStyleAttribute* backgroundAttribute = VSStyleAttribute::backgroundColor();
    // Called for its side effect: it clears m_gutterBackground if the item has changed, so the
    // test below cannot see the previous row's colour.
    cellStyleForEntry(entry);
    if (!m_gutterBackground) {
        const VSStyleAttribute* gutterAttribute = itemGutterColorAttribute();
        QVariant color = gutterAttribute ? valueForStyleAttribute(gutterAttribute, entry) : QVariant();
        // A gutter colour left at its default means none was chosen, and the row's own background
        // is used, or the default background without a style.
        if (!gutterAttribute || color == gutterAttribute->defaultValue())
            color =
                m_cellStyle ? m_cellStyle->valueForAttribute(backgroundAttribute) : backgroundAttribute->defaultValue();
        // The optional records that the colour was looked up, even when the result is an invalid
        // variant, so a row without a colour is not resolved again for each piece.
        m_gutterBackground = color;
    }
    const QVariant& color = *m_gutterBackground;
    // The default background is not written as an attribute; the string goes in unchanged.
    if (color.isValid() && color != backgroundAttribute->defaultValue()) {
        kit::AttributedString colored = string;
        colored.addAttribute(kit::TextAttribute::BackgroundColor, color, colored.fullRange());
        m_resultString.append(colored);
    } else {
        m_resultString.append(string);
    }
}

void TLRTFExporter::appendGutterAreaTextStorageForString(const QString& string, const TLExportEntry& entry) {
    if (string.isEmpty())
        return;
    // Plain text on one style has that style's attributes throughout: resolved once per row.
    resolveRowTextAttributes(entry);
    appendAttributedStringInGutterAreaForEntry(kit::AttributedString(string, *m_gutterAttributes), entry);
}

void TLRTFExporter::appendHandleForEntry(const TLExportEntry& entry) {
    const TLRTFExportStyle& style = *m_exportStyle;
    const kit::AttributedString* handle = &style.noChildrenHandleString();
    if (entryHasChildren(entry)) {
        // Without an editor state every row counts as expanded, as the walk exports it.
        handle =
            isEntryExpanded(entry) ? &style.expandedChildrenHandleString() : &style.collapsedChildrenHandleString();
    }
    appendAttributedStringInGutterAreaForEntry(*handle, entry);
}

// States outside 1 to 3 give no string. Callers read that as nothing to show: the gutter appends
// nothing, and a checkbox cell in the multi-column layout stays empty.
std::optional<kit::AttributedString> TLRTFExporter::attributedStringForCheckboxState(int state) const {
    switch (state) {
    case 1:
        return m_exportStyle->uncheckedItemString();
    case 2:
        return m_exportStyle->indeterminateItemString();
    case 3:
        return m_exportStyle->checkedItemString();
    default:
        return std::nullopt;
    }
}

void TLRTFExporter::appendCheckboxForEntry(const TLExportEntry& entry) {
    if (!outline())
        return;
    if (const auto string =
            attributedStringForCheckboxState(stateInColumn(outline()->baseSchema()->statusColumn(), entry)))
        appendAttributedStringInGutterAreaForEntry(*string, entry);
}

void TLRTFExporter::appendHeadingForEntry(const TLExportEntry& entry) {
    if (entry.item)
        appendGutterAreaTextStorageForString(entry.item->heading(), entry);
}

kit::AttributedString TLRTFExporter::scrubClearBackgroundColor(const kit::AttributedString& string) {
    if (string.isEmpty())
        return string;
    // The loop reads the original and edits a copy, so removing an attribute cannot disturb the
    // ranges still being visited. RTF's colour table has no alpha, so a fully clear background has
    // no form there and is better left out.
    kit::AttributedString scrubbed = string;
    string.enumerateAttribute(kit::TextAttribute::BackgroundColor, string.fullRange(),
                              [&](const QVariant& value, kit::TextRange range, bool*) {
                                  if (isClearColor(value))
                                      scrubbed.removeAttribute(kit::TextAttribute::BackgroundColor, range);
                              });
    return scrubbed;
}

double TLRTFExporter::widthOfText(const kit::AttributedString& text) const {
    return kit::TextLayout(text).size().width();
}

// Returns 0 for a row without a heading, and callers test for more than 0 before they reserve
// space. The width is measured in the row's own font, so it varies from row to row.
double TLRTFExporter::headingWidthForEntry(const TLExportEntry& entry) {
    if (!entry.item)
        return 0;
    const QString heading = entry.item->heading();
    if (heading.isEmpty())
        return 0;
    const std::shared_ptr<VSStyle> style = cellStyleForEntry(entry);
    const kit::TextAttributes attributes =
        style ? VSStyledTextStorage::copyTextAttributesFromStyle(*style) : kit::TextAttributes();
    return widthOfText(kit::AttributedString(heading, attributes));
}

// Sets m_gutterAttributes and m_cellAttributes together; callers may dereference both afterwards.
// They differ only when the style has a clear background, which the gutter map keeps and the cell
// map loses.
void TLRTFExporter::resolveRowTextAttributes(const TLExportEntry& entry) {
    cellStyleForEntry(entry);
    if (m_gutterAttributes)
        return;
    // What a text storage of one unstyled character on the cell style would give, without making one.
    const kit::AttributedString styled(
        QStringLiteral(" "),
        TLTextStorage::attributesSuitableForRTFExport(
            m_cellStyle ? VSStyledTextStorage::copyTextAttributesFromStyle(*m_cellStyle) : kit::TextAttributes()));
    // Shared maps where they agree (with each other and with the row before): equal neighbouring runs then merge
    // at once, and lines alike share their maps.
    const kit::TextAttributes resolved = styled.attributes(0);
    const kit::TextAttributes scrubbed = scrubClearBackgroundColor(styled).attributes(0);
    // Equal contents are not enough for later steps, which look for shared maps. When both maps
    // equal the previous row's, the old pair is kept; otherwise a new pair is stored, itself
    // sharing one map if scrubbing changed nothing.
    if (!m_previousRowAttributes || !(m_previousRowAttributes->first == resolved) ||
        !(m_previousRowAttributes->second == scrubbed))
        m_previousRowAttributes = {resolved, scrubbed == resolved ? resolved : scrubbed};
    m_gutterAttributes = m_previousRowAttributes->first;
    m_cellAttributes = m_previousRowAttributes->second;
}

kit::AttributedString TLRTFExporter::exportableText(const kit::AttributedString& text, const TLExportEntry& entry) {
    // Most cells are one run, either unstyled or carrying exactly the row's resolved attributes: styled again they
    // come out with the row's attributes throughout, which are resolved once per row instead of once per cell.
    kit::TextRange run;
    const kit::TextAttributes attributes = text.isEmpty() ? kit::TextAttributes() : text.attributes(0, &run);
    // The run must span the whole text, so mixed styling takes the full path below. So do empty
    // text and text with an attachment character, whose attachment would be lost if only the
    // characters were carried over.
    if (!text.isEmpty() && run.length == text.length() && !text.string().contains(QChar(kit::AttachmentCharacter))) {
        resolveRowTextAttributes(entry);
        if (attributes.isEmpty() || attributes == *m_gutterAttributes)
            return kit::AttributedString(text.string(), *m_cellAttributes);
    }
    // The general path puts the text on the row's style through a text storage, so that the runs'
    // own attributes survive, then removes clear backgrounds.
    const TLTextStorage storage(text, cellStyleForEntry(entry));
    return scrubClearBackgroundColor(storage.attributedStringSuitableForRTFExport());
}

// Accepts a text storage, an attributed string or a plain string. A null storage or a value of
// another type gives an empty string, which callers can test to skip the note. A plain string
// comes out with no attributes at all.
kit::AttributedString TLRTFExporter::exportableNote(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
        const TLTextStoragePtr storage = value.value<TLTextStoragePtr>();
        return storage ? scrubClearBackgroundColor(storage->attributedStringSuitableForRTFExport())
                       : kit::AttributedString();
    }
    if (value.metaType() == QMetaType::fromType<kit::AttributedString>())
        return scrubClearBackgroundColor(value.value<kit::AttributedString>());
    if (value.metaType() == QMetaType::fromType<QString>())
        return kit::AttributedString(value.toString());
    return {};
}

// Looked up once and kept for the life of the process. The result may be null, in which case the
// gutter takes the row's background.
const VSStyleAttribute* TLRTFExporter::itemGutterColorAttribute() {
    static const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(QStringLiteral("item/gutter-color"));
    return attribute;
}

// Null is allowed here too: appendOutlineColumnPrefixForEntry then draws the handle as if the mode
// were 0.
const VSStyleAttribute* TLRTFExporter::itemHandleDrawingModeAttribute() {
    static const VSStyleAttribute* attribute =
        VSStyleAttribute::attributeForKey(QStringLiteral("item/handle-drawing-mode"));
    return attribute;
}

// Gives 0 when either attribute is unknown or the style does not allow indentation, and raises a
// negative indentation to 0, so callers can add the result without checking it.
double TLRTFExporter::effectiveChildIndentation(const VSStyle& style) {
    static const VSStyleAttribute* allowed =
        VSStyleAttribute::attributeForKey(QStringLiteral("item/child-indentation-allowed"));
    static const VSStyleAttribute* indentation =
        VSStyleAttribute::attributeForKey(QStringLiteral("item/child-indentation"));
    if (!allowed || !indentation || !style.valueForAttribute(allowed).toBool())
        return 0;
    return std::max(0.0, style.valueForAttribute(indentation).toDouble());
}

// --- Lines

void TLRTFExporter::startLine() {
    // Only the start is known now; the length is worked out when the line is stopped. Clearing the
    // stops here keeps those of the last line from leaking into this one.
    m_lineRange = kit::TextRange(m_resultString.length(), 0);
    m_lineTabStops.clear();
}

void TLRTFExporter::stopLineWithHeadIndent(double headIndent, double firstLineHeadIndent) {
    kit::ParagraphStyle style;
    style.tabStops = m_lineTabStops;
    style.headIndent = headIndent;
    style.firstLineHeadIndent = firstLineHeadIndent;
    m_lineRange = kit::TextRange(m_lineRange.location, m_resultString.length() - m_lineRange.location);
    // A line to which nothing was appended has no characters to carry a paragraph style.
    if (m_lineRange.length <= 0)
        return;
    // As adding the paragraph style to each run of the line; lines alike (the rows of a level) then share their
    // attribute maps, which keeps the string small and lets the writer see repeated runs at once.
    for (const kit::AttributeRun& run : m_resultString.runs(m_lineRange)) {
        qsizetype found = -1;
        // Compares maps by shared identity, which is cheap; an equal but unshared map merely
        // misses and gets an entry of its own. The paragraph style is compared by value, as it is
        // built anew for each line.
        for (qsizetype i = 0; i < m_styledRuns.size() && found < 0; ++i)
            if (m_styledRuns[i].attributes.isSharedWith(run.attributes) && m_styledRuns[i].style == style)
                found = i;
        if (found < 0) {
            // setAttributes replaces the whole map, so the styled one starts as a copy of the
            // run's own and keeps its font and colours.
            kit::TextAttributes styled = run.attributes;
            styled.insert(kit::TextAttribute::ParagraphStyle, QVariant::fromValue(style));
            // Holds at most eight entries, newest first. A hit does not move an entry, so the one
            // dropped is the oldest added, not the least used.
            if (m_styledRuns.size() == 8)
                m_styledRuns.removeLast();
            m_styledRuns.prepend({run.attributes, style, styled});
            found = 0;
        }
        m_resultString.setAttributes(m_styledRuns[found].styled, run.range);
    }
}

void TLRTFExporter::addTabStopAtLocation(double location) {
    m_lineTabStops.append(kit::TextTab{kit::TextAlignment::Left, location});
}

// Looks at the first character only; an empty string has none and gives no style.
std::optional<kit::ParagraphStyle>
TLRTFExporter::paragraphStyleFromAttributedString(const kit::AttributedString& string) {
    if (string.isEmpty())
        return std::nullopt;
    return string.paragraphStyle(0);
}

void TLRTFExporter::addTabStopsFromAttributedString(const kit::ParagraphStyle& style, double leftMargin) {
    // Stops in a paragraph count from its own text edge, so they move right with it: a stop at 36
    // in text indented by 50 lands at 86.
    for (const kit::TextTab& tab : style.tabStops)
        m_lineTabStops.append(kit::TextTab{tab.alignment, tab.location + leftMargin});
}

// Adds the paragraph's own indents to the text's place on the page. With a text indent of 50, a
// head indent of 20 and a first-line indent of 10, wrapped lines start at 70 and the first at 60.
// When first-line indents are off the first line starts at 0, and any tabs written into it move
// the text instead.
void TLRTFExporter::stopParagraph(const std::optional<kit::ParagraphStyle>& style, double textIndent) {
    if (!style) {
        stopLineWithHeadIndent(textIndent, m_setsFirstLineIndent ? textIndent : 0);
        return;
    }
    addTabStopsFromAttributedString(*style, textIndent);
    stopLineWithHeadIndent(textIndent + style->headIndent,
                           m_setsFirstLineIndent ? textIndent + style->firstLineHeadIndent : 0);
}

// Writes the parts in front of a row's text and returns where that text begins. Each tab character
// is paired with one stop, and x only grows, so the two stay in step. From location 0 at level 2,
// with an indent of 20, a handle width of 15 and a heading 12 wide, the stops are 20, 40, 55 and
// 69, and 69 is returned.
double TLRTFExporter::appendOutlineColumnPrefixForEntry(const TLExportEntry& entry, double location) {
    const TLRTFExportStyle& style = *m_exportStyle;
    double x = location;
    const double indent = style.indentWidthPerLevel();
    if (level() > 0 && indent > 0) {
        for (int i = 0; i < level(); ++i) {
            x += indent;
            addTabStopAtLocation(x);
            appendGutterAreaTextStorageForString(QStringLiteral("\t"), entry);
        }
    }
    // The handle's space is taken if any handle type has a string, even when this row's own handle
    // is empty, so rows with and without children line up.
    if (style.hasNonEmptyStringForAnyHandleType()) {
        const VSStyleAttribute* modeAttribute = itemHandleDrawingModeAttribute();
        const QVariant mode = modeAttribute ? valueForStyleAttribute(modeAttribute, entry) : QVariant();
        if (!modeAttribute || modeAttribute->enumTable().enumForName(mode.toString()) == 0) {
            appendHandleForEntry(entry);
            x += style.handleWidth();
            addTabStopAtLocation(x);
            appendGutterAreaTextStorageForString(QStringLiteral("\t"), entry);
        }
    }
    // Needs an editor state, because that is what knows whether the status column is visible; an
    // export without one shows no checkboxes. The tab is written even if the row's state has no
    // string, which keeps its text level with its neighbours.
    if (style.hasNonEmptyStringForAnyCheckboxType() && editorState() && outline() &&
        editorState()->isStatusColumnVisibleInSchema(outline()->baseSchema())) {
        appendCheckboxForEntry(entry);
        x += style.checkboxWidth();
        addTabStopAtLocation(x);
        appendGutterAreaTextStorageForString(QStringLiteral("\t"), entry);
    }
    if (const double width = headingWidthForEntry(entry); width > 0) {
        appendHeadingForEntry(entry);
        x += width + 2;
        addTabStopAtLocation(x);
        appendGutterAreaTextStorageForString(QStringLiteral("\t"), entry);
    }
    return x;
}

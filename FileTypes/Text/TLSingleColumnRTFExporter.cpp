/*
 * Writes the outline column's rows one below the other into the string the base class builds, with
 * a row's note paragraphs under its text. Lines are opened with startLine and closed by a stop
 * call that sets their paragraph style; the text start found while writing a row's gutter then
 * indents the rest of that row.
 */
#include "FileTypes/Text/TLSingleColumnRTFExporter.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"

void TLSingleColumnRTFExporter::appendColumnTitles() {
    if (!outline())
        return;
    startLine();
    const TLTextStorage title(outline()->baseSchema()->outlineColumn()->title(), outline()->rootItem()->style());
    appendAttributedString(title.attributedStringSuitableForRTFExport());
    appendString(QStringLiteral("\n\n"));
    stopLine();
}

void TLSingleColumnRTFExporter::appendRepresentationForEntry(const TLExportEntry& entry) {
    TLItem* item = itemForEntry(entry);
    if (!item || !outline())
        return;
    const TLSchema* schema = outline()->baseSchema();
    // A row without a value is left out together with its note.
    const std::optional<kit::AttributedString> value =
        entryNavigator()->attributedStringValueForColumn(schema->outlineColumn(), entry);
    if (!value)
        return;

    const QList<kit::AttributedString> lines =
        exportableText(*value, entry).componentsSeparatedByString(QStringLiteral("\n"));
    double textStart = 0;
    for (int i = 0; i < lines.size(); ++i) {
        startLine();
        if (i == 0)
            textStart = appendOutlineColumnPrefixForEntry(entry, 0);
        appendAttributedString(lines[i]);
        stopLineWithHeadIndent(textStart);
        // The break comes after the line is closed and takes the attributes of the character
        // before it.
        appendString(QStringLiteral("\n"));
    }

    if (!shouldExportNotes())
        return;
    const kit::AttributedString note = exportableNote(item->valueForNoteColumn());
    if (note.isEmpty())
        return;
    const double indent = exportStyle()->indentWidthPerLevel();
    const double noteIndent = textStart + indent;
    for (const kit::AttributedString& paragraph : note.componentsSeparatedByString(QStringLiteral("\n"))) {
        startLine();
        // With an indent of 18, level 2 and a text start of 60, the stops are 18, 36 and 78, with
        // one tab character for each. Without an indent there are no tabs and only the paragraph
        // indent places the note.
        if (indent > 0) {
            for (int i = 1; i <= level(); ++i) {
                addTabStopAtLocation(i * indent);
                appendGutterAreaTextStorageForString(QStringLiteral("\t"), entry);
            }
            addTabStopAtLocation(noteIndent);
            appendGutterAreaTextStorageForString(QStringLiteral("\t"), entry);
        }
        appendAttributedString(paragraph);
        appendString(QStringLiteral("\n"));
        stopParagraph(paragraphStyleFromAttributedString(paragraph), noteIndent);
    }
}

/*
 * Turns entries into tab-separated text and, for a file, into encoded bytes. fileWrapper calls
 * representationForEntries, which encodes what stringRepresentationForEntries collects; that
 * method runs the inherited walk, whose hooks append to m_text. For the length of one walk the
 * preference texts and columns are held in m_exportTexts, and the hooks fall back to live look-ups
 * when it is empty. Buffer and held texts belong to the exporter, so a second export must not
 * start on it from within a hook.
 */
#include "Frameworks/TLModel/TLTabbedTextExporter.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/TextEncoding.h"

#include <algorithm>
#include <utility>

namespace {

const QString NoChildrenKey = QStringLiteral("TLPTENoChildrenHandleString");
const QString ExpandedKey = QStringLiteral("TLPTEExpandedChildrenHandleString");
const QString CollapsedKey = QStringLiteral("TLPTECollapsedChildrenHandleString");
const QString UncheckedKey = QStringLiteral("TLPTEUncheckedItemString");
const QString IndeterminateKey = QStringLiteral("TLPTEIndeterminateItemString");
const QString CheckedKey = QStringLiteral("TLPTECheckedItemString");

// The characters that would end a line or a column in the output, the Unicode line and paragraph
// separators included.
bool breaksColumns(QChar c) {
    return c == u'\r' || c == u'\n' || c == u'\t' || c == u'\u2028' || c == u'\u2029';
}

QString flattened(QString text) {
    // Most values hold no break at all: leave them uncopied.
    if (std::none_of(text.cbegin(), text.cend(), breaksColumns))
        return text;
    // The pair goes first so that it becomes one space; replaced character by character it would
    // leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    std::replace_if(text.begin(), text.end(), breaksColumns, QChar(u' '));
    return text;
}

} // namespace

TLTabbedTextExporter::TLTabbedTextExporter(QString type, TLOutline* outline, QList<TLItem*> items)
    : TLSimpleDocumentExporter(std::move(type), outline, std::move(items)) {}

uint32_t TLTabbedTextExporter::defaultStringEncoding() const {
    // A default that names no known encoding comes back as Invalid and is replaced by UTF-8.
    const uint32_t encoding = cfStringEncodingForDefaultValue(
        kit::UserDefaults::standard().stringValue(QStringLiteral("TLDefaultStringEncoding")));
    return encoding != kit::EncodingId::Invalid ? encoding : kit::EncodingId::UTF8;
}

QVariantMap TLTabbedTextExporter::registrationDefaults() {
    return {{NoChildrenKey, QString()},
            {ExpandedKey, QString()},
            {CollapsedKey, QString()},
            {UncheckedKey, QStringLiteral("[ ] ")},
            {IndeterminateKey, QStringLiteral("[-] ")},
            {CheckedKey, QStringLiteral("[x] ")}};
}

QString TLTabbedTextExporter::preferenceString(const QString& key) {
    const QVariant value = kit::UserDefaults::standard().value(key);
    // Tests whether a value exists, not whether it has text, so a user can set an empty string and
    // it is kept.
    return value.isValid() ? value.toString() : registrationDefaults().value(key).toString();
}

// Leaves out the note, which is written below its row, and the status, which is written as check
// box text before the values.
QList<TLColumn*> TLTabbedTextExporter::valueColumns() const {
    QList<TLColumn*> columns;
    for (TLColumn* column : entryNavigator()->exportColumns())
        if (!column->isNoteColumn() && !column->isStatusColumn())
            columns << column;
    return columns;
}

QString TLTabbedTextExporter::stringRepresentationForEntries(const QList<TLExportEntry>& entries,
                                                             bool includeColumnTitles) {
    // The initialiser below goes by position: its order must match the fields of ExportTexts, as
    // two swapped strings would still compile.
    m_text.clear();
    // The defaults and the columns stay as they are for the length of one export: read them once, not per row.
    m_exportTexts = ExportTexts{preferenceString(NoChildrenKey),  preferenceString(ExpandedKey),
                                preferenceString(CollapsedKey),   preferenceString(UncheckedKey),
                                preferenceString(IndeterminateKey), preferenceString(CheckedKey),
                                valueColumns()};
    appendRepresentationForEntries(entries, includeColumnTitles);
    m_exportTexts.reset();
    // Hands the text over and leaves the buffer empty, so the exporter does not hold on to a large
    // result.
    return std::exchange(m_text, QString());
}

QString TLTabbedTextExporter::exportText(const QString& key) const {
    if (!m_exportTexts)
        return preferenceString(key);
    const ExportTexts& texts = *m_exportTexts;
    if (key == NoChildrenKey)
        return texts.noChildren;
    if (key == ExpandedKey)
        return texts.expanded;
    if (key == CollapsedKey)
        return texts.collapsed;
    if (key == UncheckedKey)
        return texts.unchecked;
    if (key == IndeterminateKey)
        return texts.indeterminate;
    // Any key not matched above ends here, so a new key needs its own branch and field.
    return texts.checked;
}

QByteArray TLTabbedTextExporter::representationForEntries(const QList<TLExportEntry>& entries, bool includeColumnTitles,
                                                          kit::Error* error) {
    const QString text = stringRepresentationForEntries(entries, includeColumnTitles);
    const kit::TextEncoding encoding = kit::TextEncoding::fromIdentifier(defaultStringEncoding());
    // A local error, so that a failure is noticed even if the caller passes no error pointer. It
    // is handed to the caller first and then wrapped as the underlying cause.
    kit::Error encodingError;
    QByteArray data = encoding.encode(text, &encodingError);
    if (!encodingError.isNull()) {
        kit::Error::assign(error, encodingError);
        VBWrapUnderlyingError(error, TLModelErrorDomain, 5, QStringLiteral("Unable to write document."),
                              QStringLiteral("Unable to write file of type %1").arg(type()));
        return {};
    }
    return data;
}

std::shared_ptr<kit::FileWrapper> TLTabbedTextExporter::fileWrapper(kit::Error* error) {
    kit::Error representationError;
    const QByteArray data =
        representationForEntries(entryNavigator()->rootEntries(), shouldIncludeColumnTitles(), &representationError);
    // Success is judged by the error and not by the data, since an export without rows or titles
    // is validly empty.
    if (!representationError.isNull()) {
        kit::Error::assign(error, representationError);
        return nullptr;
    }
    return kit::FileWrapper::regularFileWithContents(data);
}

void TLTabbedTextExporter::appendColumnTitles() {
    QStringList titles;
    // Labels are flattened like values, because a tab in a label would read as one more column.
    for (const TLColumn* column : valueColumns())
        titles << flattened(column->label());
    appendString(titles.join(QLatin1Char('\t')));
    appendString(m_eolString);
}

// While collapsed rows are exported, isEntryExpanded is true for every entry, so the collapsed
// text appears only when they are left out.
void TLTabbedTextExporter::appendHandleForEntry(const TLExportEntry& entry) {
    if (!entryHasChildren(entry))
        appendString(exportText(NoChildrenKey));
    else
        appendString(exportText(isEntryExpanded(entry) ? ExpandedKey : CollapsedKey));
}

void TLTabbedTextExporter::appendCheckboxForItem(const TLExportEntry& entry) {
    // Only the exporter's own editor state counts here; unlike isEntryExpanded, this does not turn
    // to the navigator's. Without one, no check box is written.
    if (!outline() || !editorState() || !editorState()->isStatusColumnVisibleInSchema(outline()->baseSchema()))
        return;
    switch (stateInColumn(outline()->baseSchema()->statusColumn(), entry)) {
    case 1:
        appendString(exportText(UncheckedKey));
        break;
    case 2:
        appendString(exportText(IndeterminateKey));
        break;
    case 3:
        appendString(exportText(CheckedKey));
        break;
    default:
        break;
    }
}

// Writes indent, handle, check box and values in that order. A checked row at level 1 with the
// default check box text and the values Milk and 2 gives a tab, its handle text, "[x] Milk", a
// tab, "2" and the line end.
void TLTabbedTextExporter::appendRepresentationForEntry(const TLExportEntry& entry) {
    TLItem* item = itemForEntry(entry);
    if (!item)
        return;
    const QString indent(level(), QLatin1Char('\t'));
    appendString(indent);
    appendHandleForEntry(entry);
    appendCheckboxForItem(entry);
    QStringList values;
    for (const TLColumn* column : m_exportTexts ? m_exportTexts->columns : valueColumns())
        values << flattened(entryNavigator()->stringValueForColumn(column, entry).value_or(QString()));
    // Only empty values at the end go; those in between must stay to keep later ones in their
    // columns. Milk, empty, 2, empty becomes Milk, two tabs, 2.
    while (values.size() > 1 && values.last().isEmpty())
        values.removeLast();
    appendString(values.join(QLatin1Char('\t')));
    appendString(m_eolString);

    if (!shouldExportNotes() || !item->hasNonEmptyNote())
        return;
    QString note = item->displayStringForColumn(item->schema()->noteColumn());
    // All line breaks become one kind before the split. The pair must go first, or each would
    // yield an extra empty paragraph.
    note.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    note.replace(u'\r', u'\n');
    // An empty paragraph still gets its indented line, so blank lines inside a note survive. Tabs
    // and Unicode separators left in a paragraph become spaces.
    for (const QString& paragraph : note.split(u'\n')) {
        appendString(indent + QLatin1Char('\t'));
        appendString(flattened(paragraph));
        appendString(m_eolString);
    }
}

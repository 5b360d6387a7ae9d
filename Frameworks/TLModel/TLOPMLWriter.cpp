/*
 * Writes the outline as an OPML document into a byte array. The head is written first, with title,
 * metadata and expansion numbers; then the columns fit to be attributes are chosen once, and
 * Writer emits the rows recursively with that same list. Empty values are left out, so a reader
 * cannot tell an empty cell from an absent one.
 */
#include "Frameworks/TLModel/TLOPMLWriter.h"

#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

// Accepts ASCII names only: "created" and "_x.1" pass, while "Due date", "2nd" and an empty title
// do not. Columns with such titles are not exported.
bool isAttributeName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return pattern.match(name).hasMatch();
}

class Writer {
public:
    // The stream and the schema are held by reference, so a Writer must not outlive them.
    QXmlStreamWriter& xml;
    const TLSchema& schema;
    QList<std::pair<QString, TLColumn*>> attributeColumns;

    // The stream writer takes attributes only directly after the start tag, so all of them are
    // written before the first child. Nested rows go out before the end tag, which makes them
    // children in the file.
    void writeItem(const TLItem& item) {
        xml.writeStartElement(QStringLiteral("outline"));
        xml.writeAttribute(QStringLiteral("text"), item.displayStringForColumn(schema.outlineColumn()));
        const QString note = TLColumnType::plainString(item.valueForColumn(schema.noteColumn()));
        if (!note.isEmpty())
            xml.writeAttribute(QStringLiteral("_note"), note);
        const QVariant status = item.valueForColumn(schema.statusColumn());
        // A row without a state and a row whose state is None both get no attribute.
        if (status.isValid()) {
            const auto state = status.value<TLPopulation>().populationState();
            if (state != TLPopulation::None)
                xml.writeAttribute(QStringLiteral("_status"), TLPopulation::nameForState(state));
        }
        for (const auto& [name, column] : attributeColumns) {
            const QString value = TLColumnType::plainString(item.valueForColumn(column));
            if (!value.isEmpty())
                xml.writeAttribute(name, value);
        }
        for (const auto& child : item.children())
            writeItem(*child);
        xml.writeEndElement();
    }
};

} // namespace

namespace {

// OPML's expansion state: the numbers, counting visible rows from 0, of the expanded rows.
void collectExpansion(const TLItem& item, const TLEditorState& state, int& line, QStringList& expansion) {
    const bool expanded = item.hasChildren() && state.itemWithIDExpanded(item.identifier());
    if (expanded)
        expansion << QString::number(line);
    // Every visited row takes a number, expanded or not, but hidden children take none. An
    // expanded A with two plain children, followed by an expanded B, numbers them 0, 1, 2 and 3
    // and yields "0,3".
    ++line;
    if (expanded)
        for (const auto& child : item.children())
            collectExpansion(*child, state, line, expansion);
}

} // namespace

QByteArray TLOPMLWriter::data(const TLOutline& outline, const QVariantMap& metadata, const TLEditorState* editorState,
                              const QString& titleWhenUntitled) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));

    xml.writeStartElement(QStringLiteral("head"));
    // A title the outline has (one read from the file, say) is never replaced.
    const QString title = outline.outlineTitle().trimmed().isEmpty() ? titleWhenUntitled : outline.outlineTitle();
    xml.writeTextElement(QStringLiteral("title"), title);
    for (const QString& key : {TLBookMetadataDateCreatedKey, TLBookMetadataDateModifiedKey, TLBookMetadataOwnerNameKey,
                               TLBookMetadataOwnerEmailKey, TLBookMetadataOwnerIdKey, TLBookMetadataDocsKey}) {
        const QString value = metadata.value(key).toString();
        if (!value.isEmpty())
            xml.writeTextElement(key, value);
    }
    if (editorState) {
        QStringList expansion;
        int line = 0;
        for (const auto& child : outline.rootItem()->children())
            collectExpansion(*child, *editorState, line, expansion);
        // With nothing expanded the element is omitted; the reader then builds an editor state in
        // which no row is expanded.
        if (!expansion.isEmpty())
            xml.writeTextElement(QStringLiteral("expansionState"), expansion.join(QLatin1Char(',')));
    }
    xml.writeEndElement();

    Writer writer{xml, *outline.baseSchema(), {}};
    // A column titled "text", say, would repeat an attribute writeItem already writes, and XML
    // allows a name only once per element.
    static const QStringList reserved = {QStringLiteral("text"), QStringLiteral("_note"), QStringLiteral("_status")};
    for (TLColumn* column : outline.baseSchema()->cellColumns())
        if (!column->isOutlineColumn() && isAttributeName(column->title()) && !reserved.contains(column->title()))
            writer.attributeColumns.append({column->title(), column});
    xml.writeStartElement(QStringLiteral("body"));
    for (const auto& child : outline.rootItem()->children())
        writer.writeItem(*child);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

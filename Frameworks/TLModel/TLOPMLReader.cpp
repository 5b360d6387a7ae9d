/*
 * Parses OPML in one forward pass and fills the outline while reading. The head comes with the
 * title, metadata and expansion numbers; the body then becomes rows, with a stack of open rows
 * giving each new one its parent. Expansion numbers refer to rows, so they are kept aside and
 * applied only once the whole document has been read. Because the outline is filled on the way, a
 * false return can leave it partly loaded, while the result is written only on success.
 */
#include "Frameworks/TLModel/TLOPMLReader.h"

#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLSchema.h"

#include <QBuffer>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Each kind of attribute becomes a column, and every row keeps a slot per column.
constexpr int kMaxAttributeColumns = 1000;

QVariant textValue(const QString& text) {
    return QVariant::fromValue(std::make_shared<TLTextStorage>(text, nullptr));
}

// Walks rows in display order and takes one number for each row visited. Children of a collapsed
// row are not visited and use no number: with A holding A1 and A2, followed by B, the set {0}
// makes B number 3, while an empty set makes it 1. The number of a childless row is ignored. The
// count must stay in step with collectExpansion in the writer.
void applyExpansion(TLItem& item, const QSet<int>& expanded, int& line, TLEditorState& state) {
    const bool isExpanded = expanded.contains(line++);
    if (!isExpanded || !item.hasChildren())
        return;
    state.setItemWithIDExpanded(item.identifier(), true);
    for (const auto& child : item.children())
        applyExpansion(*child, expanded, line, state);
}

} // namespace

bool TLOPMLReader::read(const QByteArray& data, TLOutline& outline, Result* result, kit::UndoManager* undoManager,
                        kit::NotificationCenter* center, kit::Error* error) {
    QBuffer buffer; // decoded piece by piece, not as one string of the whole file
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    TLSchema& schema = *outline.baseSchema();
    QHash<QString, TLColumn*> attributeColumns;
    QList<std::pair<QString, TLColumn*>> columnsByPosition;
    QVariantMap metadata;
    QSet<int> expansion;
    bool sawExpansion = false;
    // Returns false so that callers can fail in a single return statement. The line reported is
    // the one the reader has reached at the time of the call.
    auto fail = [&](int code, const QString& reason) {
        kit::Error::assign(error, TLModelErrors::make(code, QStringLiteral("The OPML file could not be read."),
                                                      QStringLiteral("Line %1: %2").arg(xml.lineNumber()).arg(reason)));
        return false;
    };
    // Document type declarations are refused: entities could expand without bound or name outside files.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement)
        if (xml.tokenType() == QXmlStreamReader::DTD)
            return fail(TLModelErrorMalformedFile, QStringLiteral("document type declarations are not accepted"));
    // The loop also stops at a syntax error or at the end of the input, so the token type has to
    // show that a root element was reached.
    if (xml.tokenType() != QXmlStreamReader::StartElement)
        return fail(TLModelErrorMalformedFile,
                    xml.hasError() ? xml.errorString() : QStringLiteral("the file is empty"));
    if (xml.name() != QLatin1String("opml"))
        return fail(TLModelErrorMalformedFile, QStringLiteral("\"%1\" is not OPML").arg(xml.name()));
    const QString encoding = xml.documentEncoding().toString();
    // The encoding comes from the XML declaration; a document that names none is recorded as
    // UTF-8.
    metadata.insert(TLBookMetadataEncodingKey, encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding);

    bool sawBody = false;
    // Each branch must consume its element up to the end tag, because this call returns false at
    // the first end tag it meets. A branch that stopped early would end the loop before the rest
    // of the document was read.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("head")) {
            while (xml.readNextStartElement()) {
                const QString name = xml.name().toString();
                // Reads past the element's end tag, so the name is copied beforehand. Text inside
                // nested elements is dropped.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (name == QLatin1String("title")) {
                    outline.setOutlineTitle(text);
                } else if (name == QLatin1String("expansionState")) {
                    sawExpansion = true;
                    // Entries that are not whole numbers of zero or more are skipped without
                    // failing the file: "0, 2,x,-1" gives 0 and 2.
                    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                        bool ok = false;
                        const int line = part.trimmed().toInt(&ok);
                        if (ok && line >= 0)
                            expansion.insert(line);
                    }
                } else if (name == TLBookMetadataDateCreatedKey || name == TLBookMetadataDateModifiedKey ||
                           name == TLBookMetadataOwnerNameKey || name == TLBookMetadataOwnerEmailKey ||
                           name == TLBookMetadataOwnerIdKey || name == TLBookMetadataDocsKey) {
                    // Stored under the element's own name, which is the key the writer looks up.
                    // If an element is repeated, the last one wins.
                    metadata.insert(name, text);
                }
            }
        } else if (xml.name() == QLatin1String("body")) {
            sawBody = true;
            std::vector<TLItem*> stack;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::EndElement) {
                    // Only outline elements are pushed and others are skipped whole, so an end tag
                    // met with no open row can only be the body's.
                    if (stack.empty())
                        break; // </body>
                    stack.pop_back();
                    continue;
                }
                if (token != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() != QLatin1String("outline")) {
                    // Rows nested inside an unknown element are skipped along with it.
                    xml.skipCurrentElement();
                    continue;
                }
                // The stack holds the open ancestors, so with a limit of N a row at level N is
                // read and one at level N + 1 fails. This also bounds the recursion in
                // applyExpansion.
                if (int(stack.size()) >= TLOutlineXMLReader::maxItemDepth)
                    return fail(TLModelErrorTooLarge, QStringLiteral("rows are nested too deeply"));
                TLItem::Ptr item = TLItem::create(&schema);
                const QXmlStreamAttributes attributes = xml.attributes();
                for (qsizetype position = 0; position < attributes.size(); ++position) {
                    const QXmlStreamAttribute& attribute = attributes[position];
                    const QStringView name = attribute.qualifiedName();
                    const QString value = attribute.value().toString();
                    if (name == QLatin1String("text")) {
                        item->importerLoadValue(textValue(value), schema.outlineColumn());
                    } else if (name == QLatin1String("_note")) {
                        if (!value.isEmpty())
                            item->importerLoadValue(textValue(value), schema.noteColumn());
                    } else if (name == QLatin1String("_status")) {
                        // An unknown state name leaves the row without a state instead of failing
                        // the file.
                        bool ok = false;
                        const auto state = TLPopulation::stateForName(value, &ok);
                        if (ok)
                            item->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(state)),
                                                    schema.statusColumn());
                    } else {
                        // Rows mostly repeat the attributes of the row before, in the same order: the column at
                        // the same place is matched by name without making a string of it.
                        TLColumn* column = nullptr;
                        // The name test keeps the shortcut correct: when a row orders its
                        // attributes differently, the entry does not match and attributeColumns
                        // decides.
                        if (position < columnsByPosition.size() && columnsByPosition[position].first == name)
                            column = columnsByPosition[position].second;
                        if (!column) {
                            const QString key = name.toString();
                            column = attributeColumns.value(key);
                            if (!column) {
                                // Tested before a column is created, so 1000 kinds are accepted
                                // and the next new one fails. The topic, note and status
                                // attributes do not count.
                                if (attributeColumns.size() >= kMaxAttributeColumns)
                                    return fail(
                                        TLModelErrorTooLarge,
                                        QStringLiteral("more than %1 kinds of attributes").arg(kMaxAttributeColumns));
                                auto created = TLColumn::create(TLRichTextColumnType::shared(), &schema);
                                created->setTitle(key);
                                schema.addColumn(created);
                                // The lookups keep bare pointers, so they rely on the schema
                                // holding the column after the local reference ends.
                                column = created.get();
                                attributeColumns.insert(key, column);
                            }
                            if (position < columnsByPosition.size())
                                columnsByPosition[position] = {key, column};
                            else
                                columnsByPosition.append({key, column});
                        }
                        item->importerLoadValue(textValue(value), column);
                    }
                }
                (stack.empty() ? outline.rootItem() : stack.back())->importerAppendChildItem(item);
                // The row is pushed after being appended: the stack has only a bare pointer, and
                // the parent must hold the row once the local reference ends.
                stack.push_back(item.get());
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // The element loop ends in the same way on a syntax error as at the root's end tag. Testing
    // this before sawBody reports the syntax error and not a missing body.
    if (xml.hasError())
        return fail(TLModelErrorMalformedFile, xml.errorString());
    if (!sawBody)
        return fail(TLModelErrorMalformedFile, QStringLiteral("the OPML file has no body"));

    if (result) {
        result->metadata = metadata;
        auto state = std::make_shared<TLEditorState>(undoManager, center);
        if (sawExpansion) {
            int line = 0;
            for (const auto& child : outline.rootItem()->children())
                applyExpansion(*child, expansion, line, *state);
        }
        // A state just loaded counts as unmodified, whatever the expansion calls above did to it.
        state->setIsDirty(false);
        result->editorStates << state;
    }
    return true;
}

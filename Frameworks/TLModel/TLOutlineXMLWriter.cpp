/*
 * Turns an outline, or picked rows of it, into UTF-8 XML held in a byte array. Both entry points
 * at the end build a Writer over that array and call its methods in the order the elements must
 * appear, since the methods append to one shared stream and nothing is moved afterwards. Rows are
 * written recursively: a row's values go by their column's value class, and text is cut into
 * paragraphs, then runs, then literal pieces. Columns and named styles are written once and
 * referred to by identifier from rows and styles. A flag on the Writer, raised for whole documents
 * only, lets conduit settings through.
 */
#include "Frameworks/TLModel/TLOutlineXMLWriter.h"

#include <QLocale>

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLNames.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLXMLValueCoder.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Text/TextAttributes.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>
#include <QXmlStreamWriter>

using namespace TLOutlineXMLNames;

namespace {

// The shortest text that reads back as the same double ("6.6", not "6.5999999999999996").
QString number(double value) {
    // QString::number ignores the user's locale, so the decimal separator is a point everywhere.
    // Very large or small values may come out in exponent form.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// XML 1.0 cannot hold most control characters; they are written as <char code="..."/>.
bool needsCharElement(char16_t c) {
    // Line feed and carriage return count as needing an element here; writeStringAttribute exempts
    // them itself. Callers step over valid surrogate pairs first, so a surrogate that gets this
    // far stands alone and cannot be encoded.
    return (c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c);
}

// Keeps no record of what is open beyond the stream's own, so a method that starts an element must
// also end it before returning. An early return has to come before the start, or the rest of the
// output ends up nested inside.
class Writer {
public:
    // The array and the outline are held by pointer and reference and must outlive the writer.
    Writer(QByteArray* data, const TLOutline& outline)
        : m_xml(data)
        , m_outline(outline) {
        // Indentation would add white space between elements, which could be mistaken for text.
        m_xml.setAutoFormatting(false);
    }

    // The entry points use the stream directly for the document's frame, between calls to the
    // methods below.
    QXmlStreamWriter m_xml;
    const TLOutline& m_outline;
    // Only the document keeps them: they stay off the pasteboard.
    bool m_writesConduitSettings = false;

    // Strings of a program's own (conduit settings) may hold characters XML cannot; those go as UTF-8 in base64
    // under the name with "-base64" appended.
    void writeStringAttribute(const QString& name, const QString& value) {
        // The scan stops at the first character XML cannot hold, and then the whole value is
        // encoded, so just one of the two attributes is written.
        for (int i = 0; i < value.size(); ++i) {
            const char16_t c = value.at(i).unicode();
            // A valid pair is one character in two units and is passed over whole; checked singly,
            // each half would look like a lone surrogate and force base64.
            if (QChar::isHighSurrogate(c) && i + 1 < value.size() && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            // Line breaks can stay, because the stream writer escapes them in attribute values.
            if (needsCharElement(c) && c != u'\n' && c != u'\r') {
                // For example "a" followed by U+0001 is the bytes 61 01 and becomes "YQE=".
                m_xml.writeAttribute(name + Base64Suffix, QString::fromLatin1(value.toUtf8().toBase64()));
                return;
            }
        }
        m_xml.writeAttribute(name, value);
    }

    // Writes nothing for an item without domains, so most callers need no check of their own. A
    // domain with no values still gets its element, which keeps its name and external identifier.
    void writeConduitSettings(const TLItem& item) {
        if (!m_writesConduitSettings || item.countOfConduitSettingDomains() == 0)
            return;
        m_xml.writeStartElement(ConduitSettings);
        for (const QString& name : item.conduitSettingDomainNames()) {
            m_xml.writeStartElement(ConduitDomain);
            writeStringAttribute(Name, name);
            const QString external = item.externalIdentifierForConduitSettingDomainForIdentifier(name);
            // An empty external identifier is left out, so in the output it looks the same as
            // none.
            if (!external.isEmpty())
                writeStringAttribute(ExternalId, external);
            // The map is ordered by key, so the same settings give the same output each time.
            const QMap<QString, QString> values = item.valuesForConduit(name);
            for (auto it = values.begin(); it != values.end(); ++it) {
                m_xml.writeEmptyElement(ConduitSetting);
                writeStringAttribute(Key, it.key());
                writeStringAttribute(ValueElement, it.value());
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // Writes the half-open range from "from" up to "to" as literal elements, broken by an empty
    // element for a character XML cannot hold. "start" marks the first character not yet written.
    // With "ab", U+0001, "c" and the range 0 to 4, the output is a literal "ab", a character
    // element with code 1, and a literal "c".
    void writeLiteral(const QString& text, int from, int to) {
        int start = from;
        for (int i = from; i < to; ++i) {
            const char16_t c = text.at(i).unicode();
            // The look-ahead is bounded by the end of the range, not of the string, so a run never
            // writes a character that belongs to the next one.
            bool pair = QChar::isHighSurrogate(c) && i + 1 < to && QChar::isLowSurrogate(text.at(i + 1).unicode());
            if (pair) {
                ++i;
                continue;
            }
            if (!needsCharElement(c))
                continue;
            // Without this test, two such characters in a row, or one at the start, would give an
            // empty literal.
            if (i > start)
                m_xml.writeTextElement(Lit, text.mid(start, i - start));
            m_xml.writeEmptyElement(Char);
            // The code is decimal: U+001B is written as 27.
            m_xml.writeAttribute(Code, QString::number(c));
            start = i + 1;
        }
        if (to > start)
            m_xml.writeTextElement(Lit, text.mid(start, to - start));
    }

    // Writes the inside of a style; the caller supplies the element around it and any attributes,
    // which must be written before this call.
    void writeStyleContents(const VSStyle& style) {
        // A parent style is written as a reference by identifier and its values are not copied, so
        // later changes to the named style still reach this one.
        for (const auto& inherited : style.inheritedStyles())
            if (auto* named = dynamic_cast<const VSNamedStyle*>(inherited.get())) {
                m_xml.writeEmptyElement(Inherit);
                m_xml.writeAttribute(NamedStyleAttribute, named->identifier());
            }
        // Local values only: writing inherited ones too would turn them into overrides.
        for (const VSStyleAttribute* attribute : style.locallyDefinedAttributes()) {
            m_xml.writeStartElement(Attribute);
            m_xml.writeAttribute(Key, attribute->key());
            m_xml.writeCharacters(attribute->stringFromValue(style.localValueForAttribute(attribute)));
            m_xml.writeEndElement();
        }
    }

    // A null style, or one with neither local values nor parents, leaves no element at all. A
    // style that only inherits is still written.
    void writeStyle(const QString& element, const VSStyle* style) {
        if (!style || (!style->hasLocallyDefinedAttributes() && style->inheritedStyles().isEmpty()))
            return;
        m_xml.writeStartElement(element);
        writeStyleContents(*style);
        m_xml.writeEndElement();
    }

    // Newlines are not written: the boundary between two paragraph elements stands for them.
    // "a\nb" gives two paragraphs, and an empty string gives one empty paragraph. The column
    // attribute is left out for text whose place already says what it is, such as titles and
    // notes.
    void writeText(const VSStyledTextStorage& storage, const QString& column = {}) {
        m_xml.writeStartElement(Text);
        if (!column.isEmpty())
            m_xml.writeAttribute(ColumnAttribute, column);
        const QString& string = storage.string();
        const int length = storage.length();
        int paragraphStart = 0;
        // The comparison includes the length so that a trailing newline keeps its empty last
        // paragraph. For "a\n", of length 2, the paragraphs are 0 to 1 and 2 to 2; the next start
        // is 3 and the loop ends.
        while (paragraphStart <= length) {
            int paragraphEnd = string.indexOf(QLatin1Char('\n'), paragraphStart);
            if (paragraphEnd < 0)
                paragraphEnd = length;
            m_xml.writeStartElement(P);
            int index = paragraphStart;
            while (index < paragraphEnd) {
                kit::TextRange styleRange;
                const std::shared_ptr<VSStyle> style = storage.styleAtIndex(index, &styleRange);
                kit::TextRange linkRange;
                const QVariant link = storage.attribute(kit::TextAttribute::Link, index, &linkRange);
                const kit::TextAttachment attachment = storage.attachmentAtIndex(index);
                // A run has one style and one link, so it ends at whichever comes first. At index
                // 2, with the paragraph ending at 9, the style range at 4 and the link range at 6,
                // the run covers 2 to 4 and the next starts at 4.
                int end = std::min({paragraphEnd, int(styleRange.location + styleRange.length),
                                    int(linkRange.location + linkRange.length)});
                // The placeholder character alone is not enough: without an attachment behind it,
                // it is ordinary text and goes out as a literal.
                const bool isAttachment = !attachment.isNull() && string.at(index) == QChar(kit::AttachmentCharacter);
                if (isAttachment) {
                    end = index + 1;
                } else {
                    // Attachments are runs of their own.
                    const int next = string.indexOf(QChar(kit::AttachmentCharacter), index);
                    if (next >= 0 && next < end && !storage.attachmentAtIndex(next).isNull())
                        end = next;
                }
                // A run takes at least one character; an empty or stale range would otherwise
                // leave the index in place and loop forever.
                if (end <= index)
                    end = index + 1;
                m_xml.writeStartElement(Run);
                // A link that does not convert to a valid, non-empty URL loses its attribute,
                // while the run's text is kept.
                const QUrl url = link.toUrl();
                if (url.isValid() && !url.isEmpty())
                    m_xml.writeAttribute(LinkAttribute, url.toString(QUrl::FullyEncoded));
                if (style)
                    writeStyle(Style, style.get());
                // The attachment's element replaces the placeholder character, which is not
                // written itself.
                if (isAttachment)
                    writeAttachment(attachment);
                else
                    writeLiteral(string, index, end);
                m_xml.writeEndElement();
                index = end;
            }
            m_xml.writeEndElement();
            // Steps over the newline. After the last paragraph this gives length + 1, which ends
            // the loop.
            paragraphStart = paragraphEnd + 1;
        }
        m_xml.writeEndElement();
    }

    // A folder has child elements and needs a matching end; a plain file is an empty element that
    // the stream closes by itself. That is why the early return for files comes without an end
    // call.
    void writeAttachment(const kit::TextAttachment& attachment) {
        if (attachment.isFolder())
            m_xml.writeStartElement(Cell);
        else
            m_xml.writeEmptyElement(Cell);
        m_xml.writeAttribute(Name, attachment.fileName());
        // The display name is written only when it differs from the file name, so a missing one
        // means they are equal.
        if (attachment.name() != attachment.fileName())
            m_xml.writeAttribute(DisplayName, attachment.name());
        // The properties are checked first, since they go through the property list format; the
        // binary result is base64 to fit in an attribute.
        if (!attachment.properties().isEmpty() && kit::PropertyList::isValid(attachment.properties()))
            m_xml.writeAttribute(
                Properties,
                QString::fromLatin1(
                    kit::PropertyList::write(attachment.properties(), kit::PropertyList::Format::Binary).toBase64()));
        if (!attachment.isFolder()) {
            m_xml.writeAttribute(Data, QString::fromLatin1(attachment.contents().toBase64()));
            return;
        }
        // A folder holds its files by their paths inside it.
        m_xml.writeAttribute(FolderAttribute, QStringLiteral("yes"));
        const QMap<QString, QByteArray>& files = attachment.folderFiles();
        for (auto it = files.begin(); it != files.end(); ++it) {
            m_xml.writeEmptyElement(FileElement);
            m_xml.writeAttribute(PathAttribute, it.key());
            // A path ending in a slash gets no data attribute. This sets it apart from an empty
            // file, whose data attribute is present but empty.
            if (!it.key().endsWith(QLatin1Char('/')))
                m_xml.writeAttribute(Data, QString::fromLatin1(it.value().toBase64()));
        }
        m_xml.writeEndElement();
    }

    // Gives titles the same form as row text, so their line breaks and control characters are
    // handled by the same code.
    void writePlainText(const QString& text) { writeText(VSStyledTextStorage(text, nullptr)); }

    // These are the definitions that the inherit references point to. They may inherit from one
    // another, again by identifier.
    void writeNamedStyles() {
        const auto& styles = m_outline.styleContext()->namedStyleList().styles();
        if (styles.isEmpty())
            return;
        m_xml.writeStartElement(NamedStyles);
        for (const auto& style : styles) {
            m_xml.writeStartElement(NamedStyle);
            m_xml.writeAttribute(Id, style->identifier());
            m_xml.writeAttribute(Name, style->name());
            writeStyleContents(*style);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writeColumns() {
        m_xml.writeStartElement(Columns);
        for (const auto& column : m_outline.baseSchema()->columns())
            writeColumn(*column);
        m_xml.writeEndElement();
    }

    // Optional parts are left out when they hold their plain state: no computed state, no valid
    // colour, no title, no formatter, no enumeration members.
    void writeColumn(const TLColumn& column) {
        m_xml.writeStartElement(Column);
        m_xml.writeAttribute(Id, column.identifier());
        m_xml.writeAttribute(Role, roleName(column.role()));
        m_xml.writeAttribute(Type, column.type()->identifier());
        // The enum's number goes into the data, so renumbering its values would change the meaning
        // of existing files.
        m_xml.writeAttribute(Alignment, QString::number(int(column.alignment())));
        m_xml.writeAttribute(Prints, yesNo(column.prints()));
        m_xml.writeAttribute(ExportWidth, QString::number(column.plainTextExportWidth()));
        if (column.computesStateFromChildren())
            m_xml.writeAttribute(ComputesState, yesNo(true));
        // The form with alpha keeps transparency: opaque red is "#ffff0000".
        if (column.backgroundColor().isValid())
            m_xml.writeAttribute(BackgroundColor, column.backgroundColor().name(QColor::HexArgb));
        if (!column.title().isEmpty()) {
            m_xml.writeStartElement(Title);
            writePlainText(column.title());
            m_xml.writeEndElement();
        }
        // The variant yields a null pointer when it holds no formatter of this type.
        const auto formatter = column.formatter().value<TLFormatterPtr>();
        if (formatter) {
            m_xml.writeStartElement(Formatter);
            TLXMLValueCoder::write(m_xml, formatter->propertyList());
            m_xml.writeEndElement();
        }
        writeStyle(Style, column.style().get());
        if (column.enumeration() && column.enumeration()->countOfMembers() > 0) {
            m_xml.writeStartElement(Enumeration);
            // Members go out in their display order, and their position is the only record of it.
            for (const auto& member : column.enumeration()->orderedMembers()) {
                m_xml.writeEmptyElement(Member);
                m_xml.writeAttribute(Id, member->identifier());
                m_xml.writeAttribute(Name, member->name());
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // Writes one row and, by recursion, everything below it, one call deep for each level of
    // nesting. The columns are passed down so that the list is built once, not per row.
    void writeItem(const TLItem& item, const QList<TLColumn*>& valueColumns) {
        const TLSchema* schema = m_outline.baseSchema();
        m_xml.writeStartElement(Item);
        m_xml.writeAttribute(Id, item.identifier());
        // The status becomes an attribute of the row, so it has to be written before any child
        // element closes the start tag to attributes.
        const QVariant status = item.valueForColumn(schema->statusColumn());
        if (status.isValid()) {
            const auto state = status.value<TLPopulation>().populationState();
            // An unset state is omitted: a row without the attribute has either no status value or
            // the state None.
            if (state != TLPopulation::None)
                m_xml.writeAttribute(State, TLPopulation::nameForState(state));
        }
        writeStyle(Style, item.style().get());
        // The values element is opened at the first valid value, so a row with none does not get
        // an empty one.
        bool valuesOpen = false;
        for (const TLColumn* column : valueColumns) {
            // The note is written after the values, in an element of its own.
            if (column->isNoteColumn())
                continue;
            const QVariant value = item.valueForColumn(column);
            if (!value.isValid())
                continue;
            if (!valuesOpen) {
                m_xml.writeStartElement(Values);
                valuesOpen = true;
            }
            writeValue(*column, value);
        }
        if (valuesOpen)
            m_xml.writeEndElement();
        const QVariant note = item.valueForColumn(schema->noteColumn());
        if (note.isValid())
            writeValue(*schema->noteColumn(), note);
        writeConduitSettings(item);
        if (item.hasChildren()) {
            m_xml.writeStartElement(Children);
            for (const auto& child : item.children())
                writeItem(*child, valueColumns);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // The column's value class, not the variant's own type, decides the form. A value that cannot
    // be converted to that class writes nothing, and the checks for this come before the element
    // is started.
    void writeValue(const TLColumn& column, const QVariant& value) {
        switch (column.valueClass()) {
        case TLValueClass::TextStorage: {
            const auto storage = value.value<TLTextStoragePtr>();
            // Used when the variant holds no text storage; its plain string form is written
            // instead. It is a local of this scope because the reference below may be bound to it.
            VSStyledTextStorage fallback(TLColumnType::plainString(value), nullptr);
            const VSStyledTextStorage& text = storage ? *storage : fallback;
            if (column.isNoteColumn()) {
                m_xml.writeStartElement(Note);
                writeText(text);
                m_xml.writeEndElement();
            } else {
                writeText(text, column.identifier());
            }
            return;
        }
        case TLValueClass::Number:
        case TLValueClass::Duration: {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok)
                return;
            m_xml.writeStartElement(column.valueClass() == TLValueClass::Number ? NumberElement : DurationElement);
            m_xml.writeAttribute(ColumnAttribute, column.identifier());
            // The local variable hides the function of the same name, hence the qualified call.
            m_xml.writeCharacters(::number(number));
            m_xml.writeEndElement();
            return;
        }
        case TLValueClass::Date: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid())
                return;
            m_xml.writeStartElement(DateElement);
            m_xml.writeAttribute(ColumnAttribute, column.identifier());
            // Converting to UTC makes the text independent of the time zone of the machine: 12:30
            // in a zone two hours ahead is written as 10:30:00.000Z.
            m_xml.writeCharacters(date.toUTC().toString(Qt::ISODateWithMs));
            m_xml.writeEndElement();
            return;
        }
        case TLValueClass::Population: {
            if (column.isStatusColumn())
                return; // the row's "state"
            // Unlike the row's status, a checkbox column writes its state even when it is None.
            const auto state = value.value<TLPopulation>().populationState();
            m_xml.writeStartElement(CheckboxElement);
            m_xml.writeAttribute(ColumnAttribute, column.identifier());
            m_xml.writeCharacters(TLPopulation::nameForState(state));
            m_xml.writeEndElement();
            return;
        }
        case TLValueClass::EnumerationMember: {
            const auto member = value.value<TLEnumerationMemberPtr>();
            if (!member)
                return;
            m_xml.writeStartElement(EnumElement);
            m_xml.writeAttribute(ColumnAttribute, column.identifier());
            m_xml.writeAttribute(MemberAttribute, member->identifier());
            m_xml.writeCharacters(member->name());
            m_xml.writeEndElement();
            return;
        }
        }
    }

    // The element is empty, so what follows here may only be attributes; starting another element
    // would end the list.
    void writeSettings() {
        m_xml.writeEmptyElement(Settings);
        m_xml.writeAttribute(Editable, yesNo(m_outline.isEditable()));
        // Only a fixed appearance is written, so files that follow the application read as before.
        if (!m_outline.isAutothemingEnabled()) {
            m_xml.writeAttribute(Autotheming, yesNo(false));
            m_xml.writeAttribute(DarkMode, yesNo(m_outline.autothemingInDarkMode()));
        }
        if (m_outline.allowsIndependentAppearanceColors())
            m_xml.writeAttribute(IndependentColors, yesNo(true));
        // An invalid colour means none is set, and its attribute is left out.
        auto color = [&](const QString& name, const QColor& value) {
            if (value.isValid())
                m_xml.writeAttribute(name, value.name(QColor::HexArgb));
        };
        color(AlternateColor, m_outline.alternateColor());
        color(HorizontalGridColor, m_outline.horizontalGridColor());
        color(VerticalGridColor, m_outline.verticalGridColor());
        color(MarginColor, m_outline.marginColor());
        color(BackgroundColor, m_outline.backgroundColor());
    }

    void writeStyles() {
        writeStyle(BaseStyle, m_outline.baseStyle().get());
        writeStyle(ColumnTitleStyle, m_outline.columnTitleStyle().get());
        const auto& levels = m_outline.allLevelStyles();
        for (int i = 0; i < levels.size(); ++i) {
            const VSStyle* style = levels[i].get();
            // The same test as in writeStyle, repeated because the depth attribute must come
            // between the start of the element and its contents.
            if (!style || (!style->hasLocallyDefinedAttributes() && style->inheritedStyles().isEmpty()))
                continue;
            m_xml.writeStartElement(LevelStyle);
            // Depths count from 1 and skipped levels keep their number: if only the second entry
            // has a style, the one element written has depth 2.
            m_xml.writeAttribute(Depth, QString::number(i + 1));
            writeStyleContents(*style);
            m_xml.writeEndElement();
        }
    }

    void writeFilters() {
        const auto& filters = m_outline.filters();
        if (filters.isEmpty())
            return;
        m_xml.writeStartElement(Filters);
        for (const auto& filter : filters) {
            m_xml.writeStartElement(Filter);
            m_xml.writeAttribute(Id, filter->identifier());
            m_xml.writeAttribute(Name, filter->name());
            m_xml.writeAttribute(DisplayStyle, QString::number(int(filter->displayStyle())));
            m_xml.writeAttribute(SummariesVisibleOnly, yesNo(filter->summariesIncludeVisibleNodesOnly()));
            // A filter without a predicate still gets the element, with empty text.
            m_xml.writeTextElement(Predicate, filter->predicate() ? filter->predicate()->format() : QString());
            if (filter->json())
                m_xml.writeTextElement(Json, *filter->json());
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // The check comes before the element is started, so a value the coder cannot write leaves no
    // trace instead of an empty element.
    void writeOpaque(const QString& element, const QVariant& value) {
        if (!value.isValid() || !TLXMLValueCoder::canWrite(value))
            return;
        m_xml.writeStartElement(element);
        TLXMLValueCoder::write(m_xml, value);
        m_xml.writeEndElement();
    }

    void writeEditorStates(const QList<TLEditorState*>& editorStates) {
        if (editorStates.isEmpty())
            return;
        m_xml.writeStartElement(EditorStates);
        for (const TLEditorState* state : editorStates) {
            if (!state)
                continue;
            m_xml.writeStartElement(EditorState);
            QVariantMap list = state->propertyList();
            // Drops just the entries that cannot be written and keeps the rest of the state. The
            // map is a local copy, so the editor state itself is unchanged; erase returns the next
            // entry, which is why the loop header does not advance.
            for (auto it = list.begin(); it != list.end();)
                it = TLXMLValueCoder::canWrite(it.value()) ? std::next(it) : list.erase(it);
            TLXMLValueCoder::write(m_xml, list);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // The status column is left out because writeItem writes it as an attribute. The note column
    // stays in and is skipped there. The pointers belong to the schema and are valid only while
    // its columns are.
    QList<TLColumn*> valueColumns() const {
        QList<TLColumn*> columns;
        for (const auto& column : m_outline.baseSchema()->columns())
            if (!column->isStatusColumn())
                columns << column.get();
        return columns;
    }

    static QString roleName(TLColumnRole role) {
        switch (role) {
        case TLColumnRole::Outline:
            return QStringLiteral("outline");
        case TLColumnRole::Note:
            return QStringLiteral("note");
        case TLColumnRole::Status:
            return QStringLiteral("status");
        case TLColumnRole::User:
            break;
        }
        return QStringLiteral("user");
    }
};

} // namespace

// Writes the whole document. Base, title and level styles come before the named styles they may
// inherit from, so a reader meets such references before their definitions.
QByteArray TLOutlineXMLWriter::contentsData(const TLOutline& outline, const QList<TLEditorState*>& editorStates,
                                            int formatVersion, const QString& applicationVersion,
                                            const QVariantMap& metadata) {
    QByteArray data;
    Writer writer(&data, outline);
    QXmlStreamWriter& xml = writer.m_xml;
    xml.writeStartDocument();
    xml.writeStartElement(Outline);
    xml.writeAttribute(Version, QString::number(formatVersion));
    xml.writeAttribute(AppVersion, applicationVersion);
    if (!outline.outlineTitle().isEmpty()) {
        xml.writeStartElement(OutlineTitle);
        writer.writePlainText(outline.outlineTitle());
        xml.writeEndElement();
    }
    writer.writeSettings();
    writer.writeStyles();
    writer.writeNamedStyles();
    writer.writeColumns();
    writer.writeFilters();
    // The print settings are kept as a ready XML element and copied through whole, provided it has
    // the expected name.
    if (const auto& printInfo = outline.printInfoElement(); printInfo && printInfo->name() == PrintInfo)
        printInfo->appendXML(xml);
    writer.writeOpaque(PageAdornment, outline.pageAdornment());
    writer.writeEditorStates(editorStates);
    if (!metadata.isEmpty())
        writer.writeOpaque(Metadata, metadata);
    xml.writeStartElement(Root);
    // Must be set before the first row or the root's own settings are written, or they are
    // silently left out.
    writer.m_writesConduitSettings = true;
    // The root item is not written as a row, so its settings go directly inside the root element,
    // ahead of the top rows.
    writer.writeConduitSettings(*outline.rootItem());
    const QList<TLColumn*> columns = writer.valueColumns();
    for (const auto& child : outline.rootItem()->children())
        writer.writeItem(*child, columns);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

// Writes rows for the pasteboard. Conduit settings stay out because the flag keeps its initial
// false.
QByteArray TLOutlineXMLWriter::itemsData(const TLOutline& outline, const QList<TLItem*>& items) {
    QByteArray data;
    Writer writer(&data, outline);
    QXmlStreamWriter& xml = writer.m_xml;
    xml.writeStartDocument();
    xml.writeStartElement(Items);
    xml.writeAttribute(Version, QString::number(1));
    // Named styles and columns go along with the rows, and ahead of them, so that the receiving
    // outline can match the identifiers the rows use.
    writer.writeNamedStyles();
    writer.writeColumns();
    const QList<TLColumn*> columns = writer.valueColumns();
    // A row brings its descendants with it, so a row listed together with one of its ancestors
    // would be written twice if the list were used as it is.
    for (const TLItem* item : TLItem::topItemsFromArray(items))
        if (item)
            writer.writeItem(*item, columns);
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

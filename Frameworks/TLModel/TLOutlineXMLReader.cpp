/*
 * Reads an outline from XML in one forward pass, either a whole document into an outline or a bare
 * list of rows to be pasted. A Reader pulls elements from the stream and writes straight into the
 * outline, its schema and its style context; a bad value throws a Failure, which the public
 * functions catch and turn into an error. Columns must come before the rows, because row values
 * find their column through a table filled while columns are read. Links to named styles are
 * collected on the way and made later. A separate function looks at the root element alone.
 */
#include "Frameworks/TLModel/TLOutlineXMLReader.h"

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLNames.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLXMLValueCoder.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Frameworks/VeskFoundation/VFXMLPullReader.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextAttributes.h"

#include <QBuffer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QUrl>
#include <QXmlStreamReader>

using namespace TLOutlineXMLNames;

namespace {

using StylePtr = std::shared_ptr<VSStyle>;

// Thrown by Reader at any depth and caught in readContents and readItems, so the reading methods
// need no error results of their own.
struct Failure {
    kit::Error error;
};

// A style and the named styles it inherits from, in file order, kept until resolveInherits can
// look the identifiers up.
struct PendingInherit {
    StylePtr style;
    QStringList identifiers;
};

Q_LOGGING_CATEGORY(lcOutlineXML, "tandrel.model.xml")

// Bounds of an element kept as it stands (the print settings): enough for any real one, small for a crafted one.
constexpr int maxKeptChildren = 1000;
// Counted in UTF-16 units for each kept element by itself; the text of its children has its own
// count.
constexpr qsizetype maxKeptText = 64 * 1024;
// The kept element itself is depth 1, so up to eight levels are stored and the children of the
// eighth are skipped.
constexpr int maxKeptDepth = 8;

// Holds the state of one reading pass. The stream moves forward only, so a Reader serves one piece
// of data and is then dropped. Methods that read an element expect the stream to stand on its
// start tag and leave it on the matching end tag; a method that stops short of that would make its
// caller take inner elements for siblings.
class Reader {
public:
    // The outline must already have a base schema, which is dereferenced here, and must outlive
    // the Reader, which keeps references to both.
    Reader(const QByteArray& data, TLOutline& outline)
        : m_xml(data)
        , m_dataSize(data.size())
        , m_outline(outline)
        , m_schema(*outline.baseSchema()) {}

    VFXMLPullReader m_xml;
    // Size in bytes, used to estimate the number of rows before they are read.
    qsizetype m_dataSize;
    TLOutline& m_outline;
    TLSchema& m_schema;
    // Maps the identifier a file uses for a column to the column that receives its values. The two
    // may differ for built-in columns and for pasted data. The pointers do not own; the columns
    // live in the schema.
    QHash<QString, TLColumn*> m_columnsByFileId;
    // Holds identifiers of columns that found no match too, so the limit and the duplicate check
    // cover what the file declares and not just what was used.
    QSet<QString> m_seenColumnIds;
    QList<PendingInherit> m_pendingInherits;

    // Moves to the root element. Document type declarations are refused: entities could expand without bound or
    // name outside files.
    bool startRoot() {
        // The declaration stands before the root element in XML, so this loop meets it before any
        // content is read.
        while (!m_xml.atEnd()) {
            const VFXMLPullReader::TokenType token = m_xml.readNext();
            if (token == VFXMLPullReader::DTD)
                fail(TLModelErrorMalformedFile, QStringLiteral("document type declarations are not accepted"));
            if (token == VFXMLPullReader::StartElement)
                return true;
        }
        // The stream also ends on a syntax error; checkXML reports that, and false is left for
        // data that ends without a root.
        checkXML();
        return false;
    }

    // Does not return, which lets callers such as boolAttribute end without a return value. The
    // line number is the stream's present position, so after an element's text was read it can be
    // that of the end tag.
    [[noreturn]] void fail(int code, const QString& reason) {
        throw Failure{TLModelErrors::make(code, QStringLiteral("The document could not be read."),
                                          QStringLiteral("Line %1: %2").arg(m_xml.lineNumber()).arg(reason))};
    }

    void checkXML() {
        if (m_xml.hasError())
            fail(TLModelErrorMalformedFile, m_xml.errorString());
    }

    // Advances to the next start element inside the current one; false at its end.
    bool nextChild() {
        // The stream gives false both for the end of the current element and for a syntax error.
        // Without the check a damaged file would look like one that is merely shorter.
        const bool found = m_xml.readNextStartElement();
        if (!found)
            checkXML();
        return found;
    }

    void skip() {
        m_xml.skipCurrentElement();
        checkXML();
    }

    QString attribute(const QString& name) const { return m_xml.attribute(name); }
    bool hasAttribute(const QString& name) const { return m_xml.hasAttribute(name); }

    // The fallback stands for a missing attribute only. A present one must be exactly \"yes\" or
    // \"no\"; an empty value, \"true\" or \"1\" fails the reading.
    bool boolAttribute(const QString& name, bool fallback) {
        if (!hasAttribute(name))
            return fallback;
        const QString value = attribute(name);
        if (value == QLatin1String("yes"))
            return true;
        if (value == QLatin1String("no"))
            return false;
        fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is no boolean for %2").arg(value, name));
    }

    // Both bounds are inclusive. The fallback is returned unchecked, so a caller can pass one
    // outside the range to recognise a missing attribute, as readText does with -1 for a range
    // that starts at 0.
    int intAttribute(const QString& name, int fallback, int minimum, int maximum) {
        if (!hasAttribute(name))
            return fallback;
        bool ok = false;
        const int value = attribute(name).toInt(&ok);
        if (!ok || value < minimum || value > maximum)
            fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is out of range for %2").arg(attribute(name), name));
        return value;
    }

    // An invalid colour means the attribute is missing, and callers test isValid() before they set
    // anything. Text that is present but names no colour fails instead.
    QColor colorAttribute(const QString& name) {
        if (!hasAttribute(name))
            return {};
        const QColor color = QColor::fromString(attribute(name));
        if (!color.isValid())
            fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is no colour for %2").arg(attribute(name), name));
        return color;
    }

    // Takes the text up to the end tag and drops child elements. The stream has then left the
    // start tag, so callers must fetch the attributes they need first.
    QString elementText() {
        const QString text = m_xml.readElementText(VFXMLPullReader::SkipChildElements);
        checkXML();
        return text;
    }

    // --- Styles

    // Fills style from the children of the current element (attribute values and inherited named styles).
    void readStyleContents(const StylePtr& style) {
        VSAttributeValues values;
        QStringList inherits;
        while (nextChild()) {
            if (m_xml.name() == Attribute) {
                const QString key = attribute(Key);
                const QString text = elementText();
                const VSStyleAttribute* styleAttribute = VSStyleAttribute::attributeForKey(key);
                // The text was already consumed above, so continuing leaves the stream in the
                // right place for the next child.
                if (!styleAttribute)
                    continue; // an attribute of a later version or another layer
                kit::Error valueError;
                const QVariant value = styleAttribute->valueFromString(text, &valueError);
                // A known attribute with an unreadable value fails the whole reading, unlike an
                // unknown one, which is passed over.
                if (valueError || !value.isValid())
                    fail(TLModelErrorBadValue,
                         QStringLiteral("\"%1\" is no value for the style attribute %2").arg(text, key));
                values.insert(key, value);
            } else if (m_xml.name() == Inherit) {
                inherits << attribute(NamedStyleAttribute);
                skip();
            } else {
                skip();
            }
        }
        // With no values in the file the setter is not called, so a style that exists already,
        // such as the outline's base style, keeps what it has.
        if (!values.isEmpty())
            style->setLocallyDefinedAttributes(values);
        // Kept for resolveInherits, since the named styles may not have been read yet.
        if (!inherits.isEmpty())
            m_pendingInherits.append({style, inherits});
    }

    // Makes a new style from the current element. The owner may be null, as for text runs and for
    // pasted columns without a match, and an empty cascade is simply not set.
    StylePtr readStyle(VSStyleOwner* owner, const VSStyleList& cascade) {
        StylePtr style = VSStyle::create(m_outline.styleContext(), owner);
        if (!cascade.isEmpty())
            style->setCascadeStyles(cascade);
        readStyleContents(style);
        return style;
    }

    // Named styles may inherit from named styles defined later: links are made once all are read.
    void resolveInherits() {
        // Goes through each style's identifiers from last to first: a style listing \"a\" and then
        // \"b\" is given b first and a second. An identifier the outline does not know is left out
        // without an error.
        const VSNamedStyleList& list = m_outline.styleContext()->namedStyleList();
        for (const PendingInherit& pending : m_pendingInherits)
            for (auto it = pending.identifiers.crbegin(); it != pending.identifiers.crend(); ++it)
                if (auto named = list.styleWithIdentifier(*it))
                    pending.style->addInheritedStyle(named); // a cycle is refused by the style
        // Emptied so that a later call handles just the styles read since; readDocument calls this
        // before the rows and again at the end.
        m_pendingInherits.clear();
    }

    void readNamedStyles() {
        VSNamedStyleList& list = m_outline.styleContext()->namedStyleList();
        while (nextChild()) {
            if (m_xml.name() != NamedStyle) {
                skip();
                continue;
            }
            auto style = VSNamedStyle::create(m_outline.styleContext(), attribute(Name), attribute(Id));
            style->setCascadeStyles({});
            // A named style's own inheritance goes to the pending list as well, so it may refer to
            // one that is appended after it.
            readStyleContents(style);
            list.appendStyle(style);
        }
    }

    // --- Text

    struct RunInfo {
        // Counted in UTF-16 units from the start of the whole text, not of the paragraph.
        kit::TextRange range;
        StylePtr style;
        QUrl link;
        kit::TextAttachment attachment;
    };

    // The current element is a <text>: paragraphs of runs.
    TLTextStoragePtr readText() {
        // Gathers the full string first and notes the runs with their ranges, then builds the
        // storage and applies them. Paragraphs are joined by a line break: \"ab\" and \"cd\"
        // become \"ab\\ncd\", where the break is the range at 2 with length 1 and the second
        // paragraph's first run starts at 3.
        QString string;
        QList<RunInfo> runs;
        bool firstParagraph = true;
        StylePtr lastStyle;
        while (nextChild()) {
            if (m_xml.name() != P) {
                skip();
                continue;
            }
            if (!firstParagraph) {
                // The line break takes the style of the run before it (as typing gives it), never its link.
                runs.append({kit::TextRange(int(string.size()), 1), lastStyle, {}, {}});
                string.append(QLatin1Char('\n'));
            }
            // Set for an empty paragraph too, so empty ones in the middle or at the end still
            // yield their line breaks.
            firstParagraph = false;
            while (nextChild()) {
                if (m_xml.name() != Run) {
                    skip();
                    continue;
                }
                RunInfo run;
                const QString link = attribute(LinkAttribute);
                // A link that strict parsing refuses becomes an invalid URL and is dropped below,
                // while the run's text stays.
                if (!link.isEmpty())
                    run.link = QUrl(link, QUrl::StrictMode);
                const int start = int(string.size());
                while (nextChild()) {
                    const auto name = m_xml.name();
                    if (name == Lit) {
                        string.append(elementText());
                    } else if (name == Char) {
                        // One UTF-16 unit in decimal, so code 9 appends a tab. A character above
                        // 0xFFFF needs two such elements, one for each half of its surrogate pair.
                        const int code = intAttribute(Code, -1, 0, 0xFFFF);
                        if (code < 0)
                            fail(TLModelErrorBadValue, QStringLiteral("a character without its code"));
                        string.append(QChar(char16_t(code)));
                        skip();
                    } else if (name == Style) {
                        run.style = readStyle(nullptr, {});
                    } else if (name == Cell) {
                        run.attachment = readAttachment();
                        // The placeholder character gives the attachment a place in the string;
                        // without it the run would have no length and would be dropped.
                        string.append(QChar(kit::AttachmentCharacter));
                    } else {
                        skip();
                    }
                }
                run.range = kit::TextRange(start, int(string.size()) - start);
                // Remembered even when the run is empty or has no style, so a line break after an
                // unstyled run is unstyled as well.
                lastStyle = run.style;
                // Runs with nothing but plain text need no entry, as their characters are in the
                // string already.
                if (run.range.length > 0 && (run.style || run.link.isValid() || !run.attachment.isNull()))
                    runs.append(run);
            }
        }
        // The ranges noted above are valid only against the finished string, so the storage is
        // made after the last paragraph.
        auto storage = std::make_shared<TLTextStorage>(string, nullptr);
        for (const RunInfo& run : runs) {
            if (run.style)
                storage->setStyle(run.style, run.range);
            if (run.link.isValid() && !run.link.isEmpty())
                storage->addAttribute(kit::TextAttribute::Link, run.link, run.range);
            if (!run.attachment.isNull())
                storage->addAttribute(kit::TextAttribute::Attachment, QVariant::fromValue(run.attachment), run.range);
        }
        return storage;
    }

    kit::TextAttachment readAttachment() {
        // The attributes of the element are read here and below before nextChild moves the stream
        // on to its files.
        kit::TextAttachment attachment(attribute(Name), QByteArray::fromBase64(attribute(Data).toLatin1()));
        // The display name, when present, replaces the name given to the constructor.
        if (hasAttribute(DisplayName))
            attachment.setName(attribute(DisplayName));
        const QString properties = attribute(Properties);
        if (!properties.isEmpty()) {
            kit::Error plistError;
            const QVariant list = kit::PropertyList::read(QByteArray::fromBase64(properties.toLatin1()), &plistError);
            // The properties must form a dictionary at the top level; a list or a single value
            // counts as damage.
            if (plistError || list.metaType().id() != QMetaType::QVariantMap)
                fail(TLModelErrorBadValue, QStringLiteral("an attachment's properties are damaged"));
            const QVariantMap map = list.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                attachment.setProperty(it.key(), it.value());
        }
        // Read before the loop, because it decides whether file children are taken or skipped, and
        // the stream leaves the start tag with the first child.
        const bool folder = boolAttribute(FolderAttribute, false);
        QMap<QString, QByteArray> files;
        while (nextChild()) {
            if (folder && m_xml.name() == FileElement) {
                const QString path = attribute(PathAttribute);
                // Paths come from the document, so each must pass the path check. A repeated path
                // is refused because the insert would silently replace the earlier file.
                if (!kit::Rtfd::isSafeFilePath(path) || files.contains(path))
                    fail(TLModelErrorBadValue, QStringLiteral("an attachment's folder is damaged"));
                files.insert(path, QByteArray::fromBase64(attribute(Data).toLatin1()));
            }
            skip();
        }
        if (folder)
            attachment.setFolderFiles(files);
        return attachment;
    }

    // Gives the characters of a rich text and drops styles and links. Without a text element the
    // result is empty; with several, the last one counts.
    QString readPlainText() {
        QString text;
        while (nextChild()) {
            if (m_xml.name() == Text)
                text = readText()->string();
            else
                skip();
        }
        return text;
    }

    // --- Columns

    static std::optional<TLColumnRole> roleForName(const QString& name) {
        // A missing role attribute arrives as an empty string and means a user column. An unknown
        // name gives no role, which readColumn turns into a failure.
        if (name == QLatin1String("outline"))
            return TLColumnRole::Outline;
        if (name == QLatin1String("note"))
            return TLColumnRole::Note;
        if (name == QLatin1String("status"))
            return TLColumnRole::Status;
        if (name == QLatin1String("user") || name.isEmpty())
            return TLColumnRole::User;
        return std::nullopt;
    }

    // Reads a <column>. With intoSchema false (pasteboard data) no column is made: the file's column is matched to
    // one of the outline by identifier, then by title and type.
    void readColumn(bool intoSchema) {
        // Works in three steps: check the column's declaration and pick the column that stands for
        // it, read the children into local variables, then apply them. The last step is skipped
        // for pasted data. The children have to be read even when no column was found, because the
        // stream must end up past the element.
        const QString fileId = attribute(Id);
        const auto role = roleForName(attribute(Role));
        if (!role)
            fail(TLModelErrorBadValue, QStringLiteral("unknown column role \"%1\"").arg(attribute(Role)));
        const TLColumnType* type = TLColumnType::columnTypeForIdentifier(attribute(Type));
        if (!type)
            fail(TLModelErrorBadValue, QStringLiteral("unknown column type \"%1\"").arg(attribute(Type)));
        // Tested before the insert, so exactly maxColumns columns are accepted and the next one
        // fails.
        if (m_seenColumnIds.size() >= TLOutlineXMLReader::maxColumns)
            fail(TLModelErrorTooLarge, QStringLiteral("more than %1 columns").arg(TLOutlineXMLReader::maxColumns));
        if (m_seenColumnIds.contains(fileId))
            fail(TLModelErrorBadValue, QStringLiteral("two columns with the identifier \"%1\"").arg(fileId));
        m_seenColumnIds.insert(fileId);

        TLColumn* column = nullptr;
        TLColumn::Ptr created;
        switch (*role) {
        case TLColumnRole::Outline:
            // A built-in column is chosen by its role, whatever identifier the file gives it; the
            // table below then links that identifier to the schema's own column.
            column = m_schema.outlineColumn();
            break;
        case TLColumnRole::Note:
            column = m_schema.noteColumn();
            break;
        case TLColumnRole::Status:
            column = m_schema.statusColumn();
            break;
        case TLColumnRole::User:
            if (intoSchema) {
                // Held by this pointer alone until addColumn, so a failure while reading the
                // children leaves no half-made column in the schema.
                created = TLColumn::create(type, &m_schema, fileId);
                column = created.get();
            } else {
                column = m_schema.columnForIdentifier(fileId);
            }
            break;
        }
        // A created column has the declared type by construction, so for a document this concerns
        // the built-in ones and is an error. For pasted data a mismatch just drops the match, and
        // the search by title and type gets its chance.
        if (column && column->type() != type) {
            if (!created && *role != TLColumnRole::User && intoSchema)
                fail(TLModelErrorBadValue, QStringLiteral("the built-in column \"%1\" has the wrong type").arg(fileId));
            if (!intoSchema)
                column = nullptr;
        }

        // The range check keeps the later cast to TLColumnAlignment between 0 and 4.
        const int alignment = intAttribute(Alignment, int(TLColumnAlignment::Natural), 0, 4);
        const bool prints = boolAttribute(Prints, true);
        const int exportWidth = intAttribute(ExportWidth, TLColumn::defaultTextExportWidth(), 0, 100000);
        // When the attribute is missing, the status column computes its state from the children
        // and other columns do not.
        const bool computes = boolAttribute(ComputesState, *role == TLColumnRole::Status);
        const QColor background = colorAttribute(BackgroundColor);
        QString title;
        TLFormatterPtr formatter;
        StylePtr style;
        QList<std::pair<QString, QString>> members;
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == Title) {
                title = readPlainText();
            } else if (name == Formatter) {
                while (nextChild()) {
                    if (m_xml.name() != ValueElement) {
                        skip();
                        continue;
                    }
                    kit::Error valueError;
                    const QVariant list = TLXMLValueCoder::read(m_xml, nullptr, &valueError);
                    if (valueError)
                        throw Failure{valueError};
                    // The formatter is built from the decoded dictionary right away, so a damaged
                    // format stops the reading before the column is changed.
                    kit::Error formatterError;
                    formatter = TLFormatter::fromPropertyList(list.toMap(), &formatterError);
                    if (!formatter)
                        fail(TLModelErrorBadValue, QStringLiteral("a column's format is damaged: %1")
                                                       .arg(formatterError.localizedDescription()));
                }
            } else if (name == Style) {
                // The style cascades from the outline's base style. The column may be null here
                // for pasted data, where the style is read but not used.
                style = readStyle(column, {m_outline.baseStyle()});
            } else if (name == Enumeration) {
                // Members are gathered first and inserted at the end, once it is settled that the
                // column will be changed at all.
                while (nextChild()) {
                    if (m_xml.name() == Member)
                        members.append({attribute(Id), attribute(Name)});
                    skip();
                }
            } else {
                skip();
            }
        }
        // Has to wait until the children are read, since the title is one of them. A pasted column
        // \"c7\" titled \"Cost\" goes to the first column with that title and the same type, even
        // if its identifier here is another one.
        if (!intoSchema && !column) {
            for (TLColumn* candidate : m_schema.cellColumns())
                if (candidate->type() == type && candidate->title() == title && !candidate->isOutlineColumn()) {
                    column = candidate;
                    break;
                }
        }
        // A column without a match gets no entry, and valueColumn then answers null for its
        // values, which drops them.
        if (column)
            m_columnsByFileId.insert(fileId, column);
        // Pasted data stops here: it may use the outline's columns but does not change their
        // titles, formats or members.
        if (!intoSchema || !column)
            return;

        // From here on built-in columns are changed as well as new ones. Attributes the file omits
        // come in as the fallbacks read above, whereas background, formatter and style are set
        // only when present.
        column->setTitle(title);
        column->setAlignment(TLColumnAlignment(alignment));
        column->setPrints(prints);
        column->setPlainTextExportWidth(exportWidth);
        column->setComputesStateFromChildren(computes);
        if (background.isValid())
            column->setBackgroundColor(background);
        if (formatter)
            column->setFormatter(QVariant::fromValue(formatter));
        if (style)
            column->setStyle(style);
        // Must happen before the local pointer goes away, because m_columnsByFileId keeps just a
        // raw pointer to the column.
        if (created)
            m_schema.addColumn(created);
        // Null for a column type without a list of members, in which case members in the file are
        // ignored.
        if (TLEnumeration* enumeration = column->enumeration()) {
            for (const auto& [identifier, name] : members) {
                if (enumeration->memberForIdentifier(identifier))
                    fail(TLModelErrorBadValue,
                         QStringLiteral("two list members with the identifier \"%1\"").arg(identifier));
                // Inserting at the current count appends, which keeps the order of the file.
                enumeration->insertMember(TLEnumerationMember::create(identifier, name), enumeration->countOfMembers());
            }
        }
    }

    void readColumns(bool intoSchema) {
        while (nextChild()) {
            if (m_xml.name() == Column)
                readColumn(intoSchema);
            else
                skip();
        }
    }

    // --- Rows

    TLColumn* valueColumn(TLValueClass valueClass) {
        // Looks at the current start tag, so callers must ask for the column before they read the
        // element's text. Null is no error: the caller still reads the value and then discards it.
        const QString fileId = attribute(ColumnAttribute);
        auto it = m_columnsByFileId.constFind(fileId);
        if (it == m_columnsByFileId.cend())
            return nullptr; // a column that is not there (pasteboard data), or unknown
        // The class of the value follows from the element's name, so a date element that points to
        // a number column fails here and is not converted.
        if ((*it)->valueClass() != valueClass)
            fail(TLModelErrorBadValue, QStringLiteral("a value of the wrong type for the column \"%1\"").arg(fileId));
        return *it;
    }

    double numberText(const QString& what) {
        const QString text = elementText();
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !qIsFinite(value))
            fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is no %2").arg(text, what));
        return value;
    }

    QString stringAttribute(const QString& name) {
        // The encoded form wins when it is present. Base64 can carry characters that XML 1.0 does
        // not allow in an attribute, such as most control characters.
        const QString encoded = name + Base64Suffix;
        if (!hasAttribute(encoded))
            return attribute(name);
        // Decoding stops at the first invalid character, so a damaged setting fails the reading
        // and is not stored in part. The decoded bytes are taken as UTF-8.
        const auto decoded = QByteArray::fromBase64Encoding(attribute(encoded).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is no base64 text").arg(encoded));
        return QString::fromUtf8(*decoded);
    }

    // A row's conduit settings: domains by name, each with its string settings and external identifier.
    void readConduitSettings(TLItem& item) {
        while (nextChild()) {
            if (m_xml.name() != ConduitDomain) {
                skip();
                continue;
            }
            // Name and external identifier sit on the start tag and must be read before the loop
            // over the settings.
            const QString name = stringAttribute(Name);
            const QString external = stringAttribute(ExternalId);
            QMap<QString, QString> values;
            while (nextChild()) {
                // A key that appears twice keeps its last value, since the insert replaces the
                // earlier one.
                if (m_xml.name() == ConduitSetting)
                    values.insert(stringAttribute(Key), stringAttribute(ValueElement));
                skip();
            }
            // A domain without a name is read to its end but not handed to the row.
            if (!name.isEmpty())
                item.importerSetConduitSettingDomain(name, external, values);
        }
    }

    void readNote(TLItem& item) {
        while (nextChild()) {
            if (m_xml.name() == Text)
                item.importerLoadValue(QVariant::fromValue(readText()), m_schema.noteColumn());
            else
                skip();
        }
    }

    // Reads a row's cell values, one element each, with the element's name giving the kind of
    // value. The column is looked up first and the content second, in that order because the
    // content moves the stream off the start tag. Content is checked even when its column is
    // missing, so a malformed number fails although nobody would receive it.
    void readValues(TLItem& item) {
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == Text) {
                TLColumn* column = valueColumn(TLValueClass::TextStorage);
                TLTextStoragePtr text = readText();
                // The note column is filled through note elements, so a text value that points to
                // it is ignored.
                if (column && !column->isNoteColumn())
                    item.importerLoadValue(QVariant::fromValue(text), column);
            } else if (name == Note) {
                readNote(item);
            } else if (name == NumberElement || name == DurationElement) {
                const bool isNumber = name == NumberElement;
                TLColumn* column = valueColumn(isNumber ? TLValueClass::Number : TLValueClass::Duration);
                const double value = numberText(isNumber ? QStringLiteral("number") : QStringLiteral("duration"));
                if (column)
                    item.importerLoadValue(value, column);
            } else if (name == DateElement) {
                TLColumn* column = valueColumn(TLValueClass::Date);
                const QString text = elementText();
                // Takes ISO 8601 with optional milliseconds, for example 2001-02-03T04:05:06.789Z.
                const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
                if (!date.isValid())
                    fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is no date").arg(text));
                if (column)
                    item.importerLoadValue(date, column);
            } else if (name == CheckboxElement) {
                TLColumn* column = valueColumn(TLValueClass::Population);
                const QString text = elementText();
                bool ok = false;
                const auto state = TLPopulation::stateForName(text.trimmed(), &ok);
                if (!ok)
                    fail(TLModelErrorBadValue, QStringLiteral("\"%1\" is no check box state").arg(text));
                if (column)
                    item.importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(state)), column);
            } else if (name == EnumElement) {
                // The member's identifier is read before the text, which serves as a second way to
                // find the member.
                TLColumn* column = valueColumn(TLValueClass::EnumerationMember);
                const QString identifier = attribute(MemberAttribute);
                const QString text = elementText();
                // The text is already consumed, so leaving the branch here keeps the stream in
                // step.
                if (!column || !column->enumeration())
                    continue;
                TLEnumerationMemberPtr member = column->enumeration()->memberForIdentifier(identifier);
                // Falls back to the member whose name the text gives. If that fails too, the cell
                // stays without a value and the reading goes on.
                if (!member)
                    member = column->enumeration()->memberForString(text);
                if (member)
                    item.importerLoadValue(QVariant::fromValue(member), column);
            } else {
                skip();
            }
        }
    }

    // Reads <item> elements up to the end of the current element, without recursion (a hostile file may nest
    // deeply). Top rows go to topItems, or under parent when given.
    void readItems(TLItem* parent, QList<TLItem::Ptr>* topItems, bool startOnCurrent = false) {
        // The stack holds the open item and children elements, which alternate. Other elements are
        // consumed whole by their branch and do not get onto it, so an end tag seen here closes
        // the top of the stack or, with the stack empty, the container. For an item holding one
        // child item the stack grows item, children, item and shrinks back the same way.
        struct Level {
            // Does not own the row; its parent or topItems does, which is why a row is attached
            // before it is pushed.
            TLItem* item;
            bool isChildren; // a <children> element
        };
        std::vector<Level> stack;
        // Nesting of the open rows: 1 for a top row, 2 for its child. It serves both as the limit
        // and as the level whose style a row takes.
        int itemDepth = 0;
        // True when the caller has already read the first item's start tag; reading on at once
        // would lose that row.
        bool first = startOnCurrent;
        while (true) {
            const VFXMLPullReader::TokenType token = first ? m_xml.tokenType() : m_xml.readNext();
            first = false;
            checkXML();
            if (token == VFXMLPullReader::EndDocument)
                fail(TLModelErrorMalformedFile, QStringLiteral("the document ends early"));
            if (token == VFXMLPullReader::EndElement) {
                if (stack.empty())
                    return;
                // A children element adds no level of its own, so closing one leaves the depth
                // alone.
                if (!stack.back().isChildren)
                    --itemDepth;
                stack.pop_back();
                continue;
            }
            if (token != VFXMLPullReader::StartElement)
                continue;
            const auto name = m_xml.name();
            TLItem* current = nullptr;
            // Finds the innermost open row. Since rows and children elements alternate, it is the
            // top of the stack or the entry below it.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it)
                if (!it->isChildren) {
                    current = it->item;
                    break;
                }
            // With an empty stack the stream is directly inside the container, which may hold rows
            // just like a children element.
            const bool inChildren = stack.empty() || stack.back().isChildren;
            if (name == Item && inChildren) {
                // Counted up before the test, so rows at exactly maxItemDepth are still accepted.
                if (++itemDepth > TLOutlineXMLReader::maxItemDepth)
                    fail(TLModelErrorTooLarge, QStringLiteral("rows are nested too deeply"));
                // An identifier the outline already has (pasted rows, a damaged file) gets a fresh one: from the
                // outline as the row joins it, or here for rows held apart until they are pasted.
                TLItem* destination = current ? current : parent;
                const bool joinsOutline = destination && destination->isInOutline();
                const QString identifier = attribute(Id);
                TLItem::Ptr item = TLItem::create(
                    &m_schema, !joinsOutline && m_outline.itemForIdentifier(identifier) ? QString() : identifier);
                // Without the attribute no status value is loaded.
                if (hasAttribute(State)) {
                    bool ok = false;
                    const auto state = TLPopulation::stateForName(attribute(State), &ok);
                    if (!ok)
                        fail(TLModelErrorBadValue,
                             QStringLiteral("\"%1\" is no check box state").arg(attribute(State)));
                    item->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(state)),
                                            m_schema.statusColumn());
                }
                // The row is attached as soon as its start tag is read, so its style, values and
                // notes are loaded into a row that already has its place.
                if (current)
                    current->importerAppendChildItem(item);
                else if (parent)
                    parent->importerAppendChildItem(item);
                else if (topItems)
                    topItems->append(item);
                stack.push_back({item.get(), false});
            } else if (name == Children && !inChildren) {
                stack.push_back({current, true});
            } else if (name == Style && !inChildren && current) {
                // The depth is that of the open row, even when its style follows its children,
                // because closing each child has counted the depth down again.
                StylePtr style = readStyle(current, {m_outline.levelStyleForDepth(itemDepth)});
                current->setStyle(style);
            } else if (name == Values && !inChildren && current) {
                readValues(*current);
            } else if (name == Note && !inChildren && current) {
                // A note may stand directly in the row as well as among its values; both end in
                // readNote.
                readNote(*current);
            } else if (name == ConduitSettings && (current ? !inChildren : stack.empty() && parent)) {
                // Settings belong to the open row. Directly in the container they belong to the
                // parent, and without a parent, as for pasted rows, they are skipped.
                readConduitSettings(current ? *current : *parent);
            } else {
                // Unknown or misplaced elements are consumed with their content; otherwise their
                // end tag would pop a level that is still open.
                skip();
            }
        }
    }

    // --- The document

    void readSettings() {
        // The settings are attributes of the one element, so they are read before the closing
        // skip. A missing one sets its fallback.
        m_outline.setIsEditable(boolAttribute(Editable, true));
        m_outline.setAutothemingEnabled(boolAttribute(Autotheming, true), boolAttribute(DarkMode, false));
        m_outline.setAllowsIndependentAppearanceColors(boolAttribute(IndependentColors, false));
        const std::pair<QString, void (TLOutline::*)(const QColor&)> colors[] = {
            {AlternateColor, &TLOutline::setAlternateColor},
            {HorizontalGridColor, &TLOutline::setHorizontalGridColor},
            {VerticalGridColor, &TLOutline::setVerticalGridColor},
            {MarginColor, &TLOutline::setMarginColor},
            {BackgroundColor, &TLOutline::setBackgroundColor},
        };
        // A colour the file does not give leaves the outline's own in place; a colour that cannot
        // be read fails.
        for (const auto& [name, setter] : colors) {
            const QColor color = colorAttribute(name);
            if (color.isValid())
                (m_outline.*setter)(color);
        }
        skip();
    }

    void readFilters() {
        while (nextChild()) {
            if (m_xml.name() != Filter) {
                skip();
                continue;
            }
            const QString identifier = attribute(Id);
            const QString name = attribute(Name);
            // The range check admits 0 and 1 only, which keeps the cast to FilterDisplayStyle
            // below in bounds.
            const int displayStyle = intAttribute(DisplayStyle, 0, 0, 1);
            const bool visibleOnly = boolAttribute(SummariesVisibleOnly, false);
            TLPredicate::Ptr predicate;
            // Optional, so that a filter without the element can be told from one whose element is
            // empty.
            std::optional<QString> json;
            while (nextChild()) {
                if (m_xml.name() == Predicate) {
                    const QString text = elementText();
                    kit::Error parseError;
                    // The condition is parsed while the stream is still at it, so the error names
                    // the line near the fault.
                    predicate = TLPredicate::parse(text, &parseError);
                    if (!predicate)
                        fail(TLModelErrorBadValue, QStringLiteral("a filter's condition does not read: %1")
                                                       .arg(parseError.localizedDescription()));
                } else if (m_xml.name() == Json) {
                    json = elementText();
                } else {
                    skip();
                }
            }
            // Checked after the children, because the condition is one of them and may come in any
            // order.
            if (!predicate)
                fail(TLModelErrorBadValue, QStringLiteral("a filter without its condition"));
            auto filter = std::make_shared<TLOutlineFilter>(identifier, name, predicate,
                                                            FilterDisplayStyle(displayStyle), visibleOnly);
            filter->setJson(json);
            m_outline.addFilter(filter);
        }
    }

    // The current element as a tree. Children past the bound, text past its bound and elements nested too deep are
    // left out and logged; the rest of the document reads on.
    std::shared_ptr<VFXMLElement> readKeptElement(int depth = 1) {
        auto element = std::make_shared<VFXMLElement>(m_xml.name().toString());
        // The attributes have to be copied before the first readNext, which leaves the start tag.
        for (qsizetype i = 0; i < m_xml.attributeCount(); ++i)
            element->setAttribute(m_xml.attributeName(i), m_xml.attributeValue(i));
        int children = 0;
        qsizetype text = 0;
        bool loggedChildren = false;
        bool loggedText = false;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == VFXMLPullReader::EndElement)
                break;
            if (token == VFXMLPullReader::Characters) {
                const QString characters = m_xml.text();
                // A piece that does not fit is dropped whole, but a later, shorter one may still
                // fit. With 65,000 characters kept, a piece of 600 would pass 65,536 and is
                // skipped, while one of 500 is then added.
                if (text + characters.size() > maxKeptText) {
                    if (!loggedText)
                        qCWarning(lcOutlineXML).noquote()
                            << QStringLiteral("Line %1: skipping text of \"%2\" beyond %3 characters")
                                   .arg(m_xml.lineNumber())
                                   .arg(element->name())
                                   .arg(maxKeptText);
                    // One warning for each element is enough, however many pieces are left out.
                    loggedText = true;
                    continue;
                }
                text += characters.size();
                element->appendString(characters);
            } else if (token == VFXMLPullReader::StartElement) {
                if (children >= maxKeptChildren || depth >= maxKeptDepth) {
                    if (!loggedChildren)
                        qCWarning(lcOutlineXML).noquote()
                            << QStringLiteral("Line %1: skipping children of \"%2\" beyond %3 or nested deeper than %4")
                                   .arg(m_xml.lineNumber())
                                   .arg(element->name())
                                   .arg(maxKeptChildren)
                                   .arg(maxKeptDepth);
                    loggedChildren = true;
                    // Moves past the refused child; otherwise its end tag would be taken for the
                    // end of this element.
                    skip();
                    continue;
                }
                ++children;
                // The recursion cannot go deeper than maxKeptDepth calls because of the test
                // above.
                element->appendChild(readKeptElement(depth + 1));
            }
        }
        // The loop also ends when the stream breaks off, so an error is looked for before the
        // element is returned.
        checkXML();
        return element;
    }

    // Decodes the value element inside the current one. Without one the result is an invalid
    // QVariant, which callers that need a dictionary refuse through their type check; with
    // several, the last one counts.
    QVariant readOpaque() {
        QVariant value;
        while (nextChild()) {
            if (m_xml.name() != ValueElement) {
                skip();
                continue;
            }
            kit::Error valueError;
            value = TLXMLValueCoder::read(m_xml, nullptr, &valueError);
            if (valueError)
                throw Failure{valueError};
        }
        return value;
    }

    // Editor states go to the caller's contents and not to the outline. Without contents they are
    // still decoded and checked, so a damaged state fails either way.
    void readEditorStates(TLOutlineXMLReader::Contents* contents, kit::UndoManager* undoManager,
                          kit::NotificationCenter* center) {
        while (nextChild()) {
            if (m_xml.name() != EditorState) {
                skip();
                continue;
            }
            const QVariant list = readOpaque();
            if (list.metaType().id() != QMetaType::QVariantMap)
                fail(TLModelErrorBadValue, QStringLiteral("an editor state is damaged"));
            if (!contents)
                continue;
            auto state = std::make_shared<TLEditorState>(undoManager, center);
            state->setPropertyList(list.toMap()); // unknown keys and wrong types are left out
            // Comes after the properties are loaded, so that a state just read does not count as
            // changed.
            state->setIsDirty(false);
            contents->editorStates << state;
        }
    }

    void readDocument(TLOutlineXMLReader::Contents* contents, kit::UndoManager* undoManager,
                      kit::NotificationCenter* center) {
        // Works through the root's children in file order and hands each to its reader. The order
        // matters in one place: columns have to come before the rows, because values of a user
        // column that is not yet in the table are dropped. Elements with unknown names are
        // skipped.
        if (!startRoot())
            fail(TLModelErrorMalformedFile, QStringLiteral("the document is empty"));
        if (m_xml.name() != Outline)
            fail(TLModelErrorMalformedFile, QStringLiteral("\"%1\" is not an outline").arg(m_xml.name()));
        // A missing version counts as 0. The number is passed to the caller and does not change
        // how the document is read.
        const int version = intAttribute(Version, 0, 0, 1 << 30);
        if (contents) {
            contents->formatVersion = version;
            contents->applicationVersion = attribute(AppVersion);
        }
        bool sawRoot = false;
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == OutlineTitle) {
                m_outline.setOutlineTitle(readPlainText());
            } else if (name == Settings) {
                readSettings();
            } else if (name == BaseStyle) {
                readStyleContents(m_outline.baseStyle());
            } else if (name == ColumnTitleStyle) {
                readStyleContents(m_outline.columnTitleStyle());
            } else if (name == LevelStyle) {
                // Levels count from 1, as in readItems, where 1 is a top row.
                const int depth = intAttribute(Depth, 0, 1, TLOutlineXMLReader::maxItemDepth);
                readStyleContents(m_outline.levelStyleForDepth(depth));
            } else if (name == NamedStyles) {
                readNamedStyles();
            } else if (name == Columns) {
                readColumns(true);
            } else if (name == Filters) {
                readFilters();
            } else if (name == PrintInfo) {
                m_outline.setPrintInfoElement(readKeptElement());
            } else if (name == PageAdornment) {
                m_outline.setPageAdornment(readOpaque());
            } else if (name == Metadata) {
                const QVariant metadata = readOpaque();
                if (metadata.metaType().id() != QMetaType::QVariantMap)
                    fail(TLModelErrorBadValue, QStringLiteral("the document's information is damaged"));
                if (contents)
                    contents->metadata = metadata.toMap();
            } else if (name == EditorStates) {
                readEditorStates(contents, undoManager, center);
            } else if (name == Root) {
                // Links among the styles read so far are made before any row exists, and the
                // built-in columns are entered after the file's own so that the file's entries
                // stand.
                resolveInherits();
                registerBuiltInColumns();
                // Rows take a few hundred bytes each: the identifiers' table is made about big enough at once.
                m_outline.identifierRegistry().reserve(m_dataSize / 256);
                readItems(m_outline.rootItem(), nullptr);
                sawRoot = true;
            } else {
                skip();
            }
        }
        // An outline without rows must still have the element; a missing one is treated as damage,
        // not as an empty document.
        if (!sawRoot)
            fail(TLModelErrorMalformedFile, QStringLiteral("the outline has no rows element"));
        // Covers the styles of rows and text runs, which were read after the first call.
        resolveInherits();
    }

    // Older files may leave out the built-in columns.
    void registerBuiltInColumns() {
        // Enters each built-in column under its own identifier unless the file already uses that
        // identifier. Without this, values for a built-in column that the file does not declare
        // would be dropped.
        for (TLColumn* column : {m_schema.outlineColumn(), m_schema.noteColumn(), m_schema.statusColumn()})
            if (!m_columnsByFileId.contains(column->identifier()))
                m_columnsByFileId.insert(column->identifier(), column);
    }
};

// Loading registers no undo anywhere: the style context's undo is off while it runs.
class StyleUndoOff {
public:
    explicit StyleUndoOff(TLOutline& outline)
        : m_context(outline.styleContext())
        , m_was(m_context->isUndoEnabled()) {
        m_context->setUndoEnabled(false);
    }
    // Restores the earlier setting, so undo that was off before the reading stays off after it, on
    // success and on failure alike.
    ~StyleUndoOff() { m_context->setUndoEnabled(m_was); }

private:
    // Declared before m_was on purpose: members are initialised in this order and m_was is read
    // from the context. The shared pointer keeps the context alive until the destructor has run.
    std::shared_ptr<VSStyleContext> m_context;
    bool m_was;
};

} // namespace

bool TLOutlineXMLReader::readContents(const QByteArray& data, TLOutline& outline, Contents* contents,
                                      kit::UndoManager* undoManager, kit::NotificationCenter* center,
                                      kit::Error* error) {
    // Made before the Reader, so it is destroyed after it and undo stays off for as long as the
    // Reader exists.
    StyleUndoOff undoOff(outline);
    Reader reader(data, outline);
    try {
        // Writes into the outline while it reads. When false is returned, the outline keeps
        // whatever was set before the failure, so callers should not go on with it as a complete
        // document. The contents pointer may be null.
        reader.readDocument(contents, undoManager, center);
    } catch (const Failure& failure) {
        kit::Error::assign(error, failure.error);
        return false;
    }
    return true;
}

// The same error code and title that a too deeply nested row gets in the reader, but with the
// limit in place of a line number.
kit::Error TLOutlineXMLReader::nestedTooDeeplyError() {
    return TLModelErrors::make(TLModelErrorTooLarge, QStringLiteral("The document could not be read."),
                               QStringLiteral("Rows are nested more than %1 levels deep.").arg(maxItemDepth));
}

bool TLOutlineXMLReader::peekRoot(const QByteArray& data, QString* rootName, int* version, QString* problem) {
    QBuffer buffer; // the root is read without decoding the whole file
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    // Stops at the first start tag. Any root name is accepted, so the caller has to judge whether
    // it is an outline.
    if (!xml.readNextStartElement()) {
        // Data of nothing but white space is reported as empty and not as a syntax error. The name
        // and version outputs are left untouched on this path.
        if (problem) {
            *problem = data.trimmed().isEmpty() ? QStringLiteral("The file is empty.")
                                                : QStringLiteral("%1 (line %2, column %3)")
                                                      .arg(xml.errorString())
                                                      .arg(xml.lineNumber())
                                                      .arg(xml.columnNumber());
        }
        return false;
    }
    if (rootName)
        *rootName = xml.name().toString();
    // A missing or unreadable version gives 0 here, whereas readDocument fails on an unreadable
    // one.
    if (version)
        *version = xml.attributes().value(Version).toInt();
    return true;
}

// Reads rows that are held apart from the outline until the caller inserts them, though their
// schema and style context are the outline's. An empty list can mean a failure or data without
// rows; the error tells them apart.
QList<TLItem::Ptr> TLOutlineXMLReader::readItems(const QByteArray& data, TLOutline& outline, kit::Error* error) {
    StyleUndoOff undoOff(outline);
    Reader reader(data, outline);
    QList<TLItem::Ptr> items;
    try {
        if (!reader.startRoot())
            reader.fail(TLModelErrorMalformedFile, QStringLiteral("the data is empty"));
        if (reader.m_xml.name() != Items)
            reader.fail(TLModelErrorMalformedFile, QStringLiteral("\"%1\" holds no rows").arg(reader.m_xml.name()));
        // Done before the columns here, so that data without a columns element can still fill the
        // built-in ones. A declared column with the same identifier replaces its entry.
        reader.registerBuiltInColumns();
        // Named styles of the data are used only when the outline has them (matched by identifier).
        bool columnsRead = false;
        while (true) {
            const VFXMLPullReader::TokenType token = reader.m_xml.readNext();
            reader.checkXML();
            if (token == VFXMLPullReader::EndElement || token == VFXMLPullReader::EndDocument)
                break;
            if (token != VFXMLPullReader::StartElement)
                continue;
            // A second columns element is skipped. One that follows the first row is not used
            // either, since readItems then takes the rest of the container.
            if (reader.m_xml.name() == Columns && !columnsRead) {
                reader.readColumns(false);
                columnsRead = true;
            } else if (reader.m_xml.name() == Item) {
                // Reads this row and its following siblings up to the end of <items>.
                reader.readItems(nullptr, &items, true);
                // The stream now stands on the container's end tag, so there is nothing left for
                // this loop to read.
                break;
            } else {
                reader.skip();
            }
        }
        // The rows' styles are linked to the outline's own named styles once they have all been
        // read.
        reader.resolveInherits();
    } catch (const Failure& failure) {
        kit::Error::assign(error, failure.error);
        // Rows read before the failure are released with the local list, so the caller gets all
        // rows or none.
        return {};
    }
    return items;
}

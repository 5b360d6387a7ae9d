/*
 * Reads a MORE document into a new outline. A header locates a table of row records and a table of
 * comment records, and both refer to text blocks by offset. performImport prepares the editor
 * state and the outline, then _loadMOREDocument decodes the comments, checks the row records in
 * one pass and builds the items in a second. Row and comment text both go through textOfBlock to
 * the escape scan, which also turns embedded pictures into attachments. A malformed text block
 * ends the import with false, whereas a picture that cannot be drawn is kept as its raw data.
 */
#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Importer.h"

#include "FileTypes/MORE/MOREFileLayout.h"
#include "FileTypes/MORE/PICTDecoder.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemCopyPlaceholder.h"
#include "Frameworks/TLModel/TLItemLocation.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Text/TextEncoding.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QDebug>
#include <QHash>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <array>
#include <unordered_set>

namespace {

// Starts every control sequence in a text block; the byte after it is the code that selects the
// action.
constexpr uint8_t Escape = 0x1B;
// More rows than any real outline holds; what a file asks for beyond it is refused.
constexpr uint64_t maximumRowCount = 5'000'000;

// Mac Roman maps each byte to one character; the table is made once.
const std::array<char16_t, 256>& macRomanTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> result{};
        const kit::TextEncoding macRoman = kit::TextEncoding::fromIdentifier(kit::EncodingId::MacRoman);
        for (int byte = 0; byte < 256; ++byte) {
            const QString decoded = macRoman.decode(QByteArray(1, char(byte)));
            // Each byte must give exactly one UTF-16 unit, because macRomanString sizes its result
            // by the byte count. If the decoder gives none or several, ASCII stands for itself and
            // a higher byte becomes U+FFFD.
            result[byte] = decoded.size() == 1 ? decoded.at(0).unicode() : char16_t(byte < 0x80 ? byte : 0xFFFD);
        }
        return result;
    }();
    return table;
}

QString macRomanString(const uint8_t* bytes, uint64_t length) {
    const std::array<char16_t, 256>& table = macRomanTable();
    // The characters start out uninitialised, so the loop has to write every one of them.
    QString string(qsizetype(length), Qt::Uninitialized);
    QChar* out = string.data();
    for (uint64_t i = 0; i < length; ++i)
        out[i] = QChar(table[bytes[i]]);
    return string;
}

// The state of one text block's scan: the font name never changes; sizes and colours nest.
struct EscapeState {
    QString fontName;
    // The first entry is the base size and is never removed, so last() always has something to
    // return. The colours follow the same rule.
    QList<double> sizes;
    QList<QColor> colors;
    // What the next run of text will be given; escapes change it and leave the text already
    // appended alone.
    kit::TextAttributes attributes;

    // Changes the attributes but not the stack, so the caller pushes or pops the size itself.
    // Without a font name the stack still moves while the attributes stay as they are.
    void setFontSize(double size) {
        // Qt draws any family name (substituting when needed), so a named font exists whenever there is a name.
        if (fontName.isEmpty())
            return;
        attributes.insert(kit::TextAttribute::FontFamily, fontName);
        attributes.insert(kit::TextAttribute::FontSize, size);
    }
};

// The caller must have checked that header.size is at least dataOffset and that the whole escape
// lies inside the text. Otherwise the unsigned subtraction would wrap to a huge length.
kit::TextAttachment pictureAttachment(const MOREDataReader& text, uint64_t escape, const MOREImageHeader& header) {
    // The data ends where the escape does: the scan resumes there, so nothing past it belongs to the picture.
    const uint64_t dataLength = header.size - MOREImageHeader::dataOffset;
    // This constructor copies the bytes, so the picture does not depend on the text buffer staying
    // alive.
    const QByteArray pictData(reinterpret_cast<const char*>(text.data() + escape + MOREImageHeader::dataOffset),
                              qsizetype(dataLength));
    const QString format = com_veskgroup_Tandrel_FileType_MORE_Importer::attachmentFormatPreference()->stringValue();
    std::optional<com_veskgroup_Tandrel_FileType_MORE_Importer::PictureFile> file =
        com_veskgroup_Tandrel_FileType_MORE_Importer::pictureFileForPICTData(pictData, header.frame.width(),
                                                                             header.frame.height(), format);
    // A null attachment tells the scan to append nothing and carry on.
    if (!file)
        return {};
    return VSTextAttachment::attachmentWithFileWrapper(
        *kit::FileWrapper::regularFileWithContents(file->contents, file->name));
}

} // namespace

QStringList com_veskgroup_Tandrel_FileType_MORE_Importer::importedTypes() {
    return {MOREFileType};
}

const std::shared_ptr<VFPreference>& com_veskgroup_Tandrel_FileType_MORE_Importer::attachmentFormatPreference() {
    // The default "pict" keeps the picture data as it is; "pdf" and "tiff" ask for a conversion.
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("TLMOREImportAttachmentFormat"), QStringLiteral("pict"));
    return preference;
}

bool com_veskgroup_Tandrel_FileType_MORE_Importer::performImport(kit::Error* error) {
    if (!outline())
        return false;
    auto editorState = std::make_shared<TLEditorState>();
    editorState->setIsNewDocument(true);
    addEditorState(editorState);
    // This comes before loading because _loadMOREDocument takes the schema and the root item from
    // the outline.
    outline()->importerMakeUntitledDocumentWithEditorState(editorState.get());
    const kit::FileWrapper* file = wrapper().get();
    if (!file || !file->isRegularFile())
        return false;
    return _loadMOREDocument(file->regularFileContents(), editorState.get(), error);
}

bool com_veskgroup_Tandrel_FileType_MORE_Importer::_loadMOREDocument(const QByteArray& data,
                                                                     TLEditorState* editorState, kit::Error* error) {
    const MOREDataReader reader(data);
    const std::optional<MOREHeader> header = MOREHeader::read(reader);
    if (!header)
        return false;
    // Both tables must lie wholly inside the data. The row loops below rely on this when they
    // dereference each record without a check.
    if (!reader.contains(header->headRecordsOffset, header->headRecordsLength) ||
        !reader.contains(header->commentRecordsOffset, header->commentRecordsLength))
        return false;

    // The division drops a partial record at the end of the table. Comments are decoded before the
    // rows because rows claim them by order, not by a stored index.
    const std::optional<QList<TLTextStoragePtr>> comments = _commentsFromFirstCommentRecord(
        header->commentRecordsOffset, header->commentRecordsLength / MORECommentRecord::size, data);
    if (!comments)
        return false;

    TLSchema* schema = outline()->baseSchema();
    TLColumn* outlineColumn = schema->outlineColumn();
    TLColumn* noteColumn = schema->noteColumn();
    // The entry at index L is the parent for a row of level L, so the root serves level 0. These
    // are raw pointers, and the rows must stay owned by the tree they were inserted into.
    QList<TLItem*> parents{outline()->rootItem()};
    QList<TLItem*> cloneSources;
    QStringList expandedIDs;
    qsizetype commentIndex = 0;
    uint64_t rowCount = 0;
    QHash<uint32_t, std::pair<kit::TextAttributes, TLTextStoragePtr>> decodedBlocks;

    const uint64_t recordCount = header->headRecordsLength / MOREHeadRecord::size;
    // Offsets used by more than one row. Finding them first means that text used once is never
    // kept in decodedBlocks.
    QSet<uint32_t> sharedBlocks;
    {
        std::unordered_set<uint32_t> seen;
        // The count is bounded by the size of the data, since the table was checked to fit inside
        // it.
        seen.reserve(size_t(recordCount));
        for (uint64_t index = 0; index < recordCount; ++index) {
            const MOREHeadRecord record =
                *MOREHeadRecord::read(reader, header->headRecordsOffset + index * MOREHeadRecord::size);
            // Records with a negative level and clones decode no text block, so they are left out.
            // With offsets 40, 90, 40 the second 40 fails to insert, and only 40 counts as shared.
            if (record.level >= 0 && !(record.flags & MOREHeadRecord::Clone) && !seen.insert(record.offset).second)
                sharedBlocks.insert(record.offset);
            // Rows deeper than the book reads back are refused before any is made.
            if (record.level >= TLOutlineXMLReader::maxItemDepth) {
                kit::Error::assign(error, TLOutlineXMLReader::nestedTooDeeplyError());
                return false;
            }
        }
    }
    for (uint64_t index = 0; index < recordCount; ++index) {
        const MOREHeadRecord record =
            *MOREHeadRecord::read(reader, header->headRecordsOffset + index * MOREHeadRecord::size);
        // Such a record makes no row, but its comment still uses up a place in the list. Without
        // the increment every later comment would land on the wrong row.
        if (record.level < 0) {
            if (record.flags & MOREHeadRecord::HasComment)
                ++commentIndex;
            continue;
        }
        // A row can be at most one level deeper than the row before it.
        if (record.level >= parents.size())
            return false;
        TLItem* parent = parents.at(record.level);

        std::shared_ptr<TLItem> item;
        if (record.flags & MOREHeadRecord::Clone) {
            // In a clone the offset is not a file position but the number of its source, counted
            // from 1 in the order the sources were read. Offset 1 is cloneSources.at(0), and a
            // clone cannot come before its source.
            if (record.offset == 0 || record.offset > uint32_t(cloneSources.size()))
                return false;
            TLItem* source = cloneSources.at(qsizetype(record.offset) - 1);
            // A clone placed inside its own source doubles it, so a few records could ask for billions of rows.
            uint64_t copied = 0;
            // Counts the source's subtree before anything is copied. With 4,999,990 rows made and
            // a source of 20 rows, the eleventh brings the total to 5,000,001, the callback
            // returns false and the import is refused.
            source->apply([&](TLItem*) { return ++copied + rowCount <= maximumRowCount; });
            rowCount += copied;
            if (rowCount > maximumRowCount)
                return false;
            const TLItemCopyPlaceholder placeholder(source, editorState);
            // The copy is taken before it is inserted, so a clone placed under its own source does
            // not contain itself.
            item = placeholder.copyWithDestination(editorState);
            // The child count as an index puts the clone after the existing children.
            const TLItemLocation location(parent->shared_from_this(), parent->countOfChildren());
            location.parent()->importerInsertChildItem(item, location.effectiveChildIndex());
        } else {
            if (++rowCount > maximumRowCount)
                return false;
            item = schema->newItem();
            parent->importerAppendChildItem(item);
            const std::shared_ptr<VSStyle> style = item->newStyleForValueInColumn(outlineColumn);
            TLTextStoragePtr text;
            if (!sharedBlocks.contains(record.offset)) {
                text = textOfBlock(reader, record.offset, style);
            } else {
                // A block that several records share is decoded once for rows whose text starts out alike.
                const kit::TextAttributes startAttributes = VSStyledTextStorage::copyTextAttributesFromStyle(*style);
                const auto decoded = decodedBlocks.constFind(record.offset);
                // The scan carries the starting attributes into the runs it builds, so a decoded
                // text fits another row only if both start with equal attributes.
                if (decoded != decodedBlocks.cend() && decoded->first == startAttributes) {
                    // Each later row gets its own storage, then its own style in place of the one
                    // the text was decoded with.
                    text = decoded->second->copy();
                    // Only a successful decode is remembered. A later decode with other starting
                    // attributes replaces the entry for that offset.
                    text->setBaseStyle(style);
                } else if ((text = textOfBlock(reader, record.offset, style))) {
                    decodedBlocks.insert(record.offset, {startAttributes, text});
                }
            }
            // One malformed block fails the whole import, not just its row.
            if (!text)
                return false;
            // A rich text outline column takes the text as it was built, on the row's style.
            item->importerLoadValue(outlineColumn->valueClass() == TLValueClass::TextStorage
                                        ? QVariant::fromValue(text)
                                        : outlineColumn->columnValueFromAttributedString(text->attributedString(),
                                                                                         item.get()),
                                    outlineColumn);
            if (record.flags & MOREHeadRecord::Expanded)
                expandedIDs << item->identifier();
            if (record.flags & MOREHeadRecord::HasComment) {
                // Too many flagged rows is not an error: the row stays without a note and the
                // index does not move.
                if (commentIndex < comments->size()) {
                    item->importerLoadValue(noteColumn->columnValueFromAttributedString(
                                                comments->at(commentIndex++)->attributedString(), item.get()),
                                            noteColumn);
                } else {
                    qWarning().noquote()
                        << "Warning: more items marked as having comments than available outline comments.";
                }
            }
            // Registered before its children are read, so a clone takes whatever the source holds
            // when the clone's record is reached.
            if (record.flags & MOREHeadRecord::CloneSource)
                cloneSources << item.get();
        }

        // The row becomes the parent for the level below it. For rows A, B, C at levels 0, 1, 1
        // the list grows to root, A, then root, A, B, and C then takes B's slot.
        if (parents.size() == record.level + 1)
            parents << item.get();
        else
            parents[record.level + 1] = item.get();
    }

    // Set once all rows exist; an import that fails earlier never reaches this.
    editorState->setExpandedItemIDs(expandedIDs);
    return true;
}

std::optional<QList<TLTextStoragePtr>>
com_veskgroup_Tandrel_FileType_MORE_Importer::_commentsFromFirstCommentRecord(uint64_t firstRecord, uint64_t count,
                                                                              const QByteArray& data) const {
    const MOREDataReader reader(data);
    TLColumn* noteColumn = outline() ? outline()->baseSchema()->noteColumn() : nullptr;
    // A null style is allowed here; the scan then starts from its own size and colour.
    const std::shared_ptr<VSStyle> style = noteColumn ? noteColumn->style() : nullptr;
    QList<TLTextStoragePtr> comments;
    for (uint64_t index = 0; index < count; ++index) {
        const std::optional<MORECommentRecord> record =
            MORECommentRecord::read(reader, firstRecord + index * MORECommentRecord::size);
        // An unreadable record or block gives nullopt, which fails the import, while an empty list
        // simply means there are no comments.
        if (!record)
            return std::nullopt;
        // Skipped records leave no gap, so positions in the list count only records that give a
        // comment.
        if (!record->givesComment())
            continue;
        TLTextStoragePtr text = textOfBlock(reader, record->textOffset, style);
        if (!text)
            return std::nullopt;
        comments << text;
    }
    return comments;
}

// A block is a four-byte length followed by that many bytes of text. At offset 100 with length 20,
// the text is bytes 104 to 123. Returns null when either part runs past the data or the text is
// malformed.
TLTextStoragePtr com_veskgroup_Tandrel_FileType_MORE_Importer::textOfBlock(const MOREDataReader& reader,
                                                                           uint64_t offset,
                                                                           const std::shared_ptr<VSStyle>& style) {
    const std::optional<uint32_t> length = reader.u32(offset);
    if (!length || !reader.contains(offset + 4, *length))
        return nullptr;
    return _newTextStorageFromMOREEscapedString(reader.data() + offset + 4, *length, style);
}

// Each turn appends the plain text up to the next escape, acts on the escape, then moves past it
// by escapeLength. A malformed escape makes the result null, and the text gathered so far is
// dropped.
TLTextStoragePtr com_veskgroup_Tandrel_FileType_MORE_Importer::_newTextStorageFromMOREEscapedString(
    const uint8_t* bytes, uint64_t length, const std::shared_ptr<VSStyle>& style) {
    auto storage = std::make_shared<TLTextStorage>(QString(), style);
    EscapeState state;
    if (style) {
        state.fontName = style->valueForAttribute(VSStyleAttribute::fontFamilyName()).toString();
        state.sizes << style->valueForAttribute(VSStyleAttribute::fontSize()).toDouble();
        state.colors << style->valueForAttribute(VSStyleAttribute::fontFillColor()).value<QColor>();
        state.attributes = VSStyledTextStorage::copyTextAttributesFromStyle(*style);
    } else {
        // With no style there is no font name either, so size escapes have no effect on the
        // attributes, while colour escapes still do.
        state.sizes << 12.0;
        state.colors << QColor(Qt::black);
    }

    // Bounded to this block, so an escape cut off at its end cannot read on into whatever follows
    // in the file.
    const MOREDataReader text(bytes, length);
    bool wellFormed = true;
    // Needs the matching endEditing below, which is why malformed input breaks out of the loop
    // instead of returning.
    storage->beginEditing();
    uint64_t position = 0;
    while (position < length) {
        uint64_t escape = position;
        while (escape < length && bytes[escape] != Escape && bytes[escape] != 0)
            ++escape;
        // After a zero byte the rest of the text is taken as it stands, escape bytes included.
        if (escape < length && bytes[escape] == 0)
            escape = length;
        if (escape > position)
            storage->appendString(macRomanString(bytes + position, escape - position), state.attributes);
        if (escape >= length)
            break;
        // An escape byte at the very end has no code to go with it.
        if (escape + 1 >= length) {
            wellFormed = false;
            break;
        }

        const uint8_t code = bytes[escape + 1];
        // Lengths count from the escape byte itself, so two bytes cover the escape and its code.
        // Cases that carry more raise the length, and the check after the switch tests it.
        uint64_t escapeLength = 2;
        uint64_t minimumLength = 2;
        switch (code) {
        case 0x09:
            storage->appendString(QStringLiteral("\t"), state.attributes);
            break;
        case 0x0D:
            storage->appendString(QStringLiteral("\n"), state.attributes);
            break;
        case '.':
            // From a base of 12 and a pushed 18, the first of these returns to 12 and a second one
            // stays there.
            if (state.sizes.size() >= 2)
                state.sizes.removeLast();
            state.setFontSize(state.sizes.last());
            break;
        case '/':
            if (state.colors.size() >= 2) {
                state.colors.removeLast();
                state.attributes.insert(kit::TextAttribute::ForegroundColor, state.colors.last());
            }
            break;
        // These codes carry four more bytes, which are passed over without effect.
        case '0':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
            escapeLength = 6;
            break;
        case '1': {
            escapeLength = 6;
            const std::optional<uint16_t> size = text.u16(escape + 2);
            // A size of zero is ignored but its escape is still stepped over. The bounds test only
            // prevents acting on a cut-off escape; rejecting it is left to the check after the
            // switch.
            if (size && *size != 0 && text.contains(escape, escapeLength)) {
                state.sizes << double(*size);
                state.setFontSize(*size);
            }
            break;
        }
        case '8': {
            // Its own length, which must cover the three components it carries.
            const std::optional<uint16_t> own = text.u16(escape + 2);
            // A missing length becomes 0, which falls below the minimum and is rejected.
            escapeLength = own ? *own : 0;
            // Escape and code take two bytes, the length two, and the three components two each: 2
            // + 2 + 6 = 10.
            minimumLength = 10;
            if (escapeLength >= minimumLength && text.contains(escape, escapeLength)) {
                // Components run from 0 to 65535 and are scaled to 0.0 to 1.0. The reads need no
                // check of their own because ten bytes are known to be there.
                const QColor color =
                    QColor::fromRgbF(float(*text.u16(escape + 4) / 65535.0), float(*text.u16(escape + 6) / 65535.0),
                                     float(*text.u16(escape + 8) / 65535.0), 1.0f);
                state.colors << color;
                state.attributes.insert(kit::TextAttribute::ForegroundColor, color);
            }
            break;
        }
        case 'A':
            state.attributes.insert(kit::TextAttribute::Superscript, 1);
            break;
        case 'L':
            state.attributes.insert(kit::TextAttribute::Superscript, -1);
            break;
        // Ends both raised and lowered text; unlike sizes and colours, these do not nest.
        case 'a':
            state.attributes.remove(kit::TextAttribute::Superscript);
            break;
        case 0xF9: {
            const std::optional<MOREImageHeader> header = MOREImageHeader::read(text, escape);
            escapeLength = header ? header->size : 0;
            // This size marks an escape without picture data. It gets its own minimum so that it
            // passes the check below and is stepped over.
            if (escapeLength == MOREImageHeader::noPictureSize) {
                minimumLength = MOREImageHeader::noPictureSize;
                break;
            }
            minimumLength = MOREImageHeader::dataOffset;
            if (escapeLength >= minimumLength && text.contains(escape, escapeLength)) {
                const kit::TextAttachment attachment = pictureAttachment(text, escape, *header);
                if (!attachment.isNull())
                    storage->appendAttributedString(
                        VSTextAttachment::attributedStringWithAttachment(attachment, state.attributes));
            }
            break;
        }
        default:
            // Codes in these two ranges state their own length in the two bytes after the code, so
            // they can be skipped without being understood. Other unknown codes are taken as two
            // bytes long.
            if ((code >= '9' && code <= '?') || (code >= 'x' && code <= 0x7F)) {
                const std::optional<uint16_t> own = text.u16(escape + 2);
                escapeLength = own ? *own : 0;
            }
            break;
        }
        // Every escape that reaches this point must fit in the text and be at least two bytes
        // long. A stated length of 0 would otherwise leave the position unchanged and the loop
        // would never end.
        if (escapeLength < minimumLength || !text.contains(escape, escapeLength)) {
            wellFormed = false;
            break;
        }
        position = escape + escapeLength;
    }
    storage->endEditing();
    return wellFormed ? storage : nullptr;
}

// The width and height come from the MORE image header, and a converted picture is scaled to them
// whatever its own size. Every path returns a file, falling back to the original data.
std::optional<com_veskgroup_Tandrel_FileType_MORE_Importer::PictureFile>
com_veskgroup_Tandrel_FileType_MORE_Importer::pictureFileForPICTData(const QByteArray& pictData, int width, int height,
                                                                     const QString& format) {
    const PictureFile original{QStringLiteral("Original PICT Data.pict"), pictData};
    if (format != QLatin1String("pdf") && format != QLatin1String("tiff"))
        return original;

    QString reason;
    const QImage picture = PICTDecoder::decode(pictData, &reason);
    // The cast comes first because the product can exceed an int: 70000 by 70000 is 4,900,000,000.
    // A frame of 8192 by 8192 is exactly at the limit and passes.
    if (!picture.isNull() && (width <= 0 || height <= 0 || qint64(width) * height > PICTDecoder::maximumPixels))
        reason = QStringLiteral("the picture frame is empty or too large");
    if (picture.isNull() || !reason.isEmpty()) {
        // What our decoder cannot draw stays as the picture data itself, the default form.
        qWarning().noquote() << QStringLiteral("Unable to read image from MORE file, localException: %1").arg(reason);
        return original;
    }

    const QRectF target(0, 0, width, height);
    if (format == QLatin1String("pdf")) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the painter and then the writer, which completes the PDF before
            // its bytes are returned.
            QPdfWriter writer(&buffer);
            // At 72 dots per inch one unit is one point, so a 200 by 100 frame exactly fills a
            // page of 200 by 100 points. ExactMatch keeps Qt from swapping in a nearby standard
            // size.
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, picture);
        }
        return PictureFile{QStringLiteral("imported.pdf"), pdf};
    }

    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before painting; transparent parts of
    // the picture stay transparent.
    image.fill(Qt::transparent);
    {
        // The painter must be finished before the image is tagged and written.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }
    // Labels the pixels as sRGB without changing their values.
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to infer it from. Qt writes TIFF
    // through an image plugin; if that is not installed, the write fails and the original data is
    // returned.
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1); // LZW
    if (!writer.write(image)) {
        qWarning().noquote()
            << QStringLiteral("Unable to read image from MORE file, localException: %1").arg(writer.errorString());
        return original;
    }
    return PictureFile{QStringLiteral("imported.tiff"), tiff};
}

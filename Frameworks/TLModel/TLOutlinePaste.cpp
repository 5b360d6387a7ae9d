/*
 * Turns pasteboard data into new rows of an outline, and finds the attachments its rows hold. A
 * paste picks one branch by the type it is given: native rows are read from XML, files, images and
 * PDF data become attachments, addresses become links, and other types go to an importer where
 * there is one. The rows are gathered apart from the outline and go in with one insertion at the
 * end, so a branch that fails inserts nothing. The attachment look-ups share one walk over the
 * rich-text cells.
 */
#include "Frameworks/TLModel/TLOutline.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemPasteboardImporter.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Text/TextAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Bounds on what one paste reads: a folder copied in is walked only so deep and so wide.
constexpr int maximumFolderDepth = 16;
// One count for a whole paste: what lies inside folders is counted, the dropped items themselves
// are not.
constexpr int maximumFolderEntries = 5000;

kit::Error pasteError(int code, const QString& reason) {
    return TLModelErrors::make(code, tlLocalized("The items could not be pasted."), reason);
}

bool isNativeItemType(const QString& type) {
    return type == TLUTI::tlXMLItemPboardType() || type == TLUTI::tlXMLItemArchiveFilePboardType() ||
           type == TLUTI::tl3XMLItemPboardType();
}

// Pasted data of a file format, named as a file of that format would be.
const QList<std::pair<QString, QString>>& attachmentDataTypes() {
    // The order here is also the order in which modelPastedTypes lists these types.
    static const QList<std::pair<QString, QString>> types = {
        {kit::PasteboardType::PNG, QStringLiteral("Pasted Image.png")},
        {kit::PasteboardType::TIFF, QStringLiteral("Pasted Image.tiff")},
        {kit::TypeIdentifiers::JPEG, QStringLiteral("Pasted Image.jpg")},
        {kit::TypeIdentifiers::GIF, QStringLiteral("Pasted Image.gif")},
        {kit::PasteboardType::PDF, QStringLiteral("Pasted Document.pdf")},
    };
    return types;
}

// An empty name means the type is no attachment format, which is how the paste chooses its branch.
QString attachmentFileNameForType(const QString& type) {
    for (const auto& [dataType, name] : attachmentDataTypes())
        if (dataType == type)
            return name;
    return {};
}

// Builds detached rows; nothing is inserted until every row is made, so a failure changes nothing.
class RowBuilder {
public:
    // One builder serves a whole paste, because its byte and entry counts add up over the files.
    // The schema is held as a bare pointer and has to outlive the builder.
    explicit RowBuilder(TLSchema* schema)
        : m_schema(schema) {}

    TLItem::Ptr rowWithText(const kit::AttributedString& text) const {
        TLItem::Ptr row = TLItem::create(m_schema);
        row->importerLoadValue(QVariant::fromValue(std::make_shared<TLTextStorage>(text, nullptr)),
                               m_schema->outlineColumn());
        return row;
    }

    TLItem::Ptr rowWithAttachment(const kit::TextAttachment& attachment) const {
        return rowWithText(kit::AttributedString::fromAttachment(attachment));
    }

    TLItem::Ptr rowWithLink(const QUrl& url, const QString& title) const {
        // Without a title the address itself is the text, and the link covers whichever text was
        // taken.
        const QString text = title.isEmpty() ? url.toString() : title;
        kit::AttributedString string(text);
        string.addAttribute(kit::TextAttribute::Link, url, kit::TextRange(0, int(text.size())));
        return rowWithText(string);
    }

    // A file read into the document: a regular file becomes an attachment, a folder a row with one child row per
    // entry. Symbolic links inside folders are not followed.
    TLItem::Ptr rowCopyingFile(const QFileInfo& info, int depth, kit::Error* error) {
        if (info.isDir()) {
            // The dropped item is at depth 0, so a folder at depth 16 is read and one at 17
            // refused. Files inside the folder at 16 still pass, since the depth is tested for
            // folders alone.
            if (depth > maximumFolderDepth)
                return fail(error, TLModelErrorTooLarge, QStringLiteral("The folder \"%1\" is nested too deeply.")
                                                             .arg(info.fileName()));
            TLItem::Ptr row = rowWithText(kit::AttributedString(info.fileName()));
            // Sorted by name with folders after files, so the child rows come in a settled order;
            // hidden files are taken too.
            const QFileInfoList entries = QDir(info.absoluteFilePath())
                                              .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks |
                                                                 QDir::Hidden,
                                                             QDir::Name | QDir::DirsLast);
            for (const QFileInfo& entry : entries) {
                // Counted before the entry is read, subfolders included: with the bound of 5000
                // the 5001st entry stops the paste.
                if (++m_entries > maximumFolderEntries)
                    return fail(error, TLModelErrorTooLarge,
                                QStringLiteral("The dragged folders hold more than %1 items.").arg(maximumFolderEntries));
                TLItem::Ptr child = rowCopyingFile(entry, depth + 1, error);
                // The inner call has filled in the error; the rows made so far are dropped along
                // with this one.
                if (!child)
                    return nullptr;
                row->importerAppendChildItem(child);
            }
            return row;
        }
        // Something neither folder nor regular file, such as a named pipe, is turned away before
        // open, which could wait on it.
        if (!info.isFile())
            return fail(error, TLModelErrorBadValue, QStringLiteral("\"%1\" is no file.").arg(info.fileName()));
        // The sizes add up over the files of the paste and are tested before reading, so a file
        // that goes past the limit is not loaded first.
        m_bytes += info.size();
        if (m_bytes > TLOutline::maximumPastedDataSize)
            return fail(error, TLModelErrorTooLarge,
                        QStringLiteral("The dragged files are too large to be copied in; drop them as links instead."));
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, TLModelErrorBadValue,
                        QStringLiteral("\"%1\" could not be read: %2").arg(info.fileName(), file.errorString()));
        // A file can grow after its size was taken. Reading at most one byte past the limit shows
        // that without loading the rest: a result equal to the limit still fits, one byte more is
        // too large.
        const QByteArray contents = file.read(TLOutline::maximumPastedDataSize + 1);
        if (contents.size() > TLOutline::maximumPastedDataSize)
            return fail(error, TLModelErrorTooLarge,
                        QStringLiteral("The dragged files are too large to be copied in; drop them as links instead."));
        return rowWithAttachment(kit::TextAttachment(info.fileName(), contents));
    }

private:
    static TLItem::Ptr fail(kit::Error* error, int code, const QString& reason) {
        kit::Error::assign(error, pasteError(code, reason));
        return nullptr;
    }

    TLSchema* m_schema;
    qint64 m_bytes = 0;
    int m_entries = 0;
};

// The titles the web-links type gives the addresses, by address.
QHash<QString, QString> webLinkTitles(const kit::Pasteboard& pasteboard) {
    QHash<QString, QString> titles;
    const QByteArray data = pasteboard.dataForType(kit::PasteboardType::WebURLsWithTitles);
    if (data.isEmpty() || data.size() > TLOutline::maximumPastedDataSize)
        return titles;
    // The data is a pair of parallel lists, addresses first and titles second; another shape
    // yields no titles, and the links then show their addresses.
    const QVariantList lists = kit::PropertyList::read(data).toList();
    if (lists.size() != 2)
        return titles;
    const QVariantList urls = lists.at(0).toList();
    const QVariantList names = lists.at(1).toList();
    // With three addresses and two titles the third address gets an empty title, which rowWithLink
    // replaces by the address. When an address occurs twice the later title wins.
    for (qsizetype i = 0; i < urls.size(); ++i)
        titles.insert(urls.at(i).toString(), i < names.size() ? names.at(i).toString() : QString());
    return titles;
}

// Only addresses a user means to follow become links: a pasted script address is not run by a click.
bool isLinkableURL(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                     QStringLiteral("mailto"), QStringLiteral("file"), QStringLiteral("tandrel")};
    // An address without a scheme, such as a bare path, is refused because the empty scheme is not
    // in the list.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

} // namespace

// Without attachments the file, image and PDF types are left out, since the paste would return no
// rows for them. With attachments FileURL comes first, then the two web types, then the data
// formats.
QStringList TLOutline::modelPastedTypes(bool withAttachments) {
    QStringList types{kit::PasteboardType::WebURLsWithTitles, kit::PasteboardType::URL};
    if (withAttachments) {
        types.prepend(kit::PasteboardType::FileURL);
        for (const auto& [type, name] : attachmentDataTypes())
            types << type;
    }
    return types;
}

// The type is the caller's choice and decides the branch. An empty result with no error set means
// there was nothing to paste, such as empty data or a type no branch takes; with the error filled
// in it means a failure. The returned pointers are bare and do not keep the rows alive.
QList<TLItem*> TLOutline::pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard, const void* draggingInfo,
                                                   TLDragOperationMask filteredOperationMask, const QString& type,
                                                   TLItem* parentItem, int childIndex, TLEditorState* editorState,
                                                   const void* attachmentOwner, int pasteKind, kit::Error* error) {
    Q_UNUSED(draggingInfo);
    if (type.isEmpty()) {
        kit::Error::assign(error, pasteError(TLModelErrorUnknownFileType,
                                             tlLocalized("Nothing on the pasteboard can be pasted here.")));
        return {};
    }
    if (!parentItem || parentItem->outline() != this || !isEditable()) {
        kit::Error::assign(error, pasteError(TLModelErrorBadValue, tlLocalized("The rows have no place to go.")));
        return {};
    }
    // A negative index means the end and a larger one is cut to it: with 4 children, -1 and 9 both
    // give 4.
    const int index = childIndex < 0 ? parentItem->countOfChildren() : qBound(0, childIndex, parentItem->countOfChildren());
    const bool attachments = m_features && m_features->supportsAttachments();
    RowBuilder builder(m_schema.get());
    QList<TLItem::Ptr> rows;

    if (isNativeItemType(type)) {
        const QByteArray data = pasteboard.dataForType(type);
        if (data.isEmpty())
            return {};
        if (data.size() > maximumPastedDataSize) {
            kit::Error::assign(error, pasteError(TLModelErrorTooLarge, QStringLiteral("The copied rows are too large.")));
            return {};
        }
        kit::Error readError;
        const QList<TLItem::Ptr> read = TLOutlineXMLReader::readItems(data, *this, &readError);
        // The error is tested and not the list, so rows read before a failure are dropped, and an
        // empty list without an error ends quietly below.
        if (readError) {
            kit::Error::assign(error, readError);
            return {};
        }
        // Rows pasted are new rows: links to the copied ones keep naming those.
        for (const TLItem::Ptr& row : read)
            rows << row->copy();
    } else if (type == kit::PasteboardType::FileURL) {
        if (!attachments)
            return {};
        // Generic counts as copy, and copy wins when link is allowed as well; files are linked
        // when the mask leaves link without either.
        const bool copy = filteredOperationMask & (TLDragOperationCopy | TLDragOperationGeneric);
        const bool link = filteredOperationMask & TLDragOperationLink;
        if (!copy && !link)
            return {};
        for (const QUrl& url : pasteboard.readURLs(true)) {
            const QFileInfo info(url.toLocalFile());
            // One missing file ends the whole paste; rows already built for earlier files were not
            // inserted and go with the list.
            if (!info.exists()) {
                kit::Error::assign(error, pasteError(TLModelErrorBadValue,
                                                     QStringLiteral("\"%1\" does not exist.").arg(info.fileName())));
                return {};
            }
            if (!copy) {
                // A link reads no contents here, so the depth, entry and byte bounds play no part,
                // and a folder gives a single row.
                rows << builder.rowWithAttachment(VSTextAttachment::attachmentLinkingToFile(info.absoluteFilePath()));
                continue;
            }
            TLItem::Ptr row = builder.rowCopyingFile(info, 0, error);
            if (!row)
                return {};
            rows << row;
        }
    } else if (const QString fileName = attachmentFileNameForType(type); !fileName.isEmpty()) {
        if (!attachments)
            return {};
        const QByteArray data = pasteboard.dataForType(type);
        if (data.isEmpty())
            return {};
        if (data.size() > maximumPastedDataSize) {
            kit::Error::assign(error, pasteError(TLModelErrorTooLarge, QStringLiteral("The copied data is too large.")));
            return {};
        }
        rows << builder.rowWithAttachment(kit::TextAttachment(fileName, data));
    } else if (type == kit::PasteboardType::URL || type == kit::PasteboardType::WebURLsWithTitles) {
        // Read for plain addresses too, since a pasteboard may carry both types and the titles are
        // in the web-links one.
        const QHash<QString, QString> titles = webLinkTitles(pasteboard);
        QList<QUrl> urls;
        if (type == kit::PasteboardType::URL) {
            urls = pasteboard.readURLs();
        } else {
            const QByteArray data = pasteboard.dataForType(type);
            const QVariantList lists =
                data.size() <= maximumPastedDataSize ? kit::PropertyList::read(data).toList() : QVariantList();
            // value(0) yields an empty list when the data was too large or had another shape.
            // Strict parsing leaves a malformed address invalid, and isLinkableURL then drops it.
            for (const QVariant& url : lists.value(0).toList())
                urls << QUrl(url.toString(), QUrl::StrictMode);
        }
        // Refused addresses are passed over and the others still become rows. Titles are matched
        // by the address's text, so one written differently in the web-links data shows its
        // address instead.
        for (const QUrl& url : urls)
            if (isLinkableURL(url))
                rows << builder.rowWithLink(url, titles.value(url.toString()));
    } else if (const TLItemPasteboardImporterClass* importerClass = TLItemPasteboardImporter::classForType(type)) {
        if (pasteboard.dataForType(type).size() > maximumPastedDataSize) {
            kit::Error::assign(error, pasteError(TLModelErrorTooLarge, QStringLiteral("The copied data is too large.")));
            return {};
        }
        // The importer builds its rows under a row of its own; they come into the outline as one undoable insertion.
        const TLItem::Ptr scratch = TLItem::create(m_schema.get());
        TLItemPasteboardImporter::Parameters parameters;
        parameters.type = type;
        // The importer is pointed at the scratch row and not at parentItem, so a failed import
        // leaves its half-built rows outside the outline.
        parameters.parentItem = scratch.get();
        parameters.childIndex = 0;
        parameters.editorState = editorState;
        parameters.pasteKind = pasteKind;
        parameters.attachmentOwner = attachmentOwner;
        const std::unique_ptr<TLItemPasteboardImporter> importer = importerClass->make(parameters);
        if (!importer)
            return {};
        kit::Error importError;
        if (!importer->importFromPasteboard(pasteboard, &importError)) {
            // An importer may fail without giving a reason; a general one is put in then.
            kit::Error::assign(error, importError ? importError
                                                  : pasteError(TLModelErrorImportFailed,
                                                               QStringLiteral("The copied text could not be read.")));
            return {};
        }
        // Copied because the originals still hang under the scratch row, which is local to this
        // branch.
        for (const TLItem::Ptr& row : scratch->children())
            rows << row->copy();
    } else {
        return {};
    }

    if (rows.isEmpty())
        return {};
    parentItem->insertChildItems(rows, index);
    QList<TLItem*> pasted;
    for (const TLItem::Ptr& row : rows)
        pasted << row.get();
    return pasted;
}

// --- Attachments in rows

namespace {

// Visits every attachment of the rows' rich-text cells, rows in outline order, columns in the schema's order with
// the note last; the visitor returns false to stop.
void forEachAttachment(const TLOutline& outline,
                       const std::function<bool(TLItem*, TLColumn*, const kit::TextAttachment&)>& visit) {
    // The note column is skipped in the loop and added after it, so it comes last and is not
    // visited twice.
    QList<TLColumn*> columns;
    for (TLColumn* column : outline.baseSchema()->cellColumns())
        if (column->valueClass() == TLValueClass::TextStorage && !column->isNoteColumn())
            columns << column;
    if (TLColumn* note = outline.baseSchema()->noteColumn())
        columns << note;
    for (TLItem* item : outline.allItems())
        for (TLColumn* column : columns) {
            const auto text = item->valueForColumn(column).value<TLTextStoragePtr>();
            // An attachment stands in the text as a special character, so this search spares cells
            // without one the walk over their characters.
            if (!text || !text->string().contains(QChar(kit::AttachmentCharacter)))
                continue;
            const kit::AttributedString string = text->attributedString();
            for (int i = 0; i < string.length(); ++i)
                if (const kit::TextAttachment attachment = string.attachment(i); !attachment.isNull())
                    if (!visit(item, column, attachment))
                        return;
        }
}

} // namespace

// A cell of two nulls means not found. With equal attachments in several cells, the first in the
// walk's order is returned and the walk stops there.
TLCell TLOutline::cellContainingAttachment(const kit::TextAttachment& attachment) const {
    TLCell found(nullptr, nullptr);
    forEachAttachment(*this, [&](TLItem* item, TLColumn* column, const kit::TextAttachment& candidate) {
        if (!(candidate == attachment))
            return true;
        found = TLCell(item, column);
        return false;
    });
    return found;
}

// Equal attachments are not merged: one that stands in two cells is listed twice, in the order of
// the walk.
QList<kit::TextAttachment> TLOutline::allAttachments() const {
    QList<kit::TextAttachment> attachments;
    forEachAttachment(*this, [&](TLItem*, TLColumn*, const kit::TextAttachment& attachment) {
        attachments << attachment;
        return true;
    });
    return attachments;
}

/*
 * Turns a pasted bookmark property list into outline rows. The import reads the list from the
 * pasteboard and hands it, with the target parent and index, to a loop that makes one row per
 * dictionary, fills it and queues its children for a later pass. Malformed values are logged and
 * passed over instead of failing the paste, so the rest of the list still arrives.
 */
#include "FileTypes/BravikBookmarks/com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSBookmarkPasteboardType.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/Pasteboard.h"

#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

const QString AddressKey = QStringLiteral("address");
const QString LabelKey = QStringLiteral("label");
const QString AnnotationKey = QStringLiteral("annotation");
const QString ChildrenKey = QStringLiteral("children");

// The pasted list is outside input: a value of the wrong type is left out, and said so.
QString stringValue(const QVariantMap& bookmark, const QString& key, bool* present = nullptr) {
    const auto it = bookmark.constFind(key);
    // Cleared first, so a missing key and a value of the wrong type look the same to the caller;
    // an empty string still counts as present.
    if (present)
        *present = false;
    if (it == bookmark.constEnd())
        return {};
    if (it->typeId() != QMetaType::QString) {
        qWarning().noquote() << "Bookmark import: skipping" << key << "of type" << it->typeName();
        return {};
    }
    if (present)
        *present = true;
    return it->toString();
}

void fillItem(TLItem* item, const QVariantMap& bookmark) {
    TLSchema* schema = item->schema();
    TLColumn* outlineColumn = schema->outlineColumn();
    bool hasAddress = false;
    const QString address = stringValue(bookmark, AddressKey, &hasAddress);
    const QString label = stringValue(bookmark, LabelKey);
    // The presence of an address, not its validity, picks this branch. An entry without one, as a
    // folder may be, gets its label as plain display text.
    if (hasAddress) {
        const QUrl url(address, QUrl::StrictMode);
        const bool madeURL = !address.isEmpty() && url.isValid();
        QString text = label;
        // The label wins; an unlabelled bookmark shows its encoded URL. With neither a label nor a
        // valid URL the text stays empty.
        if (text.isEmpty())
            text = madeURL ? QString::fromUtf8(url.toEncoded()) : QString();
        // The attributed value carries its own text attributes, so they are taken from the style
        // the item gives for this column; without a style they start out empty.
        const std::shared_ptr<VSStyle> cellStyle = item->newStyleForValueInColumn(outlineColumn);
        kit::AttributedString value(text, cellStyle ? VSStyledTextStorage::copyTextAttributesFromStyle(*cellStyle)
                                                    : kit::TextAttributes());
        // An address that is empty or fails strict parsing keeps its label but gets no link.
        if (madeURL)
            value.addAttribute(kit::TextAttribute::Link, url, value.fullRange());
        item->setAttributedStringValue(value, outlineColumn);
    } else {
        item->setValueFromDisplayString(label, outlineColumn);
    }
    const QString annotation = stringValue(bookmark, AnnotationKey);
    if (!annotation.isEmpty())
        item->setValueFromDisplayString(annotation, schema->noteColumn());
}

} // namespace

QStringList com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::importedTypes() {
    return {BVDictionaryBookmarkPasteboardType};
}

bool com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::importFromPasteboard(const kit::Pasteboard& pasteboard,
                                                                                     kit::Error*) {
    const QVariant propertyList = pasteboard.propertyListForType(BVDictionaryBookmarkPasteboardType);
    if (!parentItem() || !propertyList.isValid())
        return true;
    if (propertyList.typeId() != QMetaType::QVariantList) {
        qWarning().noquote() << "Bookmark import: the pasteboard holds" << propertyList.typeName() << "not a list";
        return true;
    }
    _addItemsFromPropertyList(propertyList.toList(), parentItem(), childIndex());
    return true;
}

void com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::_addItemsFromPropertyList(
    const QVariantList& propertyList, TLItem* parent, int index) {
    struct Pending {
        QVariantList list;
        TLItem* parent;
        int index;
    };
    // An explicit stack: folders nest as deep as the pasted data says.
    std::vector<Pending> pending{{propertyList, parent, index}};
    while (!pending.empty()) {
        // Moved out before the pop, because the push_back below can reallocate the vector and
        // would invalidate a reference into it.
        Pending level = std::move(pending.back());
        pending.pop_back();
        if (!level.parent)
            continue;
        // With 3 existing children, an index of 7 becomes 3 and new rows land at 3, 4, 5; a
        // negative index becomes 0.
        const int first = std::clamp(level.index, 0, level.parent->countOfChildren());
        int inserted = 0;
        for (const QVariant& entry : level.list) {
            if (entry.typeId() != QMetaType::QVariantMap) {
                qWarning().noquote() << "Bookmark import: skipping an entry of type" << entry.typeName();
                continue;
            }
            const QVariantMap bookmark = entry.toMap();
            TLItem* item = level.parent->makeChildAtIndex(first + inserted);
            if (!item)
                continue;
            // Counts rows really made, so skipped entries leave no gap in the positions.
            ++inserted;
            fillItem(item, bookmark);
            const auto children = bookmark.constFind(ChildrenKey);
            if (children == bookmark.constEnd())
                continue;
            if (children->typeId() != QMetaType::QVariantList) {
                qWarning().noquote() << "Bookmark import: skipping children of type" << children->typeName();
                continue;
            }
            // The last folder queued is filled first. Row order is unaffected, since each folder's
            // children go into its own item from index 0. The stack holds plain item pointers, so
            // these rows must stay alive until it is empty.
            pending.push_back({children->toList(), item, 0});
        }
    }
}

void com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::registerClasses(TLPlugInRegistry&) {
    TLItemPasteboardImporter::registerClass(
        {QStringLiteral("com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer"),
         com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::importedTypes(),
         [](const TLItemPasteboardImporter::Parameters& parameters) {
             return std::make_unique<com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer>(parameters);
         }});
}

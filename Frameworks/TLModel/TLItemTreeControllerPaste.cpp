/*
 * Resolves an insertion location to a parent row and a bounded child index, and lists the
 * pasteboard types a paste there can take. The location matters to that list only through having a
 * parent row: without one, or without an outline, nothing is accepted.
 */
#include "Frameworks/TLModel/TLItemTreeController.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemPasteboardImporter.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLItemTreeNodeInsertionLocation.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"

TLItem* TLItemTreeNodeInsertionLocation::parentItem() const {
    return parentNode ? parentNode->transitivelyRepresentedObject() : nullptr;
}

int TLItemTreeNodeInsertionLocation::effectiveChildIndex() const {
    const TLItem* parent = parentItem();
    if (!parent)
        return 0;
    const int count = parent->countOfChildren();
    // Every negative index means the end, not just -1. With 3 children, -1 and 7 both give 3, and
    // 1 stays 1.
    return childIndex < 0 ? count : qBound(0, childIndex, count);
}

QStringList TLItemTreeController::acceptedPasteboardTypesForTreeNodeInsertionLocation(
    const TLItemTreeNodeInsertionLocation& location) const {
    if (!m_outline || !location.parentItem())
        return {};
    QStringList types{TLUTI::tlXMLItemPboardType(), TLUTI::tlXMLItemArchiveFilePboardType(),
                      TLUTI::tl3XMLItemPboardType()};
    // The contains checks drop duplicates and keep the first mention, so the three row types stay
    // ahead of imported ones.
    for (const QString& type : TLItemPasteboardImporter::importableTypes())
        if (!types.contains(type))
            types << type;
    const auto& features = m_outline->supportedFeatures();
    for (const QString& type : TLOutline::modelPastedTypes(features && features->supportsAttachments()))
        if (!types.contains(type))
            types << type;
    return types;
}

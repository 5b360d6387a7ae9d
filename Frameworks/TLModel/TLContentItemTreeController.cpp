/*
 * Offers the rows behind a set of tree nodes on a pasteboard: the nodes are reduced to their top
 * items, those are serialised as native XML, the types are declared and the data then follows. The
 * checks come before the pasteboard is touched, so a false result leaves its contents alone.
 */
#include "Frameworks/TLModel/TLContentItemTreeController.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemPasteboardExporter.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutlineXMLWriter.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/Pasteboard.h"

bool TLContentItemTreeController::writeNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard) {
    TLOutline* o = outline();
    if (!o || nodes.isEmpty())
        return false;
    const QList<TLItem*> items = topItemsOfNodes(nodes);
    if (items.isEmpty())
        return false;
    const QByteArray data = TLOutlineXMLWriter::itemsData(*o, items);
    if (data.isEmpty())
        return false;
    QStringList types{TLUTI::tlXMLItemPboardType()};
    for (const QString& type : TLItemPasteboardExporter::exportableTypes())
        if (!types.contains(type))
            types << type;
    if (!types.contains(kit::PasteboardType::String))
        types << kit::PasteboardType::String;
    // Types are declared before data is set. The native type stays at index 0, so mid(1) below
    // hands the exporters the rest.
    pasteboard.declareTypes(types, this);
    pasteboard.setData(data, TLUTI::tlXMLItemPboardType());
    copyNodesToPasteboard(nodes, pasteboard, types.mid(1));
    return true;
}

/*
 * Translates between Qt's drag and drop objects and pasteboard items: incoming MIME data becomes a
 * private pasteboard, and outgoing items become the MIME data of a QDrag.
 */
#include "Platform/Kit/DraggingInfo.h"

#include "Platform/Foundation/PasteboardMemoryBackend.h"
#include "Platform/Kit/PasteboardMimeMapping.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>

namespace kit {

DraggingInfo::DraggingInfo(const QMimeData* mimeData, const QPointF& location, Qt::DropActions sourceOperations,
                           QObject* source)
    : m_pasteboard(std::make_shared<Pasteboard>(PasteboardName::Drag, std::make_shared<PasteboardMemoryBackend>()))
    , m_location(location)
    , m_operations(sourceOperations)
    , m_source(source) {
    m_pasteboard->writeObjects(PasteboardMimeMapping::itemsFromMimeData(mimeData));
}

DraggingInfo DraggingInfo::fromEvent(const QDropEvent& event) {
    return DraggingInfo(event.mimeData(), event.position(), event.possibleActions(), event.source());
}

QDrag* DraggingInfo::makeDrag(QObject* source, const QList<PasteboardItem>& items, const QImage& image) {
    auto* drag = new QDrag(source);
    // The QDrag takes ownership of the MIME data.
    drag->setMimeData(PasteboardMimeMapping::mimeDataForItems(items));
    if (!image.isNull())
        drag->setPixmap(QPixmap::fromImage(image));
    return drag;
}

} // namespace kit

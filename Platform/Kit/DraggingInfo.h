#pragma once

#include "Platform/Foundation/Pasteboard.h"

#include <QImage>
#include <QPointF>
#include <QPointer>

#include <memory>

class QDrag;
class QDropEvent;
class QMimeData;
class QObject;

namespace kit {

// What a drop target is told about a drag: the drag's own pasteboard (made from the drag's MIME data), where the
// drag is, what the source allows and who the source is when it is in this program.
class DraggingInfo {
public:
    DraggingInfo(const QMimeData* mimeData, const QPointF& location, Qt::DropActions sourceOperations, QObject* source);
    // From a drag-enter, drag-move or drop event, the location in the receiving widget.
    static DraggingInfo fromEvent(const QDropEvent& event);

    std::shared_ptr<Pasteboard> draggingPasteboard() const { return m_pasteboard; }
    QPointF draggingLocation() const { return m_location; }
    Qt::DropActions draggingSourceOperationMask() const { return m_operations; }
    QObject* draggingSource() const { return m_source.data(); }
    int numberOfItems() const { return int(m_pasteboard->pasteboardItems().size()); }

    // A drag carrying the items (not started: call exec on it). Owned by source, as QDrag is.
    static QDrag* makeDrag(QObject* source, const QList<PasteboardItem>& items, const QImage& image = {});

private:
    std::shared_ptr<Pasteboard> m_pasteboard;
    QPointF m_location;
    Qt::DropActions m_operations;
    QPointer<QObject> m_source;
};

} // namespace kit

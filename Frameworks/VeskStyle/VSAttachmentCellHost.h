#pragma once

#include <QRectF>

class QObject;
class QWidget;

// What an attachment cell in styled text asks of the view that hosts it: the zoom to draw at, where its frame lies
// when it has no control view, and a place for the layers it draws with.
class VSAttachmentCellHost {
public:
    virtual ~VSAttachmentCellHost() = default;

    virtual double hostViewUserScale() const = 0;
    virtual QRectF frameInContainerCoordinatesForNilControlViewWithCellFrame(const QRectF& cellFrame,
                                                                             QObject* knownContainer) const = 0;
    virtual void addOrUpdateSublayer(QObject* layer, QWidget* controlView, const QRectF& cellFrame,
                                     QWidget* layerHostingView) = 0;
    virtual void addOrUpdateFloatingLayer(QObject* layer, QWidget* controlView, const QRectF& cellFrame,
                                          QWidget* layerHostingView) = 0;
};

#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kit {

// What a print operation asks of the view it prints (M3), in the view's coordinates: points, origin top left.
// A view that knows its page range gives the rectangle of each page; otherwise the operation tiles its bounds by the
// print info's pagination and lets the view move page breaks through the adjust hooks.
class PrintingView {
public:
    virtual ~PrintingView() = default;

    virtual QRectF bounds() const = 0;

    // True with the range (first and last page, counted from 1) when the view paginates itself.
    virtual bool knowsPageRange(int& first, int& last) {
        (void)first;
        (void)last;
        return false;
    }
    // The part of the view on the page; asked only when the view knows its range.
    virtual QRectF rectForPage(int page) {
        (void)page;
        return {};
    }
    // Where on the paper (points from its top left) the page's rectangle goes; the default places it inside the
    // margins, centred as the print info says.
    virtual QPointF locationOfPrintRect(const QRectF& rect);

    // Automatic pagination: the view may move a proposed break up (or left) to no further than the limit.
    virtual double adjustPageHeightNew(double top, double proposedBottom, double bottomLimit) {
        (void)top;
        (void)bottomLimit;
        return proposedBottom;
    }
    virtual double adjustPageWidthNew(double left, double proposedRight, double rightLimit) {
        (void)left;
        (void)rightLimit;
        return proposedRight;
    }

    // The scale the view's rectangles print at when it knows its range; 0 takes the print info's scaling factor.
    virtual double printScale() const { return 0; }

    virtual void beginDocument() {}
    // Once per run that printed, after the last page.
    virtual void endDocument() {}

    // Draws the part of the view in rect; the painter is translated, scaled and clipped for the page.
    virtual void drawRect(QPainter& painter, const QRectF& rect) = 0;
    // Draws over the whole page (headers, footers), in paper points; after drawRect.
    virtual void drawPageBorderWithSize(QPainter& painter, const QSizeF& borderSize) {
        (void)painter;
        (void)borderSize;
    }
};

} // namespace kit

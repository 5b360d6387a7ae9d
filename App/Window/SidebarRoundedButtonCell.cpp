/*
 * Holds the state of a button's look and paints it in two passes, bezel first and interior second.
 * Requested styles are reduced to four when stored, and the stored style then selects the bezel
 * shape, the size rule and whether alternate content can appear. The highlighted flag turns the
 * outline into a filled shape, and the text colour changes with it to stay readable. Painting is
 * const, so callers set all state before they draw.
 */
#include "App/Window/SidebarRoundedButtonCell.h"

#include "Frameworks/VeskAppKit/VAImageExtensions.h"

#include <QFontMetrics>
#include <QPainter>

#include <stdexcept>

// The constructor and setBezelStyle both map the style, so m_bezelStyle holds only styles that
// bezelShape accepts.
SidebarRoundedButtonCell::SidebarRoundedButtonCell(unsigned long bezelStyle)
    : m_bezelStyle(bezelStyleForRequestedStyle(bezelStyle)) {
    m_highlightsBy = PushInCellMask;
}

// For example, 5 becomes 14 and 13 becomes 12, while 8 and any unknown number such as 0 become 10.
unsigned long SidebarRoundedButtonCell::bezelStyleForRequestedStyle(unsigned long requested) {
    switch (requested) {
    case Disclosure:
    case RoundedDisclosure:
        return RoundedDisclosure;
    case Circular:
        return Circular;
    case RoundRect:
    case Recessed:
    case Inline:
        return RoundRect;
    default:
        return SmallSquare;
    }
}

SidebarRoundedButtonCell::BezelPath SidebarRoundedButtonCell::roundRectBezelPath(double strokeWidth,
                                                                                 double cornerRadius,
                                                                                 const QRectF& frame) {
    BezelPath result;
    // A stroke is centred on its path, so moving the path in by half the line keeps the outer edge
    // inside the frame. A 40 by 22 frame with a stroke of 1 gives a 39 by 21 rectangle and, for a
    // capsule, a radius of 10.5.
    const double inset = strokeWidth / 2.0;
    result.rect = frame.adjusted(inset, inset, -inset, -inset);
    result.radius = cornerRadius == -1.0 ? result.rect.height() / 2.0 : cornerRadius;
    result.lineWidth = strokeWidth;
    result.path.addRoundedRect(result.rect, result.radius, result.radius);
    return result;
}

SidebarRoundedButtonCell::BezelPath SidebarRoundedButtonCell::capsuleBezelPath(double strokeWidth,
                                                                               const QRectF& frame) {
    return roundRectBezelPath(strokeWidth, -1.0, frame);
}

SidebarRoundedButtonCell::BezelPath SidebarRoundedButtonCell::circularBezelPath(double strokeWidth,
                                                                                const QRectF& frame) {
    BezelPath result;
    const double inset = strokeWidth / 2.0;
    result.rect = frame.adjusted(inset, inset, -inset, -inset);
    // The recorded radius follows the height alone; in a frame that is not square the path is
    // still an ellipse across the full width.
    result.radius = result.rect.height() / 2.0;
    result.lineWidth = strokeWidth;
    result.oval = true;
    result.path.addEllipse(result.rect);
    return result;
}

QColor SidebarRoundedButtonCell::bezelColorForBackgroundStyle(int backgroundStyle) {
    return backgroundStyle == Emphasized ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.5);
}

QColor SidebarRoundedButtonCell::foregroundColorForBackgroundStyle(int backgroundStyle) {
    return backgroundStyle == Emphasized ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.75);
}

QColor SidebarRoundedButtonCell::selectedForegroundColorForBackgroundStyle(int backgroundStyle) {
    return backgroundStyle == Emphasized ? QColor::fromRgbF(0.25, 0.25, 0.25, 1.0) : QColor(Qt::white);
}

QSize SidebarRoundedButtonCell::cellSize() const {
    // These styles ignore title, image and font when measured.
    if (isSmallRoundStyle())
        return {17, 17};
    const QFontMetrics metrics(m_font);
    // A title 50 wide in a font 15 high, with a 16 by 16 image, gives 50 + 16 + 4 + 12 = 82 by 16
    // + 6 = 22. The gap of 4 counts only when both are present.
    int width = m_title.isEmpty() ? 0 : metrics.horizontalAdvance(m_title);
    if (!m_image.isNull())
        width += m_image.width() + (m_title.isEmpty() ? 0 : 4);
    return {width + 12, std::max(metrics.height(), m_image.height()) + 6};
}

SidebarRoundedButtonCell::BezelPath SidebarRoundedButtonCell::bezelShape(const QRectF& frame, bool stroke) const {
    // A filled shape has no line to make room for, so its width of 0 leaves the frame without an
    // inset.
    const double width = stroke ? 1.0 : 0.0;
    switch (m_bezelStyle) {
    case Circular:
        return circularBezelPath(width, frame);
    case SmallSquare:
    case RoundedDisclosure:
        return roundRectBezelPath(width, roundRectCornerRadius(), frame);
    case RoundRect:
        return capsuleBezelPath(width, frame);
    default:
        throw std::invalid_argument(QStringLiteral("Unsupported bezel style '%1'").arg(m_bezelStyle).toStdString());
    }
}

void SidebarRoundedButtonCell::drawBezel(QPainter& painter, const QRectF& frame) const {
    const QColor color = bezelColorForBackgroundStyle(m_backgroundStyle);
    // Pushed in means filled, so the shape is requested without a stroke and grows by half a line
    // on each side compared with the outline.
    const BezelPath shape = bezelShape(frame, !m_highlighted);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        painter.fillPath(shape.path, color);
    } else {
        painter.setPen(QPen(color, shape.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.path);
    }
    painter.restore();
}

void SidebarRoundedButtonCell::drawFocusRingMask(QPainter& painter, const QRectF& frame) const {
    // The mask is the filled shape even when the bezel itself is drawn as an outline.
    painter.fillPath(bezelShape(frame, false).path, Qt::black);
}

bool SidebarRoundedButtonCell::looksOn() const {
    // With the default masks, 2 for highlighting and 0 for state, neither side has the contents
    // bit, so this is false even for a pressed button that is on. With a highlight mask of 3,
    // pressing makes it true.
    return ((m_showsStateBy & ContentsCellMask) && m_on) || ((m_highlightsBy & ContentsCellMask) && m_highlighted);
}

QString SidebarRoundedButtonCell::displayedTitle() const {
    // The alternate title is taken even if empty, unlike the alternate image, which has fallbacks.
    return looksOn() ? m_alternateTitle : m_title;
}

QImage SidebarRoundedButtonCell::displayedImage() const {
    if (!looksOn())
        return m_image;
    // An alternate image wins over tinting; a template without one turns white, and any other
    // image stays as it is.
    if (!m_alternateImage.isNull())
        return m_alternateImage;
    return m_imageIsTemplate ? imageByTintingWithColor(m_image, Qt::white) : m_image;
}

QColor SidebarRoundedButtonCell::titleColor() const {
    // The highlighted colour must contrast with the filled bezel: white on half-transparent black
    // normally, dark grey on white when emphasized.
    return m_highlighted ? selectedForegroundColorForBackgroundStyle(m_backgroundStyle)
                         : foregroundColorForBackgroundStyle(m_backgroundStyle);
}

QRectF SidebarRoundedButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& frame) const {
    painter.save();
    painter.setFont(m_font);
    painter.setPen(titleColor());
    painter.drawText(frame, Qt::AlignCenter, title);
    painter.restore();
    // The result is the frame passed in, not the bounds of the text.
    return frame;
}

void SidebarRoundedButtonCell::drawInterior(QPainter& painter, const QRectF& frame) const {
    // Only the small round styles swap in alternate content; the others show a press through the
    // bezel and title colour.
    const QString title = isSmallRoundStyle() ? displayedTitle() : m_title;
    // Elsewhere a template image takes the title's colour (its alpha as the drawing's opacity), as the platform's
    // buttons draw it.
    const bool tinted = !isSmallRoundStyle() && m_imageIsTemplate;
    const QColor tint = titleColor();
    // Building the colour from rgb() drops its alpha, so the tinted image is opaque and the alpha
    // is applied once, as opacity. An unpressed normal button gets a black image drawn at 0.75.
    const QImage image = isSmallRoundStyle() ? displayedImage()
                         : tinted            ? imageByTintingWithColor(m_image, QColor(tint.rgb()))
                                             : m_image;
    // Title and image are both centred in the same frame, and the image, drawn second, lies on top
    // where they overlap.
    if (m_imagePosition != ImageOnly && !title.isEmpty())
        drawTitle(painter, title, frame);
    if (m_imagePosition != NoImage && !image.isNull()) {
        // The size is in points, not pixels: a 32 pixel image with a device pixel ratio of 2
        // measures 16, and in a frame 17 wide it starts 0.5 from the left.
        const QSizeF size = image.deviceIndependentSize();
        const QPointF origin = frame.topLeft() + QPointF(frame.width() / 2.0 - size.width() / 2.0,
                                                         frame.height() / 2.0 - size.height() / 2.0);
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(tinted ? tint.alphaF() : 1.0);
        painter.drawImage(QRectF(origin, size), image);
        painter.restore();
    }
}

void SidebarRoundedButtonCell::draw(QPainter& painter, const QRectF& frame) const {
    drawBezel(painter, frame);
    drawInterior(painter, frame);
}

/*
 * Measures and paints the attachments inside a text document on behalf of Qt's layout, which asks
 * intrinsicSize for the space to reserve and later calls drawObject with the rectangle to fill.
 * Both make the same choice, a picture if the contents decode as one, else an icon with a label,
 * and share the helpers for font and label. A change to the measurements of one must be made in
 * the other, or labels are cut or leave gaps.
 */
#include "Platform/Text/TextAttachmentRenderer.h"

#include "Platform/Text/TextAttachment.h"
#include "Platform/Text/TextDocumentProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextFormat>

namespace kit {

namespace {

constexpr double IconGap = 3;
// A tall picture in a row stays within a screenful.
constexpr double MaxPictureHeight = 600;

// What the character format sets itself wins; the rest comes from the document's default font.
QFont fontOf(QTextDocument* document, const QTextFormat& format) {
    QFont font = document->defaultFont();
    if (format.isCharFormat())
        font = format.toCharFormat().font().resolve(font);
    return font;
}

// Returns 0 when the document has no text width, which callers take as no limit. A width of 300
// with a margin of 4 leaves 292; very narrow documents still get 16.
double availableWidth(QTextDocument* document) {
    const double width = document->textWidth();
    return width > 0 ? std::max(16.0, width - 2 * document->documentMargin()) : 0;
}

// Keeps the proportions and only shrinks. A picture of 2000 x 3000 in a width of 500 becomes 500 x
// 750, then 400 x 600 by the height limit. The second step can only narrow it further, so the
// width still fits.
QSizeF pictureSize(const QImage& image, QTextDocument* document) {
    QSizeF size = image.deviceIndependentSize();
    const double width = availableWidth(document);
    if (width > 0 && size.width() > width)
        size = QSizeF(width, size.height() * width / size.width());
    if (size.height() > MaxPictureHeight)
        size = QSizeF(size.width() * MaxPictureHeight / size.height(), MaxPictureHeight);
    return size;
}

QIcon iconFor(const TextAttachment& attachment) {
    // Without contents the extension alone decides, so no file is opened. The result may still be
    // a null icon when the theme has none of the three names; drawObject then paints its own page.
    const QMimeType type = attachment.contents().isEmpty()
                               ? QMimeDatabase().mimeTypeForFile(attachment.fileName(), QMimeDatabase::MatchExtension)
                               : QMimeDatabase().mimeTypeForFileNameAndData(attachment.fileName(), attachment.contents());
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

QString labelOf(const TextAttachment& attachment) {
    const QString name = attachment.name();
    return name.isEmpty() ? QCoreApplication::translate("TextAttachment", "Attachment") : name;
}

bool isLinked(const TextAttachment& attachment) {
    return !attachment.properties().value(TextAttachmentLinkedFilePathProperty).toString().isEmpty();
}

QFont labelFont(QTextDocument* document, const QTextFormat& format, const TextAttachment& attachment) {
    QFont font = fontOf(document, format);
    // Set in both cases: italics mark linked files, so an ordinary attachment within italic text
    // has an upright label.
    font.setItalic(isLinked(attachment));
    return font;
}

} // namespace

// Never deleted, so the layouts that hold the pointer can use it until the process ends.
TextAttachmentRenderer* TextAttachmentRenderer::shared() {
    static TextAttachmentRenderer* renderer = new TextAttachmentRenderer;
    return renderer;
}

void TextAttachmentRenderer::installOn(QTextDocument* document) {
    if (!document)
        return;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Both handlers are registered together, so finding one is enough. Returning here spares a
    // document that is already set up from being laid out again.
    if (layout->handlerForObject(TextDocumentProperty::AttachmentObjectType) == shared())
        return;
    // Replaces Qt's own image handler in this layout.
    layout->registerHandler(QTextFormat::ImageObject, shared());
    layout->registerHandler(TextDocumentProperty::AttachmentObjectType, shared());
    // Text laid out before the renderer came is measured again.
    if (!document->isEmpty())
        document->markContentsDirty(0, document->characterCount());
}

QSizeF TextAttachmentRenderer::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const TextAttachment attachment = textAttachmentOfFormat(format);
    if (attachment.isNull())
        return {};
    if (const QImage image = attachment.image(); !image.isNull())
        return pictureSize(image, document);
    const QFontMetricsF metrics(labelFont(document, format, attachment));
    // The icon is a square as high as a line of the label. A font height of 16.4 gives 17, and
    // with a label 80 wide the whole is 17 + 3 + 80 = 100.
    const double icon = std::ceil(metrics.height());
    double width = icon + IconGap + metrics.horizontalAdvance(labelOf(attachment));
    // A label too long for the line is not wrapped; drawObject elides it to the width left here.
    if (const double available = availableWidth(document); available > 0)
        width = std::min(width, available);
    return QSizeF(width, icon);
}

void TextAttachmentRenderer::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                        const QTextFormat& format) {
    const TextAttachment attachment = textAttachmentOfFormat(format);
    if (attachment.isNull())
        return;
    if (const QImage image = attachment.image(); !image.isNull()) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, image);
        painter->restore();
        return;
    }
    painter->save();
    // Recovers the icon's side from the height that intrinsicSize returned, so the text starts
    // where it was measured to.
    const double side = rect.height();
    const QRectF iconRect(rect.left(), rect.top(), side, side);
    const QIcon icon = iconFor(attachment);
    if (!icon.isNull()) {
        icon.paint(painter, iconRect.toRect());
    } else {
        // No icon theme: a page with a folded corner.
        QPainterPath page;
        // For a side of 20 the page is 12 wide and 16.8 high, with a fold of 4.2.
        const QRectF r = iconRect.adjusted(side * 0.2, side * 0.08, -side * 0.2, -side * 0.08);
        const double fold = r.width() * 0.35;
        page.moveTo(r.topLeft());
        page.lineTo(r.right() - fold, r.top());
        page.lineTo(r.right(), r.top() + fold);
        page.lineTo(r.bottomRight());
        page.lineTo(r.bottomLeft());
        page.closeSubpath();
        // Keeps the current colour, since the label below is drawn with this pen too.
        painter->setPen(QPen(painter->pen().color(), 1));
        painter->setBrush(Qt::white);
        painter->drawPath(page);
    }
    // Must come before drawText, whose eliding measures with the painter's font. Eliding in the
    // middle keeps the file extension visible.
    painter->setFont(labelFont(document, format, attachment));
    const QRectF textRect(iconRect.right() + IconGap, rect.top(), rect.width() - side - IconGap, rect.height());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      QFontMetricsF(painter->font())
                          .elidedText(labelOf(attachment), Qt::ElideMiddle, textRect.width()));
    painter->restore();
}

} // namespace kit

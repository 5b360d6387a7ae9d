#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

namespace kit {

// Draws the attachments of a text document built from an attributed string: a picture scaled down to the text
// width (never up), any other file as its icon and name (a linked file's name in italics). One shared renderer
// serves every document; install it on each document whose layout shows attachments.
class TextAttachmentRenderer : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Registers the renderer with the document's layout (pictures and file attachments). Safe to call again.
    static void installOn(QTextDocument* document);

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int positionInDocument,
                    const QTextFormat& format) override;

private:
    static TextAttachmentRenderer* shared();
};

} // namespace kit

/*
 * Edits a mix of text and tokens in a text document, where a token is one object replacement
 * character whose format carries the represented object. objectsInRange turns document ranges into
 * lists of strings and objects, and insertObjectsAt does the reverse; the value, the selection,
 * pasting and tokenizing are built on these two. An optional delegate supplies display strings,
 * styles, menus and conversions, and the renderer draws tokens from what it says. A press on a
 * token selects it, and a release close by opens its menu.
 */
#include "Platform/Kit/TokenField.h"

#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PasteboardMimeMapping.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

namespace kit {

// Counted from UserObject and UserProperty, the start of the ranges Qt leaves to applications, so
// they do not collide with Qt's own types.
const int TokenField::TokenObjectType = QTextFormat::UserObject + 17;
const int TokenField::TokenObjectProperty = QTextFormat::UserProperty + 17;

namespace {
constexpr QChar ObjectCharacter = QChar::ObjectReplacementCharacter;
constexpr qreal ChipPadding = 5;
} // namespace

// Draws a token as a rounded chip (or as plain text for the plain-text style), with a small arrow when it has a menu.
class TokenObjectRenderer : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The field is the parent and deletes the renderer, which is why a plain pointer to the field
    // is enough.
    explicit TokenObjectRenderer(TokenField* field) : QObject(field), m_field(field) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        const QFontMetricsF metrics(format.toCharFormat().font());
        const Look look = lookOf(format);
        // For text 40 wide and a font height of 15, a chip with a menu is 40 + 10 + 9 = 59 wide
        // and 17 high. The drawing code uses up this same room, so the two must change together.
        const qreal width = metrics.horizontalAdvance(look.text) + (look.chip ? 2 * ChipPadding : 0) +
                            (look.menu ? metrics.height() * 0.6 : 0);
        return {width, metrics.height() + (look.chip ? 2 : 0)};
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override {
        const Look look = lookOf(format);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(format.toCharFormat().font());
        const QPalette palette = m_field->palette();
        QRectF textRect = rect;
        if (look.chip) {
            QPainterPath chip;
            // The half-pixel inset puts the one-pixel outline on pixel centres and inside the
            // rectangle. A radius of half the height makes the ends round.
            chip.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2, rect.height() / 2);
            painter->fillPath(chip, palette.color(QPalette::Highlight).lighter(170));
            painter->setPen(palette.color(QPalette::Highlight));
            painter->drawPath(chip);
            textRect.adjust(ChipPadding, 0, -ChipPadding, 0);
        }
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, look.text);
        if (look.menu) {
            const qreal size = rect.height() * 0.25;
            // In a chip 20 high the arrow is 10 wide and 5 high, its right corner at the edge of
            // the text area and its tip 2.5 below the centre.
            const QPointF tip(textRect.right() - size, rect.center().y() + size / 2);
            QPainterPath arrow;
            arrow.moveTo(tip + QPointF(-size, -size));
            arrow.lineTo(tip + QPointF(size, -size));
            arrow.lineTo(tip);
            arrow.closeSubpath();
            painter->fillPath(arrow, palette.color(QPalette::Text));
        }
        painter->restore();
    }

private:
    struct Look {
        QString text;
        bool chip = true;
        bool menu = false;
    };
    // Asked anew for each measuring and drawing, with nothing cached, so the two agree only while
    // the delegate's answers stay the same. Without a delegate a token is a chip with the object's
    // own string and no menu.
    Look lookOf(const QTextFormat& format) const {
        const QVariant object = format.property(TokenField::TokenObjectProperty);
        TokenFieldDelegate* delegate = m_field->delegate();
        Look look;
        look.text = delegate ? delegate->displayStringForRepresentedObject(*m_field, object) : object.toString();
        look.chip = !delegate || delegate->styleForRepresentedObject(*m_field, object) == TokenStyle::Default;
        // A plain-text token gets no arrow, though showMenuForTokenAt opens its menu all the same.
        look.menu = look.chip && delegate && delegate->hasMenuForRepresentedObject(*m_field, object);
        return look;
    }
    TokenField* m_field;
};

TokenField::TokenField(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->documentLayout()->registerHandler(TokenObjectType, new TokenObjectRenderer(this));
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // setObjectValue changes the document in several steps and reports them itself once at the
        // end, so these signals are held back meanwhile.
        if (m_settingValue)
            return;
        if (m_delegate)
            m_delegate->controlTextDidChange(*this);
        emit textDidChange();
    });
}

TokenField::~TokenField() {
    if (m_openMenu)
        m_openMenu->deleteLater();
}

QSize TokenField::sizeHint() const {
    return {240, fontMetrics().height() * 2 + 8};
}

void TokenField::setEditable(bool editable) {
    setReadOnly(!editable);
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse);
}

void TokenField::setBezeled(bool bezeled) {
    setFrameShape(bezeled ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TokenField::setDrawsBackground(bool draws) {
    viewport()->setAutoFillBackground(draws);
    setAttribute(Qt::WA_TranslucentBackground, !draws);
    if (!draws)
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
}

// Joins neighbouring text and closes it whenever a token comes: "ab", a token and "c" give the
// string "ab", the object and the string "c". Empty strings are not listed.
QVariantList TokenField::objectsInRange(int start, int end) const {
    QVariantList objects;
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && block.position() >= start && block.position() <= end)
            text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the range. One at 4 with length 6 and a range from 6 to 20
            // gives 6 to 10, so four characters from offset 2.
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            const QString piece = fragment.text().mid(from - fragment.position(), to - from);
            if (fragment.charFormat().objectType() == TokenObjectType) {
                const QVariant object = fragment.charFormat().property(TokenObjectProperty);
                // Neighbouring characters with equal formats share a fragment, so two tokens of
                // the same object may arrive together. Going by character keeps them two objects.
                for (QChar c : piece) {
                    if (c != ObjectCharacter) {
                        text += c;
                        continue;
                    }
                    if (!text.isEmpty())
                        objects << text;
                    text.clear();
                    objects << object;
                }
            } else {
                text += piece;
            }
        }
    }
    if (!text.isEmpty())
        objects << text;
    return objects;
}

QVariantList TokenField::objectValue() const {
    // The count includes the final paragraph separator, which belongs to no fragment, so the end
    // may lie past the text.
    return objectsInRange(0, document()->characterCount());
}

QVariantList TokenField::selectedObjects() const {
    const QTextCursor cursor = textCursor();
    return objectsInRange(cursor.selectionStart(), cursor.selectionEnd());
}

// Strings as plain text, anything else as one token character holding the object.
void TokenField::insertObjectsAt(QTextCursor& cursor, const QVariantList& objects) {
    for (const QVariant& object : objects) {
        if (object.typeId() == QMetaType::QString) {
            // The empty format is needed after a token; otherwise the text would inherit the
            // token's type and object.
            cursor.insertText(object.toString(), QTextCharFormat());
            continue;
        }
        QTextCharFormat format;
        format.setObjectType(TokenObjectType);
        format.setProperty(TokenObjectProperty, object);
        cursor.insertText(QString(ObjectCharacter), format);
    }
}

void TokenField::setObjectValue(const QVariantList& objects) {
    m_settingValue = true;
    // This drops the undo history as well, so Undo cannot bring back the previous value.
    clear();
    QTextCursor cursor(document());
    insertObjectsAt(cursor, objects);
    m_settingValue = false;
    setTextCursor(cursor);
    if (m_delegate)
        m_delegate->controlTextDidChange(*this);
    emit textDidChange();
}

void TokenField::insertObjects(const QVariantList& objects) {
    QTextCursor cursor = textCursor();
    // The edit block makes removal and insertion one undo step and one change notification.
    cursor.beginEditBlock();
    // The objects replace the selection, which tokenizeBeforeCursor relies on to swap typed text
    // for a token.
    cursor.removeSelectedText();
    insertObjectsAt(cursor, objects);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QString TokenField::stringValue() const {
    QString text;
    for (const QVariant& object : objectValue())
        text += object.typeId() == QMetaType::QString || !m_delegate
                    ? object.toString()
                    : m_delegate->displayStringForRepresentedObject(const_cast<TokenField&>(*this), object);
    return text;
}

int TokenField::tokenPositionAt(const QPoint& point) const {
    // The hit is a cursor position between characters: on the right half of a token at 5 it is 6,
    // so the position before is tried too. A miss gives -1, and both candidates are skipped.
    const int position = document()->documentLayout()->hitTest(point, Qt::ExactHit);
    for (int candidate : {position, position - 1}) {
        if (candidate < 0)
            continue;
        QTextCursor cursor(document());
        cursor.setPosition(candidate);
        cursor.setPosition(candidate + 1, QTextCursor::KeepAnchor);
        if (cursor.selectedText() == QString(ObjectCharacter) &&
            cursor.charFormat().objectType() == TokenObjectType)
            return candidate; // a cursor's format is the character's before it: the token's

    }
    return -1;
}

void TokenField::showMenuForTokenAt(int position) {
    if (!m_delegate || position < 0)
        return;
    QTextCursor cursor(document());
    // A cursor reports the format of the character before it, so it has to stand behind the token
    // to read its object.
    cursor.setPosition(position + 1);
    const QVariant object = cursor.charFormat().property(TokenObjectProperty);
    if (!m_delegate->hasMenuForRepresentedObject(*this, object))
        return;
    Menu* menu = m_delegate->menuForRepresentedObject(*this, object);
    if (!menu)
        return;
    if (m_openMenu)
        m_openMenu->deleteLater();
    m_openMenu = menu;
    // The menu is deleted once it hides, so the delegate must not count on using it again.
    // Deferring the deletion lets a chosen action run first.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // Back to the token's left edge, so the menu opens below its start.
    cursor.setPosition(position);
    menu->popUpContextMenu(viewport()->mapToGlobal(cursorRect(cursor).bottomLeft()));
}

void TokenField::mousePressEvent(QMouseEvent* event) {
    m_pressedToken = -1;
    if (event->button() == Qt::LeftButton) {
        const int token = tokenPositionAt(event->position().toPoint());
        if (token >= 0) {
            // The token becomes the selection, so that moving the mouse drags it and a click opens its menu.
            QTextCursor selection(document());
            selection.setPosition(token);
            selection.setPosition(token + 1, QTextCursor::KeepAnchor);
            setTextCursor(selection);
            m_pressedToken = token;
            m_pressPosition = event->position().toPoint();
        }
    }
    // Must follow the selection above: the base class sees a press on selected text and prepares a
    // drag instead of moving the cursor.
    QTextEdit::mousePressEvent(event);
}

void TokenField::mouseReleaseEvent(QMouseEvent* event) {
    const int token = m_pressedToken;
    m_pressedToken = -1;
    QTextEdit::mouseReleaseEvent(event);
    // Small movements still count as a click: 2 across and 1 down make 3 and open the menu, 3 and
    // 1 make 4 and do not.
    if (token >= 0 && (event->position().toPoint() - m_pressPosition).manhattanLength() < 4)
        showMenuForTokenAt(token);
}

void TokenField::keyPressEvent(QKeyEvent* event) {
    // The character is swallowed even when nothing becomes a token. This test comes before the one
    // for Return, so a Return listed among the tokenizing characters tokenizes.
    if (isEditable() && !m_tokenizing.isEmpty() && event->text().size() == 1 && m_tokenizing.contains(event->text())) {
        tokenizeBeforeCursor();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore(); // one line of tokens: Return belongs to the panel
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TokenField::tokenizeBeforeCursor() {
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    int start = end;
    // The plain text has one character per document position, tokens included, so its indexes can
    // be used as cursor positions.
    const QString all = document()->toPlainText();
    // Goes back to the nearest token or the start. With a token at 0, "ann" after it and the
    // cursor at 4, start becomes 1.
    while (start > 0 && all.at(start - 1) != ObjectCharacter)
        --start;
    const QString typed = all.mid(start, end - start).trimmed();
    if (typed.isEmpty())
        return;
    const QVariant object = m_delegate ? m_delegate->representedObjectForEditingString(*this, typed) : QVariant(typed);
    if (!object.isValid() || object.typeId() == QMetaType::QString)
        return; // a string stays literal text
    // The whole untrimmed stretch is selected, so spaces around the typed text go away with it.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    insertObjects({object});
}

QMimeData* TokenField::createMimeDataFromSelection() const {
    const QVariantList objects = selectedObjects();
    // A scratch pasteboard lets the delegate write in its usual way; it is released as soon as the
    // contents are converted.
    auto pasteboard = Pasteboard::pasteboardWithUniqueName();
    auto* self = const_cast<TokenField*>(this);
    QMimeData* data = nullptr;
    if (m_delegate && m_delegate->writeRepresentedObjectsToPasteboard(*self, objects, *pasteboard))
        data = PasteboardMimeMapping::mimeDataForItems(pasteboard->pasteboardItems());
    pasteboard->releaseGlobally();
    if (!data)
        data = new QMimeData;
    // Text is added when the delegate wrote none, so the selection can also be pasted where the
    // objects mean nothing.
    if (!data->hasText()) {
        QString text;
        for (const QVariant& object : objects)
            text += object.typeId() == QMetaType::QString || !m_delegate
                        ? object.toString()
                        : m_delegate->displayStringForRepresentedObject(*self, object);
        data->setText(text);
    }
    return data;
}

bool TokenField::canInsertFromMimeData(const QMimeData* source) const {
    // Any format is let through, because only the delegate can tell whether it reads it;
    // insertFromMimeData asks it.
    return isEditable() && source && (source->hasText() || !source->formats().isEmpty());
}

void TokenField::insertFromMimeData(const QMimeData* source) {
    if (!isEditable() || !source)
        return;
    // No value and an empty list differ: the first leaves the field alone, while the second still
    // removes the selection through insertObjects.
    std::optional<QVariantList> objects;
    if (m_delegate) {
        auto pasteboard = Pasteboard::pasteboardWithUniqueName();
        pasteboard->writeObjects(PasteboardMimeMapping::itemsFromMimeData(source));
        objects = m_delegate->readFromPasteboard(*this, *pasteboard);
        pasteboard->releaseGlobally();
    } else if (source->hasText()) {
        objects = QVariantList{source->text()};
    }
    if (objects)
        insertObjects(*objects);
}

} // namespace kit

#include "TokenField.moc"

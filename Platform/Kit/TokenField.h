#pragma once

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>

#include <optional>

namespace kit {

class Menu;
class Pasteboard;
class TokenField;

enum class TokenStyle { Default, PlainText };

// What a token field asks of its delegate. Represented objects are QVariants; typed text is a QString.
class TokenFieldDelegate {
public:
    virtual ~TokenFieldDelegate() = default;
    virtual QString displayStringForRepresentedObject(TokenField&, const QVariant& object) { return object.toString(); }
    virtual QVariant representedObjectForEditingString(TokenField&, const QString& string) { return string; }
    virtual bool hasMenuForRepresentedObject(TokenField&, const QVariant&) { return false; }
    // A new menu, owned by the caller.
    virtual Menu* menuForRepresentedObject(TokenField&, const QVariant&) { return nullptr; }
    virtual TokenStyle styleForRepresentedObject(TokenField&, const QVariant&) { return TokenStyle::Default; }
    // Copying and dragging: false leaves the pasteboard to the field's plain text.
    virtual bool writeRepresentedObjectsToPasteboard(TokenField&, const QVariantList&, Pasteboard&) { return false; }
    // Pasting and dropping: the objects to insert, or none to insert nothing.
    virtual std::optional<QVariantList> readFromPasteboard(TokenField&, const Pasteboard&) { return std::nullopt; }
    virtual void controlTextDidChange(TokenField&) {}
};

// A field of tokens (shown as chips; a press on one with a menu pops the menu up) with literal text between them.
// Typed text stays text unless a character of the tokenizing set ends it, which turns the text before it into a
// token. Copy, paste, drag and drop carry represented objects through the delegate.
class TokenField : public QTextEdit {
    Q_OBJECT
public:
    explicit TokenField(QWidget* parent = nullptr);
    ~TokenField() override;

    TokenFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TokenFieldDelegate* delegate) { m_delegate = delegate; }

    // Tokens and literal strings in order; adjacent text is one string.
    QVariantList objectValue() const;
    void setObjectValue(const QVariantList& objects);
    // The text as shown: tokens by their display strings.
    QString stringValue() const;

    // Characters that end a token while typing; empty (the default here) never tokenizes.
    QString tokenizingCharacterSet() const { return m_tokenizing; }
    void setTokenizingCharacterSet(const QString& characters) { m_tokenizing = characters; }

    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);
    void setBezeled(bool bezeled);
    void setDrawsBackground(bool draws);

    // Inserts the objects at the insertion point, replacing the selection.
    void insertObjects(const QVariantList& objects);
    // The objects of the selection, in order.
    QVariantList selectedObjects() const;
    // Where the token at a point is, or -1.
    int tokenPositionAt(const QPoint& point) const;
    // Pops up the token's menu (when the delegate has one) below it.
    void showMenuForTokenAt(int position);

    static const int TokenObjectType;
    static const int TokenObjectProperty;

signals:
    void textDidChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QSize sizeHint() const override;

private:
    friend class TokenObjectRenderer;
    QVariantList objectsInRange(int start, int end) const;
    static void insertObjectsAt(QTextCursor& cursor, const QVariantList& objects);
    void tokenizeBeforeCursor();
    TokenFieldDelegate* m_delegate = nullptr;
    QString m_tokenizing;
    bool m_settingValue = false;
    QPointer<Menu> m_openMenu;
    int m_pressedToken = -1;
    QPoint m_pressPosition;
};

} // namespace kit

#pragma once

#include "Platform/Kit/Responder.h"
#include "Platform/Text/AttributedString.h"

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QVariant>

#include <optional>

namespace kit {

class Menu;

// The key of a key-equivalent character: "\r" Return, "\t" Tab, U+F700.. the arrows and function keys (the
// platform's function-key characters), printable ASCII by itself. And the character back from a key.
std::optional<Qt::Key> keyForKeyEquivalentCharacter(QChar c);
std::optional<QChar> keyEquivalentCharacterForKey(Qt::Key key);

// A menu item's title as shown, with the untranslated text it was made from.
struct MenuItemTitle {
    QString title;
    QString sourceTitle;
    operator const QString&() const { return title; } // NOLINT(google-explicit-constructor)
};

// A control's three-way state: on shows a check, off nothing, mixed a dash.
enum class ControlState { Off = 0, On = 1, Mixed = -1 };

// One menu item on a QAction. The item sends its action to its target, or along the responder chain when the
// target is null (first responder). Ownership: the menu holding the item is its Qt parent; a submenu is owned by
// its item.
class MenuItem : public QAction, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit MenuItem(const QString& title = {}, const QString& action = {}, const QString& keyEquivalent = {},
                      QObject* parent = nullptr);
    static MenuItem* separatorItem(QObject* parent = nullptr);
    // A new item like this one (title, action, target, tag, state, represented object, image, key equivalent,
    // tool tip, hidden, alternate), with a copy of its submenu.
    MenuItem* copy(QObject* parent = nullptr) const;
    ~MenuItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // A title with fonts and colours: kept for whoever draws it; the menu shows its characters as the title.
    const AttributedString& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(const AttributedString& title);
    // The untranslated text the title was made from, else the title itself: menu paths that stay the same in
    // every language.
    QString sourceTitle() const { return m_sourceTitle.isEmpty() ? m_title : m_sourceTitle; }
    void setSourceTitle(const QString& sourceTitle) { m_sourceTitle = sourceTitle; }

    // Enabled as validation left it (Qt's own flag also turns off while the item is hidden).
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    QString action() const override { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    Responder* target() const { return m_target.get(); }
    void setTarget(Responder* target) { m_target = target; }

    int tag() const override { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    ControlState state() const { return m_state; }
    void setState(ControlState state);

    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level);

    // Key equivalent: a character ("s", "S" implies Shift) and a modifier mask (Control stands for the command key).
    QString keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key);
    Qt::KeyboardModifiers keyEquivalentModifierMask() const { return m_modifierMask; }
    void setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask);
    QKeySequence keySequence() const;

    // An alternate replaces the item before it while its extra modifiers are held when the menu opens.
    bool isAlternate() const { return m_alternate; }
    void setAlternate(bool alternate) { m_alternate = alternate; }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isSeparatorItem() const { return isSeparator(); }
    bool hasSubmenu() const;
    Menu* submenu() const;
    void setSubmenu(Menu* submenu); // takes ownership
    Menu* menu() const;             // the menu holding this item

    // Sends the action as a choice of this item would: to the target or along the chain. Answers whether sent.
    bool performAction();

    Kind itemKind() const override { return Kind::MenuItem; }
    QObject* itemObject() override { return this; }

private:
    friend class Menu;
    void updatePresentation();
    void setShownAsAlternate(bool shown); // by the menu while opening

    QString m_title;
    QString m_sourceTitle;
    AttributedString m_attributedTitle;
    QString m_action;
    ResponderRef m_target;
    int m_tag = 0;
    ControlState m_state = ControlState::Off;
    QVariant m_representedObject;
    QImage m_image;
    int m_indentationLevel = 0;
    QString m_keyEquivalent;
    Qt::KeyboardModifiers m_modifierMask = Qt::ControlModifier;
    bool m_alternate = false;
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_suppressedByAlternate = false;
    QPointer<Menu> m_submenu;
};

} // namespace kit

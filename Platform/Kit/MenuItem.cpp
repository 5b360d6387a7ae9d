/*
 * Keeps a menu item's own state beside the QAction it is built on and pushes that state into Qt
 * whenever it changes. Title, state, image and indentation all go through updatePresentation,
 * while the key equivalent and its mask meet in keySequence, which sets the shortcut. When Qt
 * triggers the action, performAction passes the item to the application as sender. A submenu hangs
 * on its item and is deleted with it or when replaced.
 */
#include "Platform/Kit/MenuItem.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace kit {

namespace {
// Built on first use rather than at load time, because a QPixmap needs the GUI application to
// exist. The dash is 8 by 2 pixels, centred in the 16 by 16 square.
QIcon mixedStateIcon() {
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(QRect(4, 7, 8, 2), Qt::black);
        return QIcon(pixmap);
    }();
    return icon;
}


// Qt reads a single ampersand in action text as a mnemonic mark, so "Cut & Paste" becomes "Cut &&
// Paste" to show as written.
QString escapedForMenu(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

std::optional<Qt::Key> keyForKeyEquivalentCharacter(QChar c) {
    const char16_t u = c.unicode();
    switch (u) {
    case u'\r':
    case u'\n':
        return Qt::Key_Return;
    case u'\t':
        return Qt::Key_Tab;
    case 0x1b:
        return Qt::Key_Escape;
    case 0x08:
    case 0x7f:
        return Qt::Key_Backspace;
    case u' ':
        return Qt::Key_Space;
    case 0xF700:
        return Qt::Key_Up;
    case 0xF701:
        return Qt::Key_Down;
    case 0xF702:
        return Qt::Key_Left;
    case 0xF703:
        return Qt::Key_Right;
    case 0xF728:
        return Qt::Key_Delete;
    case 0xF729:
        return Qt::Key_Home;
    case 0xF72B:
        return Qt::Key_End;
    case 0xF72C:
        return Qt::Key_PageUp;
    case 0xF72D:
        return Qt::Key_PageDown;
    default:
        break;
    }
    // The function keys are consecutive on both sides, so an offset is enough: 0xF707 is 3 past
    // the start and gives F4, and the last, 0xF726, gives F35.
    if (u >= 0xF704 && u <= 0xF726)
        return Qt::Key(Qt::Key_F1 + (u - 0xF704));
    // Qt's codes for printable ASCII are the characters themselves with letters in upper case, so
    // "s" and "S" both give Key_S. The case is lost here; keySequence turns it into Shift.
    if (u > 0x20 && u < 0x7f)
        return Qt::Key(QChar(u).toUpper().unicode());
    return std::nullopt;
}

// Not an exact inverse: Enter and Return both give "\r", and Backspace gives 0x08 even if it came
// from 0x7f. A letter comes back in upper case, which keySequence would read as including Shift.
std::optional<QChar> keyEquivalentCharacterForKey(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Tab:
        return QChar(u'\t');
    case Qt::Key_Escape:
        return QChar(char16_t(0x1b));
    case Qt::Key_Backspace:
        return QChar(char16_t(0x08));
    case Qt::Key_Space:
        return QChar(u' ');
    case Qt::Key_Up:
        return QChar(char16_t(0xF700));
    case Qt::Key_Down:
        return QChar(char16_t(0xF701));
    case Qt::Key_Left:
        return QChar(char16_t(0xF702));
    case Qt::Key_Right:
        return QChar(char16_t(0xF703));
    case Qt::Key_Delete:
        return QChar(char16_t(0xF728));
    case Qt::Key_Home:
        return QChar(char16_t(0xF729));
    case Qt::Key_End:
        return QChar(char16_t(0xF72B));
    case Qt::Key_PageUp:
        return QChar(char16_t(0xF72C));
    case Qt::Key_PageDown:
        return QChar(char16_t(0xF72D));
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QChar(char16_t(0xF704 + (key - Qt::Key_F1)));
    if (key > 0x20 && key < 0x7f)
        return QChar(char16_t(key)); // letters in upper case, as Qt names them
    return std::nullopt;
}

MenuItem::MenuItem(const QString& title, const QString& action, const QString& keyEquivalent, QObject* parent)
    : QAction(parent)
    , m_title(title)
    , m_action(action) {
    setShortcutContext(Qt::WidgetShortcut); // key equivalents go through Menu::performKeyEquivalent
    setKeyEquivalent(keyEquivalent);
    updatePresentation();
    // With the item itself as context, the connection ends when the item is destroyed.
    connect(this, &QAction::triggered, this, [this] { performAction(); });
}

MenuItem* MenuItem::separatorItem(QObject* parent) {
    auto* item = new MenuItem({}, {}, {}, parent);
    item->setSeparator(true);
    return item;
}

// Setters are used where the QAction must follow the value, plain assignments where only the field
// matters. A separator carries nothing over but being one. Suppression by an alternate is not
// copied, so the new item starts out unsuppressed.
MenuItem* MenuItem::copy(QObject* parent) const {
    if (isSeparator())
        return separatorItem(parent);
    auto* item = new MenuItem(m_title, m_action, m_keyEquivalent, parent);
    item->m_sourceTitle = m_sourceTitle;
    // Setting an empty attributed title would also overwrite the plain title passed to the
    // constructor with an empty string.
    if (!m_attributedTitle.string().isEmpty())
        item->setAttributedTitle(m_attributedTitle);
    item->setKeyEquivalentModifierMask(m_modifierMask);
    item->m_target = m_target;
    item->m_tag = m_tag;
    item->setState(m_state);
    item->m_representedObject = m_representedObject;
    item->setImage(m_image);
    item->setIndentationLevel(m_indentationLevel);
    item->setToolTip(toolTip());
    item->m_alternate = m_alternate;
    item->setEnabled(m_enabled);
    item->setHidden(m_hidden);
    if (Menu* submenu = m_submenu.data()) {
        // Made without a parent because setSubmenu below hands it to the new item. The children
        // are copied recursively, so nested submenus are duplicated too; the submenu's delegate is
        // not carried over.
        auto* menuCopy = new Menu(submenu->title());
        menuCopy->setAutoenablesItems(submenu->autoenablesItems());
        for (MenuItem* child : submenu->items())
            menuCopy->addItem(child->copy(menuCopy));
        item->setSubmenu(menuCopy);
    }
    return item;
}

MenuItem::~MenuItem() {
    // The QPointer is null if the submenu was already destroyed elsewhere, which makes this a
    // harmless delete of null.
    delete m_submenu.data();
}

void MenuItem::setAttributedTitle(const AttributedString& title) {
    m_attributedTitle = title;
    setTitle(title.string());
}

void MenuItem::setTitle(const QString& title) {
    m_title = title;
    if (m_submenu)
        m_submenu->setTitle(title);
    updatePresentation();
}

// QAction::setEnabled is not virtual: a call through a QAction pointer changes Qt's flag but
// leaves m_enabled, and so isEnabled, as it was.
void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    QAction::setEnabled(enabled);
}

void MenuItem::setState(ControlState state) {
    m_state = state;
    updatePresentation();
}

void MenuItem::setImage(const QImage& image) {
    m_image = image;
    updatePresentation();
}

void MenuItem::setIndentationLevel(int level) {
    m_indentationLevel = qBound(0, level, 15);
    updatePresentation();
}

void MenuItem::setKeyEquivalent(const QString& key) {
    m_keyEquivalent = key;
    setShortcut(keySequence());
}

void MenuItem::setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask) {
    m_modifierMask = mask;
    setShortcut(keySequence());
}

// Gives an empty sequence, meaning no shortcut, unless the key equivalent is exactly one character
// with a known key. With the default mask "s" gives Control+S and "S" gives Control+Shift+S.
QKeySequence MenuItem::keySequence() const {
    if (m_keyEquivalent.size() != 1)
        return {};
    const QChar c = m_keyEquivalent.at(0);
    const std::optional<Qt::Key> key = keyForKeyEquivalentCharacter(c);
    if (!key)
        return {};
    Qt::KeyboardModifiers mods =
        m_modifierMask & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (c.isLetter() && c.isUpper())
        mods |= Qt::ShiftModifier; // "S" is shift-s
    return QKeySequence(QKeyCombination(mods, *key));
}

void MenuItem::setHidden(bool hidden) {
    m_hidden = hidden;
    setVisible(!m_hidden && !m_suppressedByAlternate);
}

// Suppression is kept apart from m_hidden so that switching alternates can't reveal an item hidden
// through setHidden: such an item stays invisible even when shown is true.
void MenuItem::setShownAsAlternate(bool shown) {
    // For an alternate: shown replaces its base; for a base: hidden while its alternate shows.
    m_suppressedByAlternate = !shown;
    setVisible(!m_hidden && !m_suppressedByAlternate);
}

void MenuItem::setSubmenu(Menu* submenu) {
    // Without this return, setting the same menu again would delete it below while it is still
    // attached.
    if (m_submenu == submenu)
        return;
    Menu* old = m_submenu.data();
    m_submenu = submenu;
    setMenu(static_cast<QMenu*>(submenu));
    // Deleted only after the action has been switched over, so the QAction doesn't point at a
    // destroyed menu. Passing null detaches and deletes the current submenu.
    delete old;
    if (submenu) {
        submenu->setTitle(m_title);
        submenu->m_supermenuItem = this;
    }
}

bool MenuItem::hasSubmenu() const {
    return !m_submenu.isNull();
}

Menu* MenuItem::submenu() const {
    return m_submenu.data();
}

// The Qt parent is tried first; an item parented elsewhere is found through the objects the action
// was added to, where the first Menu wins. Null when neither gives one.
Menu* MenuItem::menu() const {
    if (auto* owner = qobject_cast<Menu*>(parent()))
        return owner;
    for (QObject* object : associatedObjects()) {
        if (auto* m = qobject_cast<Menu*>(object))
            return m;
    }
    return nullptr;
}

bool MenuItem::performAction() {
    if (m_action.isEmpty() || m_target.isExpired())
        return false; // an item whose own target is gone sends nothing rather than reach someone else
    return Application::shared().sendAction(m_action, m_target.get(), this);
}

// Rebuilds text, check and icon together from the fields, so a setter needs only to store its
// value and call this. The escaping and the indent of four spaces per level (level 2 gives eight)
// touch only the shown text; m_title stays as set.
void MenuItem::updatePresentation() {
    setText(escapedForMenu(QString(m_indentationLevel * 4, QLatin1Char(' ')) + m_title));
    const bool on = m_state == ControlState::On;
    setCheckable(on);
    setChecked(on);
    // The image takes precedence over the dash, so a mixed item with an image shows only the
    // image. The empty icon in the last branch removes a dash or image left from before.
    if (!m_image.isNull())
        setIcon(QIcon(QPixmap::fromImage(m_image)));
    else if (m_state == ControlState::Mixed)
        setIcon(mixedStateIcon());
    else
        setIcon(QIcon());
}

} // namespace kit

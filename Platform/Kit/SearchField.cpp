#include "Platform/Kit/SearchField.h"

#include "Platform/Kit/Menu.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

namespace kit {

SearchField::SearchField(QWidget* parent)
    : TextField({}, parent) {
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &SearchField::textDidChange);
    // Return sends unless each keystroke already did; the base's Return connection sends too, so undo that one.
    disconnect(this, &QLineEdit::returnPressed, nullptr, nullptr);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        noteRecent();
        if (!m_immediately || m_whole)
            sendAction();
    });
}

SearchField::~SearchField() {
    delete m_menu.data();
}

Menu* SearchField::searchMenuTemplate() const {
    return m_menu.data();
}

void SearchField::setSearchMenuTemplate(Menu* menu) {
    if (m_menu == menu)
        return;
    // Later: the old menu may be the one whose item is being chosen (a scope item rebuilds the menu).
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu;
    if (menu)
        ensureSearchButton();
    if (m_menuAction)
        m_menuAction->setVisible(menu != nullptr || m_hasButtonImage);
}

void SearchField::ensureSearchButton() {
    if (m_menuAction)
        return;
    m_menuAction =
        QLineEdit::addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    connect(m_menuAction, &QAction::triggered, this, [this] { showSearchMenu(); });
}

QIcon SearchField::searchButtonImage() const {
    return m_menuAction ? m_menuAction->icon() : QIcon();
}

void SearchField::setSearchButtonImage(const QIcon& image) {
    ensureSearchButton();
    m_hasButtonImage = !image.isNull();
    m_menuAction->setIcon(image);
    m_menuAction->setVisible(m_menu || m_hasButtonImage);
}

void SearchField::showSearchMenu() {
    if (m_menu)
        m_menu->popUpContextMenu(mapToGlobal(QPoint(0, height())));
}

void SearchField::textDidChange(const QString& text) {
    const bool searching = !text.isEmpty();
    if (searching != m_searching) {
        m_searching = searching;
        if (searching)
            emit didStartSearching();
        else
            emit didEndSearching();
    }
    // Clearing always tells the target, so that it can drop its filter.
    if ((m_immediately && !m_whole) || !searching)
        sendAction();
}

void SearchField::noteRecent() {
    const QString s = text().trimmed();
    if (s.isEmpty() || m_maximumRecents == 0)
        return;
    m_recents.removeAll(s);
    m_recents.prepend(s);
    while (m_recents.size() > m_maximumRecents)
        m_recents.removeLast();
}

} // namespace kit

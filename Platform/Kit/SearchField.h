#pragma once

#include "Platform/Kit/TextField.h"

#include <QIcon>
#include <QPointer>

class QAction;

namespace kit {

class Menu;

// A text field for searching: a clear button, an optional menu of search options behind the magnifier, and the
// action sent as the user types (sendsSearchStringImmediately) or on Return. didStartSearching fires when the text
// goes from empty to non-empty, didEndSearching when it is emptied.
class SearchField : public TextField {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);
    ~SearchField() override;

    Menu* searchMenuTemplate() const;
    void setSearchMenuTemplate(Menu* menu); // takes ownership
    bool sendsSearchStringImmediately() const { return m_immediately; }
    void setSendsSearchStringImmediately(bool immediately) { m_immediately = immediately; }
    bool sendsWholeSearchString() const { return m_whole; }
    void setSendsWholeSearchString(bool whole) { m_whole = whole; }
    QStringList recentSearches() const { return m_recents; }
    void setRecentSearches(const QStringList& recents) { m_recents = recents; }
    int maximumRecents() const { return m_maximumRecents; }
    void setMaximumRecents(int maximum) { m_maximumRecents = std::max(0, maximum); }

    bool isSearching() const { return !text().isEmpty(); }
    // Shows the search menu (as the magnifier does).
    void showSearchMenu();
    // The magnifier at the field's leading edge; it shows the search menu when there is one.
    QIcon searchButtonImage() const;
    void setSearchButtonImage(const QIcon& image);

signals:
    void didStartSearching();
    void didEndSearching();

private:
    void ensureSearchButton();
    void textDidChange(const QString& text);
    void noteRecent();

    QPointer<Menu> m_menu;
    QAction* m_menuAction = nullptr;
    QStringList m_recents;
    int m_maximumRecents = 10;
    bool m_immediately = true;
    bool m_whole = false;
    bool m_searching = false;
    bool m_hasButtonImage = false;
};

} // namespace kit

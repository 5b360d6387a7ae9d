#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QMenu;
#include <QPushButton>

// One entry of a hierarchical pop-up: a choice (title and value) or a submenu (title and children).
struct VAHierarchicalMenuEntry {
    QString title;
    QVariant value;
    std::vector<VAHierarchicalMenuEntry> children;
};

// The defaults key of the recently chosen encodings.
inline const QString VAFavoriteCharsetsDefaultsKey = QStringLiteral("VAFavoriteCharsets");

// A pop-up button over a menu of nested choices, with an optional section of recent choices at the top (kept in
// the user defaults, newest first). The button shows the selected choice's title. Main thread only.
class VAHierarchicalPopUpController : public QObject {
    Q_OBJECT
public:
    explicit VAHierarchicalPopUpController(QPushButton* button, QObject* parent = nullptr);

    // The text encodings this machine converts, grouped by family; each value is the encoding's identifier.
    static std::vector<VAHierarchicalMenuEntry> buildEncodingPopupMenuStructure();

    void setMenuStructure(std::vector<VAHierarchicalMenuEntry> structure);
    // Recent choices: at most maxCount, remembered under the key; a heading above them when given.
    void setRecentSelectionsSection(const QString& defaultsKey, int maxCount, const QString& heading = {});
    // Called after the user chose an entry.
    void setAction(std::function<void(VAHierarchicalPopUpController&)> action) { m_action = std::move(action); }

    QVariant selectedValue() const { return m_selected; }
    QString titleOfSelectedItem() const;
    // Selects the entry with the value; false (nothing changes) when the menu has none.
    bool selectValue(const QVariant& value);
    // What the user does: selects, remembers as recent, calls the action.
    void chooseValue(const QVariant& value);
    QList<QVariant> recentValues() const;
    QPushButton* button() const { return m_button; }
    QMenu* menu() const { return m_menu; }

private:
    void rebuildMenu();
    void fill(QMenu* menu, const std::vector<VAHierarchicalMenuEntry>& entries);
    const VAHierarchicalMenuEntry* entryForValue(const QVariant& value) const;

    QPointer<QPushButton> m_button;
    QMenu* m_menu = nullptr;
    std::vector<VAHierarchicalMenuEntry> m_structure;
    QString m_recentsKey;
    int m_recentsMax = 0;
    QString m_recentsHeading;
    QVariant m_selected;
    std::function<void(VAHierarchicalPopUpController&)> m_action;
};

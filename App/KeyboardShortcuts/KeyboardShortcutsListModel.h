#pragma once

#include "App/KeyboardShortcuts/KeyboardShortcutNode.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

class KeyboardShortcut;

// The Keyboard Shortcuts window's list: the shortcuts tree (groups and shortcuts) or a flat list of shortcuts,
// followed by a footer row. Column 0 is the name, column 1 the shortcut. Rows hold their nodes; the model does
// not own the shortcuts.
class KeyboardShortcutsListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The row's cell kind: "DataCell", "HeaderCell", "FooterCell" or "GroupCell".
    static constexpr int CellIdentifierRole = Qt::UserRole + 1;

    explicit KeyboardShortcutsListModel(QObject* parent = nullptr);
    ~KeyboardShortcutsListModel() override;

    // The rows: the nodes as given, then the footer.
    void setContents(const std::vector<KeyboardShortcutNode>& nodes, KeyboardShortcut* footer);

    KeyboardShortcut* shortcutAtIndex(const QModelIndex& index) const;
    QString cellIdentifier(const QModelIndex& index) const;
    bool isGroupItem(const QModelIndex& index) const;
    // The index path (row numbers from the top) of an index, and back.
    QList<int> indexPath(const QModelIndex& index) const;
    QModelIndex indexForPath(const QList<int>& path) const;
    QModelIndex indexForShortcut(const KeyboardShortcut* shortcut) const;
    KeyboardShortcut* footer() const { return m_footer; }
    // Every shown value may have changed (a recording, a conflict).
    void refreshAll();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row;
    Row* rowOf(const QModelIndex& index) const;
    QModelIndex indexOfRow(const Row* row, int column = 0) const;
    QModelIndex findShortcut(const QModelIndex& parent, const KeyboardShortcut* shortcut) const;

    std::unique_ptr<Row> m_root;
    KeyboardShortcut* m_footer = nullptr;
};

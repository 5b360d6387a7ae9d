/*
 * Presents the shortcut tree to Qt views as a two-column item model, with the command name first
 * and its keys second. setContents copies the nodes into a tree of rows, and each index carries a
 * pointer to its row, from which parent, kind and shortcut are found. The shortcuts themselves are
 * not owned or copied, so names, keys and conflicts are read live and refreshAll is enough to show
 * their changes. Replacing the contents frees the rows and with them the meaning of old indexes;
 * indexPath and indexForPath carry a position across.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutsListModel.h"

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"
#include "Platform/Foundation/Bundle.h"

#include <QColor>
#include <QFont>

#include <functional>

// Children are held by unique_ptr so that a row keeps its address when the vector grows; indexes
// and the children's parent pointers depend on that.
struct KeyboardShortcutsListModel::Row {
    KeyboardShortcut* shortcut = nullptr;
    QString name;
    Row* parent = nullptr;
    int indexInParent = 0;
    std::vector<std::unique_ptr<Row>> children;
};

KeyboardShortcutsListModel::KeyboardShortcutsListModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Row>()) {}

// Defined here because destroying the root needs the complete Row type.
KeyboardShortcutsListModel::~KeyboardShortcutsListModel() = default;

// The shortcuts are kept as plain pointers, so they must outlive the rows. The footer is optional,
// and other methods recognise it by comparing pointers.
void KeyboardShortcutsListModel::setContents(const std::vector<KeyboardShortcutNode>& nodes, KeyboardShortcut* footer) {
    beginResetModel();
    m_root = std::make_unique<Row>();
    m_footer = footer;
    std::function<void(Row*, const std::vector<KeyboardShortcutNode>&)> add = [&](Row* parent,
                                                                                 const std::vector<KeyboardShortcutNode>& list) {
        for (const KeyboardShortcutNode& node : list) {
            auto row = std::make_unique<Row>();
            row->shortcut = node.shortcut.get();
            row->name = node.shortcut ? node.shortcut->name() : node.name;
            row->parent = parent;
            // Taken before the row is appended, so the first child gets 0.
            row->indexInParent = int(parent->children.size());
            // Kept because the unique_ptr is empty after the move, while the recursion still needs
            // the row.
            Row* made = row.get();
            parent->children.push_back(std::move(row));
            add(made, node.children);
        }
    };
    add(m_root.get(), nodes);
    // The footer becomes the last top-level row, after all groups.
    if (footer) {
        auto row = std::make_unique<Row>();
        row->shortcut = footer;
        row->parent = m_root.get();
        row->indexInParent = int(m_root->children.size());
        m_root->children.push_back(std::move(row));
    }
    endResetModel();
}

// An invalid index stands for the hidden root, so callers can treat top-level rows like any
// others.
KeyboardShortcutsListModel::Row* KeyboardShortcutsListModel::rowOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Row*>(index.internalPointer()) : m_root.get();
}

// The root maps back to the invalid index, because Qt views know the top level by that and must
// not see the root as a row.
QModelIndex KeyboardShortcutsListModel::indexOfRow(const Row* row, int column) const {
    if (!row || row == m_root.get())
        return {};
    return createIndex(row->indexInParent, column, const_cast<Row*>(row));
}

KeyboardShortcut* KeyboardShortcutsListModel::shortcutAtIndex(const QModelIndex& index) const {
    return index.isValid() ? rowOf(index)->shortcut : nullptr;
}

QString KeyboardShortcutsListModel::cellIdentifier(const QModelIndex& index) const {
    const Row* row = rowOf(index);
    if (row->shortcut && row->shortcut != m_footer)
        return QStringLiteral("DataCell");
    // The second test matters when there is no footer: a group has a null shortcut, which would
    // equal the null m_footer and pass for a footer.
    if (row->shortcut == m_footer && m_footer)
        return QStringLiteral("FooterCell");
    if (row->parent == m_root.get())
        return QStringLiteral("HeaderCell");
    return QStringLiteral("GroupCell");
}

// True for top-level groups only; a submenu's group deeper in the tree gives false.
bool KeyboardShortcutsListModel::isGroupItem(const QModelIndex& index) const {
    const Row* row = rowOf(index);
    return index.isValid() && !row->shortcut && row->parent == m_root.get();
}

// Walks up to the root and puts each position in front. The third child of the second top-level
// row gives [1, 2], and an invalid index gives an empty path. The column is not kept.
QList<int> KeyboardShortcutsListModel::indexPath(const QModelIndex& index) const {
    QList<int> path;
    for (const Row* row = rowOf(index); row && row != m_root.get(); row = row->parent)
        path.prepend(row->indexInParent);
    return path;
}

QModelIndex KeyboardShortcutsListModel::indexForPath(const QList<int>& path) const {
    QModelIndex current;
    for (int row : path) {
        // A path that no longer fits the tree gives an invalid index, not the nearest row.
        if (row < 0 || row >= rowCount(current))
            return {};
        current = index(row, 0, current);
    }
    return current;
}

// Searches depth first and returns the first match, in column 0.
QModelIndex KeyboardShortcutsListModel::findShortcut(const QModelIndex& parent, const KeyboardShortcut* shortcut) const {
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        if (shortcutAtIndex(child) == shortcut)
            return child;
        const QModelIndex found = findShortcut(child, shortcut);
        if (found.isValid())
            return found;
    }
    return {};
}

QModelIndex KeyboardShortcutsListModel::indexForShortcut(const KeyboardShortcut* shortcut) const {
    // A null shortcut must not reach the search, since group rows hold null and the first of them
    // would match.
    return shortcut ? findShortcut({}, shortcut) : QModelIndex();
}

// One dataChanged signal can cover only rows under the same parent, so each level with rows sends
// its own for both columns. Unlike a reset, this keeps the indexes valid.
void KeyboardShortcutsListModel::refreshAll() {
    std::function<void(const QModelIndex&)> touch = [&](const QModelIndex& parent) {
        const int count = rowCount(parent);
        if (count == 0)
            return;
        emit dataChanged(index(0, 0, parent), index(count - 1, 1, parent));
        for (int row = 0; row < count; ++row)
            touch(index(row, 0, parent));
    };
    touch({});
}

QModelIndex KeyboardShortcutsListModel::index(int row, int column, const QModelIndex& parent) const {
    const Row* owner = rowOf(parent);
    if (row < 0 || row >= int(owner->children.size()) || column < 0 || column > 1)
        return {};
    // The index points to the child's own row, not to its parent; rowOf and parent rely on this.
    return createIndex(row, column, owner->children[size_t(row)].get());
}

QModelIndex KeyboardShortcutsListModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return indexOfRow(rowOf(child)->parent);
}

int KeyboardShortcutsListModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as is usual for Qt tree models; otherwise the subtree would
    // appear under the second column too.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(rowOf(parent)->children.size());
}

int KeyboardShortcutsListModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant KeyboardShortcutsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Row* row = rowOf(index);
    const QString identifier = cellIdentifier(index);
    if (role == CellIdentifierRole)
        return identifier;
    // Handled before the general case because the footer has a shortcut, whose name and keys would
    // otherwise be shown instead of the help text.
    if (identifier == QStringLiteral("FooterCell")) {
        if (role == Qt::DisplayRole && index.column() == 0)
            return kit::localized(QStringLiteral("Double-click a shortcut to record a new one; "
                                                 "Backspace while recording removes it."));
        if (role == Qt::ForegroundRole)
            return QColor(Qt::gray);
        return {};
    }
    KeyboardShortcut* shortcut = row->shortcut;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return shortcut ? shortcut->name() : kit::localized(row->name);
        return shortcut ? SRRecorderControl::displayString(shortcut->currentSettings()) : QVariant();
    case Qt::ForegroundRole:
        // A conflict outranks the shortcut's own colour, but only in the keys column; the name
        // column keeps its colour.
        if (shortcut && index.column() == 1 && shortcut->hasConflictsInContext())
            return QColor(Qt::red);
        if (shortcut && shortcut->textColor().isValid())
            return shortcut->textColor();
        return {};
    case Qt::ToolTipRole:
        return shortcut && !shortcut->localizedWarning().isEmpty() ? QVariant(shortcut->localizedWarning()) : QVariant();
    case Qt::FontRole:
        if (identifier == QStringLiteral("HeaderCell")) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant KeyboardShortcutsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? kit::localized(QStringLiteral("Command")) : kit::localized(QStringLiteral("Shortcut"));
}

Qt::ItemFlags KeyboardShortcutsListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Groups and the footer stay enabled but can't be selected. Only the keys column of an
    // available shortcut can be edited, which is the column the delegate has an editor for.
    if (cellIdentifier(index) == QStringLiteral("DataCell")) {
        flags |= Qt::ItemIsSelectable;
        if (index.column() == 1 && rowOf(index)->shortcut->isAvailable())
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

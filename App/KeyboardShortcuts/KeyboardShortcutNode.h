#pragma once

#include <QString>

#include <memory>
#include <vector>

class KeyboardShortcut;

// One node of a shortcuts tree: a shortcut (a leaf), or a group with a name and its non-empty children.
struct KeyboardShortcutNode {
    std::shared_ptr<KeyboardShortcut> shortcut;
    QString name;
    std::vector<KeyboardShortcutNode> children;

    bool isGroup() const { return !shortcut; }
    static KeyboardShortcutNode group(const QString& name, std::vector<KeyboardShortcutNode> children) {
        return {nullptr, name, std::move(children)};
    }
};

#pragma once

#include "Frameworks/ShortcutRecorder/SRShortcut.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// How the keyboard shortcut of a plug-in action is edited: the application chooses the control.
class PlugInActionShortcutEditor {
public:
    using ShortcutChanged = std::function<void(const std::optional<SRShortcut>& shortcut)>;
    virtual ~PlugInActionShortcutEditor() = default;
    // A control showing the shortcut (none: empty), owned by the parent; each shortcut the user records or clears
    // goes to `changed`.
    virtual QWidget* makeEditor(QWidget* parent, const std::optional<SRShortcut>& shortcut,
                                ShortcutChanged changed) const = 0;
};

// The keyboard shortcuts of plug-in actions. Main thread only.
class PlugInActionKeyboardShortcuts {
public:
    // The editor in use; none until the application sets one.
    static const PlugInActionShortcutEditor* editorImplementation();
    static void setEditorImplementation(std::shared_ptr<const PlugInActionShortcutEditor> editor);
};

// Edits a shortcut with a recorder control: a click starts recording, the next key with its modifiers is taken.
class ShortcutRecorderEditor : public PlugInActionShortcutEditor {
public:
    QWidget* makeEditor(QWidget* parent, const std::optional<SRShortcut>& shortcut,
                        ShortcutChanged changed) const override;
};

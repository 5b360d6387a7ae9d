/*
 * Holds one shortcut editor for the whole process and supplies one built on the recorder control.
 */
#include "Frameworks/VeskJS/PlugInActionKeyboardShortcuts.h"

#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"

namespace {
std::shared_ptr<const PlugInActionShortcutEditor>& installedEditor() {
    static std::shared_ptr<const PlugInActionShortcutEditor> editor;
    return editor;
}
} // namespace

const PlugInActionShortcutEditor* PlugInActionKeyboardShortcuts::editorImplementation() {
    // The pointer is borrowed from the shared slot, so replacing the editor can destroy the object
    // behind it.
    return installedEditor().get();
}

void PlugInActionKeyboardShortcuts::setEditorImplementation(std::shared_ptr<const PlugInActionShortcutEditor> editor) {
    installedEditor() = std::move(editor);
}

QWidget* ShortcutRecorderEditor::makeEditor(QWidget* parent, const std::optional<SRShortcut>& shortcut,
                                            ShortcutChanged changed) const {
    auto* control = new SRRecorderControl(parent);
    // Set before the signal is connected, so showing the initial shortcut does not call `changed`.
    control->setObjectValue(shortcut);
    // Calling an empty std::function throws, so none is connected.
    if (changed)
        QObject::connect(control, &SRRecorderControl::objectValueChanged, control,
                         [changed = std::move(changed)](const std::optional<SRShortcut>& value) { changed(value); });
    return control;
}

#pragma once

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutNode.h"

// The shortcut of one outline-view command: shipped with the view's default binding and handed to every outline
// view when saved or reverted. Bindings here are in the glyph form; the view keeps QKeySequence's portable text.
class OutlineKeyboardShortcut : public KeyboardShortcut {
public:
    // One shortcut per command of the outline view, in the view's order; each default is installed once.
    static std::vector<KeyboardShortcutNode> outlineShortcutsForContext(KeyboardShortcutContext* context);

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier);
    QString defaultKeyShortcut() const { return m_defaultKeyShortcut; }
    // Parses a binding as archive strings are parsed; empty clears key and flags.
    void setDefaultKeyShortcut(const QString& binding);

    QString archiveIdentifier() const override { return m_identifier; }
    void save() override;
    void revert() override;

    QStringList keyPathsAffectingKey(const QString& key) const override;

private:
    void updateOutlineShortcut();
    QString m_identifier;
    QString m_defaultKeyShortcut;
};

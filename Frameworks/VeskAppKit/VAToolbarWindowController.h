#pragma once

#include "Platform/Kit/DocumentWindowController.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarDelegate.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A document window controller whose toolbar comes from toolbar definitions named by a configuration name: the
// bundle resource "Toolbars/<name>.json", a JSON object
//
//   { "default": [identifiers], "allowed": [identifiers],
//     "items": { "<identifier>": { "label", "paletteLabel", "toolTip", "image" (a freedesktop icon name, else a
//                                  resource name), "fallbackImage" (a resource name, used when the icon theme has
//                                  no "image"), "action", "navigational" (bool), "visibilityPriority" (int),
//                                  "tag" (int) } } }
//
// ("allowed" defaults to every item plus the spaces). The controller is the toolbar's delegate; subclasses adjust
// through the hooks below and may make items themselves for some identifiers, falling back to the base for the
// rest. Ownership: the toolbar belongs to the window.
class VAToolbarWindowController : public kit::DocumentWindowController, public kit::ToolbarDelegate {
    Q_OBJECT
public:
    explicit VAToolbarWindowController(kit::Window* window = nullptr, QObject* parent = nullptr);
    ~VAToolbarWindowController() override;

    // --- Hooks ---
    // Makes the toolbar from the definitions and puts it on the window (subclasses may skip it, or adjust after).
    virtual void createToolbar();
    virtual QString toolbarConfigurationName() const { return QStringLiteral("Default"); }
    // "%@ Toolbar" of the configuration name.
    virtual QString toolbarIdentifier() const;
    virtual bool shouldAutosaveToolbarConfiguration() const { return true; }
    // A configuration to apply when the toolbar is made (kit::Toolbar's dictionary form); empty for none.
    virtual QVariantMap toolbarConfigurationDictionary() const { return {}; }
    virtual kit::Toolbar::DisplayMode defaultToolbarDisplayMode() const { return kit::Toolbar::DisplayMode::Default; }
    // The item class: a new item for the identifier (base: VAToolbarItem).
    virtual kit::ToolbarItem* makeToolbarItem(const QString& identifier);
    // Told when the user shows or hides the toolbar or changes its modes (subclasses record them).
    void toolbarDidSetVisible(kit::Toolbar& toolbar, bool visible) override;
    void toolbarDidSetDisplayMode(kit::Toolbar& toolbar, kit::Toolbar::DisplayMode mode) override;
    void toolbarDidSetSizeMode(kit::Toolbar& toolbar, kit::Toolbar::SizeMode mode) override;
    void toolbarWillSetSizeMode(kit::Toolbar& toolbar, kit::Toolbar::SizeMode mode) override;
    // Script items: whether one may run now, and its end.
    virtual bool scriptToolbarItemShouldExecute(kit::ToolbarItem& item);
    virtual void scriptToolbarItemFinishedExecuting(kit::ToolbarItem& item);

    // --- ToolbarDelegate ---
    kit::ToolbarItem* itemForItemIdentifier(kit::Toolbar& toolbar, const QString& identifier,
                                            bool willBeInserted) override;
    QStringList defaultItemIdentifiers(kit::Toolbar& toolbar) override;
    QStringList allowedItemIdentifiers(kit::Toolbar& toolbar) override;

    // --- Definitions ---
    // The definitions of a configuration (cached per name); empty when the resource is missing or damaged.
    static QVariantMap toolbarDefinitions(const QString& configurationName);
    QVariantMap definitionForItem(const QString& identifier) const;

    kit::Toolbar* toolbar() const { return m_toolbar.data(); }
    // Whether createToolbar is filling a new toolbar now (its item and mode hooks are not the user's changes).
    bool isCreatingToolbar() const { return m_creatingToolbar; }
    // An image for an item: the icon theme's `iconName` when it has one, else the bundle's resource `fallback`
    // (or `iconName` as a resource name); null when neither exists.
    static QImage toolbarImage(const QString& iconName, const QString& fallback = {});

    // --- Long operations ---
    // A long operation started in this window: the busy cursor shows until finishedLongOperationForWindow (or the
    // next turn of the loop, at the latest).
    void startingLongOperation(const QString& operation);
    static void finishedLongOperationForWindow(kit::Window* window);
    bool isInLongOperation() const { return m_longOperation; }

protected:
    void windowDidLoad() override;

private:
    QPointer<kit::Toolbar> m_toolbar;
    bool m_creatingToolbar = false;
    bool m_longOperation = false;
};

// Switches a window to the tall toolbar style (labels under icons).
void VAWindowUseExpandedToolbarStyle(kit::Window* window);

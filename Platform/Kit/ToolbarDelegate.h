#pragma once

#include "Platform/Kit/Toolbar.h"

#include <QString>
#include <QStringList>

namespace kit {

class ToolbarItem;

// Makes a toolbar's items by identifier and names its default and allowed sets.
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    // A new item for the identifier (the toolbar takes ownership), or nullptr for an unknown one.
    virtual ToolbarItem* itemForItemIdentifier(Toolbar& toolbar, const QString& identifier, bool willBeInserted) = 0;
    virtual QStringList defaultItemIdentifiers(Toolbar& toolbar) = 0;
    virtual QStringList allowedItemIdentifiers(Toolbar& toolbar) { return defaultItemIdentifiers(toolbar); }
    virtual void toolbarWillAddItem(Toolbar& /*toolbar*/, ToolbarItem& /*item*/) {}
    virtual void toolbarDidRemoveItem(Toolbar& /*toolbar*/, ToolbarItem& /*item*/) {}
    virtual void toolbarDidMoveItem(Toolbar& /*toolbar*/) {}
    // Told after a change of the shown flag or the modes (not while a configuration is being applied), and
    // before a change of the size mode.
    virtual void toolbarDidSetVisible(Toolbar& /*toolbar*/, bool /*visible*/) {}
    virtual void toolbarDidSetDisplayMode(Toolbar& /*toolbar*/, Toolbar::DisplayMode /*mode*/) {}
    virtual void toolbarWillSetSizeMode(Toolbar& /*toolbar*/, Toolbar::SizeMode /*mode*/) {}
    virtual void toolbarDidSetSizeMode(Toolbar& /*toolbar*/, Toolbar::SizeMode /*mode*/) {}
};

} // namespace kit

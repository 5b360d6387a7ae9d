#pragma once

#include <QString>
#include <QStringList>

namespace kit {

class Toolbar;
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
};

} // namespace kit

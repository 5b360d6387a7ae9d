/*
 * Carries an item's enabled state over to its custom view each time the item is validated.
 */
#include "Frameworks/VeskAppKit/VAToolbarItem.h"

#include <QWidget>

VAToolbarItem::VAToolbarItem(const QString& itemIdentifier, QObject* parent)
    : kit::ToolbarItem(itemIdentifier, parent) {}

void VAToolbarItem::validate() {
    kit::ToolbarItem::validate();
    // A view whose item has no action keeps its own enabled state.
    if (QWidget* control = view(); control && !action().isEmpty())
        control->setEnabled(isEnabled());
}

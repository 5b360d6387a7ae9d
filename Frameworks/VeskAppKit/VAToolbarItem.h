#pragma once

#include "Platform/Kit/ToolbarItem.h"

// The maker's toolbar item: an item with a custom view validates through its view's state as well, so a control
// in the toolbar is enabled exactly when its action is. Subclasses refine validate().
class VAToolbarItem : public kit::ToolbarItem {
    Q_OBJECT
public:
    explicit VAToolbarItem(const QString& itemIdentifier, QObject* parent = nullptr);
    void validate() override;
};

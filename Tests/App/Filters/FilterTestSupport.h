#pragma once

#include "App/Content/ContentTreeController.h"
#include "App/Filters/FilterSheetController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QStringList>

// The filter sheet on the window now, or null.
inline FilterSheetController* filterSheetOn(TLWindowController* window) {
    kit::Window* attached = kit::attachedSheet(*window->window());
    return attached ? qobject_cast<FilterSheetController*>(attached->windowController()) : nullptr;
}

// The topics of the rows the window shows, in order.
inline QStringList shownTopics(TLWindowController* window) {
    QStringList topics;
    for (TLItemTreeNode* node : window->treeController()->visibleNodes())
        if (TLItem* item = node->directlyRepresentedObject())
            topics << item->displayStringForOutlineColumn();
    return topics;
}

/*
 * Names or closes the undo groups that are open at the moment, judging by each manager's grouping
 * level.
 */
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"

#include "Platform/Foundation/RunLoop.h"

void setActionNameIfGrouped(kit::UndoManager& undoManager, const QString& name) {
    if (undoManager.groupingLevel() > 0)
        undoManager.setActionName(name);
}

void endAnyOpenUndoGroups() {
    Q_ASSERT(kit::RunLoop::isMainThread());
    const auto managers = kit::UndoManager::liveManagers();
    for (kit::UndoManager* manager : managers) {
        if (manager->isUndoingOrRedoing())
            continue;
        // Nested groups close from the inside out: level 2 takes two calls.
        while (manager->groupingLevel() > 0)
            manager->endUndoGrouping();
    }
}

#pragma once

#include "Platform/Foundation/UndoManager.h"

#include <QString>

// Names the step the current user action is building: when an undo group is open, sets its action name
// (whatever the group holds); otherwise leaves every older step's name alone. Does not look at undoing or
// redoing; callers that must not rename during replay check that themselves.
void setActionNameIfGrouped(kit::UndoManager& undoManager, const QString& name);

// For every live main-thread undo manager, ends open groups until its level is 0, each closing group
// becoming one step; a manager that is undoing or redoing is left alone. Idempotent.
void endAnyOpenUndoGroups();

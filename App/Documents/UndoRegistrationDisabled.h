#pragma once

#include "Platform/Foundation/UndoManager.h"

// Undo registration off for changes the user did not make (reading, saving), on the manager's counted disabling.
class UndoRegistrationDisabled {
public:
    explicit UndoRegistrationDisabled(kit::UndoManager* undoManager)
        : m_undoManager(undoManager) {
        if (m_undoManager)
            m_undoManager->disableUndoRegistration();
    }
    ~UndoRegistrationDisabled() {
        if (m_undoManager)
            m_undoManager->enableUndoRegistration();
    }
    UndoRegistrationDisabled(const UndoRegistrationDisabled&) = delete;
    UndoRegistrationDisabled& operator=(const UndoRegistrationDisabled&) = delete;

private:
    kit::UndoManager* m_undoManager;
};

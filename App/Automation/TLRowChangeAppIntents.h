#pragma once

#include "Platform/Actions/ActionRegistry.h"

// Actions that add a row with a styled topic and delete a row, each bracketed by the automation notifications.
struct AddChildToRowAppIntent {
    static kit::ActionType type();
};
struct DeleteRowAppIntent {
    static kit::ActionType type();
};

void TLRegisterRowChangeAppIntents(kit::ActionRegistry& registry);

#pragma once

#include "Platform/Actions/ActionRegistry.h"

// Starts a new outline as File > New does (the default template, or the template picker) and brings the program
// to the front; it answers at once, before the document exists.
struct CreateNewOutlineAppIntent {
    static kit::ActionType type();
};

void TLRegisterCreateNewOutlineAppIntent(kit::ActionRegistry& registry);

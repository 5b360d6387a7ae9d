#pragma once

#include "Platform/Actions/ActionRegistry.h"

// Actions that read the rows of the front outline: the selected rows, the root, a row's children or descendants,
// the row with an identifier.
struct GetSelectedRowsAppIntent {
    static kit::ActionType type();
};
struct GetOutlineRootAppIntent {
    static kit::ActionType type();
};
struct GetChildrenForRowAppIntent {
    static kit::ActionType type();
};
struct GetAllDescendantsForRowAppIntent {
    static kit::ActionType type();
};
struct GetOutlineRowWithIdentifierAppIntent {
    static kit::ActionType type();
};

void TLRegisterRowNavigationAppIntents(kit::ActionRegistry& registry);

#pragma once

#include "Platform/Actions/ActionRegistry.h"

// Actions that hand out the columns of the front outline: one by its name, the note, status and outline columns,
// and all of them.
struct GetOutlineColumnByTitle {
    static kit::ActionType type();
};
struct GetNoteColumn {
    static kit::ActionType type();
};
struct GetStatusColumn {
    static kit::ActionType type();
};
struct GetOutlineColumn {
    static kit::ActionType type();
};
struct GetOutlineColumns {
    static kit::ActionType type();
};

// Adds a column of a type, optionally named and placed next to another, and answers it.
struct AddColumnToOutline {
    static kit::ActionType type();
};

// Set a column's summary, the order it keeps the outline sorted in, and whether the window shows it.
struct SetColumnSummary {
    static kit::ActionType type();
};
struct SetColumnSortOrder {
    static kit::ActionType type();
};
struct SetColumnVisibility {
    static kit::ActionType type();
};

void TLRegisterColumnAppIntents(kit::ActionRegistry& registry);

#pragma once

#include "Platform/Actions/ActionRegistry.h"

// Actions that write rich text into a cell, set and get a cell's value as text, and add a value to a pop-up list.
struct SetRichTextInOutlineRowColumnAppIntent {
    static kit::ActionType type();
};
struct PrependRichTextInOutlineRowColumnAppIntent {
    static kit::ActionType type();
};
struct AppendRichTextInOutlineRowColumnAppIntent {
    static kit::ActionType type();
};
struct SetOutlineRowValueInColumnAppIntent {
    static kit::ActionType type();
};
struct GetOutlineRowValueInColumnAppIntent {
    static kit::ActionType type();
};
struct AddValueToEnumeration {
    static kit::ActionType type();
};

void TLRegisterValueAppIntents(kit::ActionRegistry& registry);

#pragma once

#include "Platform/Actions/ActionType.h"

// A state asked of something that is on or off: shown, hidden, or the other of its current two.
enum class ToggleStateAppEnum : int { show = 0, hide = 1, toggle = 2 };

// Its cases as action choices, in order, with their names.
kit::ActionEnumType ToggleStateAppEnumType();

#pragma once

#include "Platform/Actions/ActionRegistry.h"

// The paste kinds as action choices ("PasteKind", raw values as VUIPasteKind).
kit::ActionPackage VeskUIAppIntentsPackage();

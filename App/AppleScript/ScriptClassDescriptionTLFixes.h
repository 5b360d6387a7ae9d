#pragma once

#include "Platform/Scripting/ScriptClassDescription.h"

// Class descriptions answer each kind of property keys from a table after the first question: the program's
// start-up (a load action) puts this lookup in place of the core's.

// The lookup: the stored list for (description, kind), computed once by the core's own lookup.
std::shared_ptr<const QStringList> _replacement_keysForPropertyDescriptionKind(const kit::ScriptClassDescription& self,
                                                                              kit::ScriptPropertyKind kind);

// Installs the lookup once; false when the core's lookup is missing or differs in type (then nothing is
// memoised). The load action calls it.
bool installScriptClassDescriptionKeysMemo();
bool isScriptClassDescriptionKeysMemoInstalled();
// The number of (description, kind) entries stored.
int scriptClassDescriptionKeysMemoCount();

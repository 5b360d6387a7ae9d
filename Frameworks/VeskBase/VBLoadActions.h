#pragma once

#include <functional>

// Load actions: set-up work that a source file registers while the program is loaded (static initialisation) and
// that runs once, in registration order, when VBInvokeRegisteredLoadActions is called (at launch, or when an
// extension starts). Register from a file that the program links for another reason too: the linker drops an
// object file of a static library that nothing references, and its registration with it.
//
//     static const bool registered = VBRegisterLoadAction("TLRowInspector", [] { ... });
//
// Returns true so that it can initialise a static.
bool VBRegisterLoadAction(const char* name, std::function<void()> action);

// Runs every registered action that has not run yet, in registration order. Actions registered later (by a
// plug-in loaded afterwards, or by an action itself) run at the next call. Call from the main thread.
void VBInvokeRegisteredLoadActions();

// How many actions have been registered, and how many of them have run.
int VBRegisteredLoadActionCount();
int VBInvokedLoadActionCount();

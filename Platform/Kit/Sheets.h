#pragma once

#include "Platform/Kit/ModalResponse.h"

#include <functional>

namespace kit {

class Window;

// Window-modal sheets (S2, S3). A sheet is a Window attached to a parent window; the parent's input is blocked while
// it is attached, the run loop goes on, and beginSheet returns at once. A second sheet on the same parent waits until
// the first has ended. A sheet window can host a sheet of its own.
//
// endSheet detaches the sheet, hides it, then calls its completion exactly once, so the completion sees no attached
// sheet and may begin another one; the next queued sheet shows after the completion. Ending a sheet that is not
// attached (or ended already) does nothing.
//
// Ownership: the sheet window stays its maker's; the registry holds it weakly and drops a sheet destroyed while
// attached or queued (its completion then gets Abort). When the parent window is destroyed, its sheets are dropped
// without their completions: nothing is left for them to act on. Main thread only.
using SheetCompletion = std::function<void(int response)>;

void beginSheet(Window& parent, Window& sheet, SheetCompletion completion = {});
void endSheet(Window& sheet, int response = ModalResponse::Stop);
// The sheet shown on the window now, or nullptr.
Window* attachedSheet(const Window& parent);
// The window a sheet is attached to, or nullptr.
Window* sheetParent(const Window& sheet);
// Sheets begun on the window and waiting for the attached one to end.
int queuedSheetCount(const Window& parent);

// Tests: forgets every attached and queued sheet without running completions (their captures may be gone).
void resetSheetsForTesting();

namespace detail {
// beginSheet with the way the sheet shows once it is attached (alerts and panels show their own dialogs).
void beginSheetShowing(Window& parent, Window& sheet, SheetCompletion completion, std::function<void()> show);
} // namespace detail

} // namespace kit

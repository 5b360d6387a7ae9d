#pragma once

#include "Frameworks/VeskUI/VUIConnectedFolderResourcePicker.h"

#include <functional>
#include <memory>

namespace kit {
class Window;
}

// What the template pickers shown as sheets (a window's theme picker, the settings' template choosers) share: the
// program's template source and previews, the connected-folders window they open, and the showing itself.

// The shared template source, reading the application's connected folders.
VUIConnectedFolderResourcePickerSourceProvider& TLTemplatePickerSourceProvider();
// The document controller's previews; the picker's fallback pictures without one.
VUIConnectedFolderResourcePickerPreviewProvider& TLTemplatePickerPreviewProvider();
// The connected-folders window, proposing the templates use for new folders.
void TLOpenTemplateConnectedFolders();
// Ends the sheet attached to the window, if any.
void TLEndAttachedSheet(kit::Window* window);
// Makes a new picker for the delegate and returns; on a later turn of the main queue it is shown as a sheet on the
// window `window` answers then (nothing is shown without one). The picker is a child of that window, so that it never
// outlives a delegate that lives as long as the window, and goes once its sheet ends; `keepAlive` is held till then.
void TLBeginTemplatePickerSheet(VUIConnectedFolderResourcePickerDelegate* delegate,
                                std::function<kit::Window*()> window, std::shared_ptr<void> keepAlive = {});

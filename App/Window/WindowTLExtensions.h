#pragma once

#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"

#include <QVariantList>

#include <functional>
#include <typeinfo>

namespace kit {
class Menu;
class PopUpButton;
class SegmentedControl;
class ViewController;
class Window;
} // namespace kit

// Small additions to the platform's split view controller, segmented control and window that the window
// controller, the inspectors and the content pane share. They keep no state.

// What the by-tag and by-controller look-ups answer when nothing matches.
inline constexpr int TLNotFound = -1;

// --- Split view controller ---
// The view controller of the first item whose controller is exactly of class T (a subclass does not match).
template <class T>
T* viewControllerOfClass(const kit::SplitViewController& splitViewController) {
    for (kit::SplitViewItem* item : splitViewController.splitViewItems()) {
        kit::ViewController* controller = item->viewController();
        if (controller && typeid(*controller) == typeid(T))
            return static_cast<T*>(controller);
    }
    return nullptr;
}

// --- Segmented control: segments addressed by tag; each works on the first segment, in index order, with the tag.
int tl_segmentForTag(const kit::SegmentedControl& control, int tag);
// The selected segment's tag, or TLNotFound when none is selected.
int tl_selectedTag(const kit::SegmentedControl& control);
void tl_deselectAll(kit::SegmentedControl& control);
void tl_setToolTipForTag(kit::SegmentedControl& control, const QString& toolTip, int tag);
kit::Menu* tl_menuForTag(const kit::SegmentedControl& control, int tag);
void tl_setMenuForTag(kit::SegmentedControl& control, kit::Menu* menu, int tag); // takes ownership
bool tl_selectedForTag(const kit::SegmentedControl& control, int tag);
void tl_setSelectedForTag(kit::SegmentedControl& control, bool selected, int tag);

// --- Pop-up button ---
// Replaces the items by one per object, titled by `title` of the object and representing it.
void tl_addRepresentedObjects(kit::PopUpButton& popUp, const QVariantList& objects,
                              const std::function<QString(const QVariant&)>& title);

// --- Window ---
// Screen modes: 0 not in full screen, 1 full screen beside another window, 2 full screen alone.
enum TLWindowScreenMode { TLWindowScreenModeNormal = 0, TLWindowScreenModeSplitScreen = 1, TLWindowScreenModeFull = 2 };
bool isFullScreen(const kit::Window& window);
// Full screen and narrower than its screen's visible area; false without a screen.
bool isFullScreenAndSplitScreen(const kit::Window& window);
int screenMode(const kit::Window& window);
// The title-bar accessory's index (by identity), or TLNotFound.
int indexOfAccessoryViewController(const kit::Window& window, const kit::ViewController* controller);
bool accessoryViewControllerIsShowing(const kit::Window& window, const kit::ViewController* controller);
// Adds it unless it is already shown.
void showAccessoryViewController(kit::Window& window, kit::ViewController* controller);
// Removes it when it is shown.
void removeAccessoryViewController(kit::Window& window, kit::ViewController* controller);

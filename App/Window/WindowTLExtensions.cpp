/*
 * Answers and changes segmented controls, pop-up buttons and windows through free functions that
 * hold no state, so each call reads the control or window afresh. The by-tag functions turn the
 * tag into a segment index first, and the accessory functions turn a controller into its index in
 * the title bar. A failed look-up ends quietly: setters do nothing, and getters give TLNotFound,
 * null or false.
 */
#include "App/Window/WindowTLExtensions.h"

#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/ViewController.h"
#include "Platform/Kit/Window.h"

#include <QScreen>

int tl_segmentForTag(const kit::SegmentedControl& control, int tag) {
    for (int segment = 0; segment < control.segmentCount(); ++segment) {
        if (control.tagForSegment(segment) == tag)
            return segment;
    }
    return TLNotFound;
}

int tl_selectedTag(const kit::SegmentedControl& control) {
    // A negative index means no selection, so it must not reach tagForSegment.
    const int selected = control.selectedSegment();
    return selected < 0 ? TLNotFound : control.tagForSegment(selected);
}

void tl_deselectAll(kit::SegmentedControl& control) {
    for (int segment = 0; segment < control.segmentCount(); ++segment)
        control.setSelected(false, segment);
}

void tl_setToolTipForTag(kit::SegmentedControl& control, const QString& toolTip, int tag) {
    const int segment = tl_segmentForTag(control, tag);
    if (segment != TLNotFound)
        control.setToolTip(toolTip, segment);
}

kit::Menu* tl_menuForTag(const kit::SegmentedControl& control, int tag) {
    const int segment = tl_segmentForTag(control, tag);
    return segment == TLNotFound ? nullptr : control.menuForSegment(segment);
}

void tl_setMenuForTag(kit::SegmentedControl& control, kit::Menu* menu, int tag) {
    const int segment = tl_segmentForTag(control, tag);
    if (segment != TLNotFound)
        control.setMenu(menu, segment);
}

bool tl_selectedForTag(const kit::SegmentedControl& control, int tag) {
    const int segment = tl_segmentForTag(control, tag);
    return segment != TLNotFound && control.isSelectedForSegment(segment);
}

void tl_setSelectedForTag(kit::SegmentedControl& control, bool selected, int tag) {
    const int segment = tl_segmentForTag(control, tag);
    if (segment != TLNotFound)
        control.setSelected(selected, segment);
}

void tl_addRepresentedObjects(kit::PopUpButton& popUp, const QVariantList& objects,
                              const std::function<QString(const QVariant&)>& title) {
    // Clearing first makes a repeated call replace the list; empty `objects` leaves the button
    // without items.
    popUp.removeAllItems();
    for (const QVariant& object : objects)
        popUp.addItemWithTitle(title(object))->setRepresentedObject(object);
}

bool isFullScreen(const kit::Window& window) {
    return window.isFullScreen();
}

bool isFullScreenAndSplitScreen(const kit::Window& window) {
    if (!isFullScreen(window))
        return false;
    const QScreen* screen = window.screen();
    if (!screen)
        return false;
    // The comparison is strict: with 1920 available, a 960-wide window is split, while one of 1920
    // or wider is not. Height plays no part.
    return screen->availableGeometry().width() > window.frame().width();
}

int screenMode(const kit::Window& window) {
    // Split screen is tested first because such a window also passes isFullScreen and would
    // otherwise be reported as TLWindowScreenModeFull.
    if (isFullScreenAndSplitScreen(window))
        return TLWindowScreenModeSplitScreen;
    return isFullScreen(window) ? TLWindowScreenModeFull : TLWindowScreenModeNormal;
}

int indexOfAccessoryViewController(const kit::Window& window, const kit::ViewController* controller) {
    const QList<kit::ViewController*> accessories = window.titlebarAccessoryViewControllers();
    for (int index = 0; index < accessories.size(); ++index) {
        // Compares pointers, so the controller is never dereferenced.
        if (accessories.at(index) == controller)
            return index;
    }
    return TLNotFound;
}

bool accessoryViewControllerIsShowing(const kit::Window& window, const kit::ViewController* controller) {
    return indexOfAccessoryViewController(window, controller) != TLNotFound;
}

void showAccessoryViewController(kit::Window& window, kit::ViewController* controller) {
    // The look-up keeps a repeated call from adding the same controller twice; null is ignored.
    if (controller && !accessoryViewControllerIsShowing(window, controller))
        window.addTitlebarAccessoryViewController(controller);
}

void removeAccessoryViewController(kit::Window& window, kit::ViewController* controller) {
    // The index is looked up right before the removal, as it holds only while the accessory list
    // is unchanged.
    const int index = indexOfAccessoryViewController(window, controller);
    if (index != TLNotFound)
        window.removeTitlebarAccessoryViewControllerAtIndex(index);
}

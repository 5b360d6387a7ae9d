#pragma once

#include <QRect>

namespace kit {

class UndoManager;
class Window;

// Told about a window's key and main status, size, full screen and closing; may refuse a close. A delegate that is
// also a Responder is searched after the window's own chain (R3).
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window& /*window*/) { return true; }
    virtual void windowWillClose(Window& /*window*/) {}
    virtual void windowDidBecomeKey(Window& /*window*/) {}
    virtual void windowDidResignKey(Window& /*window*/) {}
    virtual void windowDidBecomeMain(Window& /*window*/) {}
    virtual void windowDidResignMain(Window& /*window*/) {}
    virtual void windowDidResize(Window& /*window*/) {}
    virtual void windowDidMove(Window& /*window*/) {}
    // Told before the window goes full screen or back, with the change already under way: asking for full screen
    // again from here does nothing.
    virtual void windowWillEnterFullScreen(Window& /*window*/) {}
    virtual void windowWillExitFullScreen(Window& /*window*/) {}
    virtual void windowDidEnterFullScreen(Window& /*window*/) {}
    virtual void windowDidExitFullScreen(Window& /*window*/) {}
    // The presentation options of full screen (Application's presentation option bits); the default takes the
    // proposed ones.
    virtual unsigned windowWillUseFullScreenPresentationOptions(Window& /*window*/, unsigned proposedOptions) {
        return proposedOptions;
    }
    // The frame Zoom gives the window; the default is the screen's available area.
    virtual QRect windowWillUseStandardFrame(Window& /*window*/, const QRect& defaultFrame) { return defaultFrame; }
    // The undo manager of the window's Undo and Redo; none lets the window ask its controller.
    virtual UndoManager* windowWillReturnUndoManager(Window& /*window*/) { return nullptr; }
};

} // namespace kit

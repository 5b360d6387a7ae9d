#pragma once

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
    virtual void windowDidEnterFullScreen(Window& /*window*/) {}
    virtual void windowDidExitFullScreen(Window& /*window*/) {}
    // The undo manager of the window's Undo and Redo; none lets the window ask its controller.
    virtual UndoManager* windowWillReturnUndoManager(Window& /*window*/) { return nullptr; }
};

} // namespace kit

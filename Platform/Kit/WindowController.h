#pragma once

#include "Platform/Kit/Responder.h"

#include <QObject>
#include <QPointer>

#include "Platform/Kit/Window.h"

namespace kit {

class UndoManager;
class ViewController;
class Window;

// Loads, shows and owns one window, and links it to its document in the responder chain (window, controller,
// document). The document is held as a responder: the document layer keeps the typed pointer.
// Ownership: owns its window (deleted with the controller); the document is not owned.
class WindowController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit WindowController(Window* window = nullptr, QObject* parent = nullptr);
    ~WindowController() override;

    // Loads the window on first use (windowWillLoad, loadWindow, windowDidLoad).
    Window* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    void setWindow(Window* window); // takes ownership; the previous window is deleted
    void showWindow(QObject* sender = nullptr);
    void close();

    Responder* document() const { return m_document.get(); }
    virtual void setDocument(Responder* document);
    // The undo manager of the window's edits: the document's (none without a document).
    virtual UndoManager* undoManager() const;

    ViewController* contentViewController() const;
    void setContentViewController(ViewController* controller);

    // Asked by performClose after the window's delegate agreed.
    virtual bool shouldCloseWindow() { return true; }
    virtual void windowWillClose() {}

    // The window's frame is saved under this name in user defaults when it moves or resizes, and restored when set.
    QString windowFrameAutosaveName() const { return m_frameAutosaveName; }
    void setWindowFrameAutosaveName(const QString& name);
    static QString frameAutosaveKey(const QString& name);
    void saveWindowFrame();

    bool shouldCascadeWindows() const { return m_shouldCascade; }
    void setShouldCascadeWindows(bool cascade) { m_shouldCascade = cascade; }

    QString responderName() const override;

protected:
    virtual void windowWillLoad() {}
    // Makes the window in code; the default makes an empty kit::Window.
    virtual Window* loadWindow();
    virtual void windowDidLoad() {}

private:
    friend class Window;
    void adoptWindow(Window* window);

    QPointer<Window> m_window;
    ResponderRef m_document;
    QString m_frameAutosaveName;
    bool m_shouldCascade = true;
    bool m_loading = false;
};

} // namespace kit

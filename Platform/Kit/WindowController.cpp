/*
 * Makes and keeps a controller's window, links it into the responder chain and ties its frame to a
 * text value in the user defaults. The constructor, window() and setWindow all hand a new window
 * to adoptWindow, which sets the links and restores the stored frame if an autosave name is
 * already set. m_loading marks the time in which the window is being made: window() starts no
 * second load then, and saveWindowFrame writes nothing, so a half-built window cannot overwrite
 * the stored frame.
 */
#include "Platform/Kit/WindowController.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Document.h"
#include "Platform/Kit/ViewController.h"
#include "Platform/Kit/Window.h"

#include <QStringList>

namespace kit {

namespace {
// "x y width height"; nullopt for anything else (a damaged value is ignored).
std::optional<QRect> parseFrame(const QVariant& value) {
    // An unset value turns into an empty string, gives no parts and so counts as no frame.
    const QStringList parts = value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // "-1200 40 800 600" passes, since a screen left of the primary one has negative x; a width or
    // height of 0 does not.
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}
} // namespace

WindowController::WindowController(Window* window, QObject* parent)
    : QObject(parent) {
    if (window)
        adoptWindow(window);
}

WindowController::~WindowController() {
    saveWindowFrame(); // a hidden window's resizes reach no resize event
    delete m_window.data();
}

QString WindowController::responderName() const {
    return QStringLiteral("WindowController");
}

Window* WindowController::window() {
    if (!m_window && !m_loading) {
        m_loading = true;
        windowWillLoad();
        Window* loaded = loadWindow();
        if (loaded)
            adoptWindow(loaded);
        // Cleared before windowDidLoad, so that frame changes made in that hook can be saved. If
        // loadWindow gave null, the next call tries again.
        m_loading = false;
        if (loaded)
            windowDidLoad();
    }
    return m_window.data();
}

Window* WindowController::loadWindow() {
    return new Window;
}

void WindowController::setWindow(Window* window) {
    if (m_window == window)
        return;
    Window* old = m_window.data();
    // Emptied first, so that code run while the old window is detached no longer finds it here.
    // deleteLater lets a call coming from the old window's own event handler return before the
    // window goes.
    m_window = nullptr;
    if (old) {
        old->setWindowController(nullptr);
        old->setNextResponder(nullptr);
        old->deleteLater();
    }
    if (window)
        adoptWindow(window);
}

void WindowController::adoptWindow(Window* window) {
    m_window = window;
    window->setWindowController(this);
    window->setNextResponder(this);
    if (!m_frameAutosaveName.isEmpty()) {
        if (auto frame = parseFrame(UserDefaults::standard().value(frameAutosaveKey(m_frameAutosaveName))))
            window->setFrame(*frame);
    }
}

void WindowController::showWindow(QObject* sender) {
    if (Window* w = window())
        w->makeKeyAndOrderFront(sender);
}

void WindowController::close() {
    if (m_window)
        m_window->close();
}

void WindowController::setDocument(Responder* document) {
    m_document = document;
}

UndoManager* WindowController::undoManager() const {
    // The document is held as a plain responder; one that is not a Document yields null, just like
    // none.
    auto* owner = dynamic_cast<Document*>(m_document.get());
    return owner ? owner->undoManager() : nullptr;
}

ViewController* WindowController::contentViewController() const {
    return m_window ? m_window->contentViewController() : nullptr;
}

void WindowController::setContentViewController(ViewController* controller) {
    if (Window* w = window())
        w->setContentViewController(controller);
}

QString WindowController::frameAutosaveKey(const QString& name) {
    return QStringLiteral("NSWindow Frame ") + name;
}

void WindowController::setWindowFrameAutosaveName(const QString& name) {
    m_frameAutosaveName = name;
    // Without a window the name is only kept; adoptWindow restores the frame later.
    if (!m_window || name.isEmpty())
        return;
    if (auto frame = parseFrame(UserDefaults::standard().value(frameAutosaveKey(name))))
        m_window->setFrame(*frame);
    else
        saveWindowFrame();
}

void WindowController::saveWindowFrame() {
    if (m_frameAutosaveName.isEmpty() || !m_window || m_loading)
        return;
    const QRect f = m_window->frame();
    UserDefaults::standard().setValue(
        frameAutosaveKey(m_frameAutosaveName),
        QStringLiteral("%1 %2 %3 %4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()));
}

} // namespace kit

#pragma once

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/ErrorPresenter.h"
#include "Platform/Kit/ModalResponder.h"
#include "Platform/Kit/ModalResponse.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

// The one presenter of every modal thing: alerts, sheets, open and save panels, passphrase prompts, the print and
// page layout panels, and errors (S4 to S7). It hands each to the installed responder (a test's TestResponder) or,
// when none is installed, to Qt dialogs. Modal runs go through runModal, inside a nested loop scope in modal mode.
// Main thread only.
class ModalPresenter : public ErrorPresenter {
public:
    static ModalPresenter& shared();

    ModalResponder& responder();
    // Replaces the responder (not owned); nullptr goes back to the Qt dialogs. Answers the previous one.
    ModalResponder* setResponder(ModalResponder* responder);
    bool isScripted() const { return m_responder != nullptr; }

    // Runs a modal presentation: the run loop is in modal mode meanwhile (default-mode work waits).
    template <class Run>
    auto runModal(Run&& run) -> decltype(run()) {
        Q_ASSERT(isMainThread());
        NestedLoopScope scope(RunLoopMode::Modal);
        return run();
    }

    // --- Modal sessions of a window (runModalForWindow / stopModal) ---
    struct ModalSession {
        Window* window = nullptr;
        std::optional<int> response; // set by stopModal
        std::function<void()> wake;  // the responder's loop, woken by stopModal
    };
    // Runs the window application-modally until stopModal; answers the code. Sessions nest.
    int runModalForWindow(Window& window);
    // Ends the innermost session with Stop, the code, or Abort; nothing when none runs.
    void stopModal() { stopModalWithCode(ModalResponse::Stop); }
    void stopModalWithCode(int response);
    void abortModal() { stopModalWithCode(ModalResponse::Abort); }
    ModalSession* currentModalSession() { return m_sessions.isEmpty() ? nullptr : m_sessions.last(); }
    Window* modalWindow() { return m_sessions.isEmpty() ? nullptr : m_sessions.last()->window; }

    // Makes this the application's error presenter.
    void installAsErrorPresenter();

    // S6: an alert from the error (a user-cancelled error shows nothing and answers false); a recovery option chosen
    // calls the error's recovery attempter with its index. Answers whether recovery succeeded.
    bool presentErrorModally(const Error& error) override;
    void presentErrorAsSheet(const Error& error, Window& window,
                             std::function<void(bool recovered)> completion) override;
    // As a sheet on the window, or modally when window is null; completion(recovered) runs exactly once.
    void presentError(const Error& error, Window* window, std::function<void(bool recovered)> completion = {});

    void showHelp(const QString& anchor);

private:
    ModalPresenter();
    ModalResponder* m_responder = nullptr;
    QList<ModalSession*> m_sessions;
    std::unique_ptr<ModalResponder> m_dialogs;
};

// A non-owning shared pointer when the object is not owned by one, so that deferred work can hold either.
template <class T>
std::shared_ptr<T> retainedOrBorrowed(T* object) {
    if (auto owned = object->weak_from_this().lock())
        return owned;
    return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

} // namespace kit

/*
 * Routes modal windows, error alerts and help to the installed responder or, without one, to the
 * Qt dialogs. Window sessions form a stack: runModalForWindow pushes one for the length of its
 * run, and the stop calls act on the innermost. Errors become alerts whose response is mapped to a
 * recovery option and handed to the error's attempter.
 */
#include "Platform/Kit/ModalPresenter.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DialogResponder.h"
#include "Platform/Kit/ErrorRecovery.h"

namespace kit {

namespace {

// The response of an alert made by Alert::alertWithError, as the index of the recovery option chosen; -1 for none.
int optionIndexForResponse(const Error& error, int response) {
    // Buttons count up from AlertFirstButton, so with two options the second button gives index 1,
    // while a response two past the first button is out of range and gives -1.
    const int index = response - ModalResponse::AlertFirstButton;
    if (index < 0 || index >= error.localizedRecoveryOptions().size())
        return -1;
    return index;
}

// False covers no option chosen, no attempter and a failed attempt alike; callers can't tell them
// apart.
bool attemptRecovery(const Error& error, int response) {
    const int index = optionIndexForResponse(error, response);
    if (index < 0)
        return false;
    RecoveryAttempter attempter = recoveryAttempter(error);
    return attempter ? attempter(error, index) : false;
}

} // namespace

ModalPresenter::ModalPresenter()
    : m_dialogs(std::make_unique<DialogResponder>()) {}

ModalPresenter& ModalPresenter::shared() {
    static ModalPresenter presenter;
    return presenter;
}

ModalResponder& ModalPresenter::responder() {
    return m_responder ? *m_responder : *m_dialogs;
}

ModalResponder* ModalPresenter::setResponder(ModalResponder* responder) {
    ModalResponder* previous = m_responder;
    m_responder = responder;
    return previous;
}

int ModalPresenter::runModalForWindow(Window& window) {
    // The session lives on this stack frame and the list holds only its address, so it must be
    // added before the run, for a stop to find it, and removed before returning.
    ModalSession session;
    session.window = &window;
    m_sessions.append(&session);
    const int response = runModal([&] { return responder().runModalWindow(window); });
    m_sessions.removeAll(&session);
    return response;
}

void ModalPresenter::stopModalWithCode(int response) {
    ModalSession* session = currentModalSession();
    // The first stop wins: a later code for the same session is ignored, and it doesn't fall
    // through to an outer session. Without a wake function the response is still recorded.
    if (!session || session->response)
        return;
    session->response = response;
    if (session->wake)
        session->wake();
}

void ModalPresenter::installAsErrorPresenter() {
    Application::shared().setErrorPresenter(this);
}

bool ModalPresenter::presentErrorModally(const Error& error) {
    if (error.isNull() || error.isUserCancelled())
        return false;
    std::shared_ptr<Alert> alert = Alert::alertWithError(error);
    return attemptRecovery(error, alert->runModal());
}

void ModalPresenter::presentErrorAsSheet(const Error& error, Window& window,
                                         std::function<void(bool recovered)> completion) {
    presentError(error, &window, std::move(completion));
}

void ModalPresenter::presentError(const Error& error, Window* window, std::function<void(bool recovered)> completion) {
    if (error.isNull() || error.isUserCancelled()) {
        // Nothing is shown here, so completion runs before this call returns.
        if (completion)
            completion(false);
        return;
    }
    std::shared_ptr<Alert> alert = Alert::alertWithError(error);
    // The handler holds its own copy of the error and takes over completion, so it doesn't depend
    // on the caller's objects when the response arrives.
    alert->beginSheetModalForWindow(window, [error, completion = std::move(completion)](int response) {
        const bool recovered = attemptRecovery(error, response);
        if (completion)
            completion(recovered);
    });
}

void ModalPresenter::showHelp(const QString& anchor) {
    responder().showHelp(anchor);
}

} // namespace kit

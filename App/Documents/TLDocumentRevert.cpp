// Reverting the document while its windows keep their places, answering close requests and closing.

#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLBook.h"

#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskStyle/VSHover.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <QLoggingCategory>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcDocumentClose, "tandrel.app.document.close")

} // namespace

// --- Revert ---

bool TLDocument::revertToContentsOfURL(const QUrl& url, const QString& type, kit::Error* error) {
    const bool wasClosing = m_closing;
    QList<QPointer<kit::Window>> previousWindows;
    const QList<kit::WindowController*> controllers = orderedWindowControllers();
    for (kit::WindowController* controller : controllers) {
        // Kept on screen, invisible, until a new window stands in its place.
        const bool keep = !wasClosing && dynamic_cast<TLWindowController*>(controller) && controller->isWindowLoaded();
        if (keep)
            m_revertingControllers.append(controller);
        removeWindowController(controller);
        if (keep) {
            previousWindows.append(controller->window());
            controller->window()->setAlphaValue(0.0);
        } else {
            controller->close();
        }
    }
    m_consoleWindowController.reset();

    const bool reverted = TLOutlineDocument::revertToContentsOfURL(url, type, error);
    if (reverted && book())
        book()->updatePresentedAttachmentsForDocumentRevert();
    // The new windows are made on the next turn, from whatever editor states the read left.
    std::weak_ptr<int> alive = m_alive;
    kit::runOnMainAsync([this, alive, wasClosing, previousWindows] {
        if (alive.lock())
            _finishRevertingForClosing(wasClosing, previousWindows);
    });
    return reverted;
}

void TLDocument::_finishRevertingForClosing(bool closing, const QList<QPointer<kit::Window>>& previousWindows) {
    auto keep = sharedSelf(); // closing may drop the controller's reference
    if (!closing) {
        makeWindowControllers();
        const QList<TLWindowController*> made = tlWindowControllers();
        if (made.size() == 1) {
            kit::Window* first = previousWindows.isEmpty() ? nullptr : previousWindows.first().data();
            if (kit::Window* window = made.first()->window())
                window->orderWindow(kit::Window::OrderingMode::Below, first);
        } else {
            showWindows();
        }
        for (const QPointer<kit::Window>& window : previousWindows) {
            if (window)
                window->close();
        }
    }
    const auto kept = std::exchange(m_revertingControllers, {});
    for (const QPointer<kit::WindowController>& controller : kept) {
        if (controller && m_windowControllerOwner && controller->parent() == m_windowControllerOwner.get())
            controller->deleteLater();
    }
    VSHover::invalidateHover();
    if (kit::Application::exists())
        kit::Application::shared().updateWindows();
    if (closing)
        close();
}

void TLDocument::revertDocumentToSaved(QObject* sender) {
    Q_UNUSED(sender);
    std::weak_ptr<int> alive = m_alive;
    revertDocumentToSavedWithCompletion([this, alive](bool reverted) {
        // A cancelled or failed revert leaves the edited mark as it is. The new windows come on the next turn.
        if (!reverted)
            return;
        kit::runOnMainAsync([this, alive] {
            if (!alive.lock())
                return;
            if (TLWindowController* front = windowController())
                front->setDocumentEdited(false);
        });
    });
}

// --- Close ---

void TLDocument::canCloseDocument(std::function<void(bool shouldClose)> completion) {
    m_canCloseCompletions.append(std::move(completion));
    if (m_closing)
        return; // answered with the request already pending
    m_closing = true;
    if (!isRecordingDocument()) {
        decideClose();
        return;
    }
    // The recording goes into the document first.
    std::weak_ptr<int> alive = m_alive;
    TLDocumentController::sharedDocumentController()->stopRecordingWithCompletionBlock([this, alive] {
        kit::runOnMainAsync([this, alive] {
            if (alive.lock())
                decideClose();
        });
    });
}

void TLDocument::decideClose() {
    std::weak_ptr<int> alive = m_alive;
    if (hasOpenLinkBacks()) {
        // The review's choice answers through answerCloseRequests.
        reviewOpenLinkBackAttachments();
        return;
    }
    if (TLBook::isTemplateType(fileType())) {
        // A template is saved through the predetermined location; cancelling that, or the save question, keeps it,
        // and its close-without-saving button closes it unsaved.
        TLOutlineDocument::canCloseDocument([this, alive](bool shouldClose) {
            if (alive.lock())
                answerCloseRequests((shouldClose || m_predeterminedSaveDidAbort) && !m_predeterminedSaveDidCancel);
        });
        return;
    }
    TLOutlineDocument::canCloseDocument([this, alive](bool shouldClose) {
        if (alive.lock())
            answerCloseRequests(shouldClose);
    });
}

void TLDocument::answerCloseRequests(bool shouldClose) {
    m_closing = false;
    const auto completions = std::exchange(m_canCloseCompletions, {});
    for (const auto& completion : completions) {
        if (completion)
            completion(shouldClose);
    }
}

void TLDocument::close() {
    if (isClosed())
        return;
    auto keep = sharedSelf(); // the controller may hold the last reference
    endCollaboration();
    if (kit::UndoManager* undo = undoManager())
        undo->removeAllActions();
    try {
        closeAllLinkBackAttachments();
    } catch (const std::exception& exception) {
        qCWarning(lcDocumentClose).noquote() << QStringLiteral("Ignoring exception raised while closing LinkBacks from "
                                                               "%1: %2")
                                                    .arg(fileURL().toLocalFile(), QString::fromUtf8(exception.what()));
    }
    m_consoleWindowController.reset();
    TLOutlineDocument::close();
    m_observers.clear();
    if (m_book) {
        m_book->close();
        m_book.reset();
    }
}

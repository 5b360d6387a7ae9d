#pragma once

#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace kit::detail {

// Begins a dialog (an alert, a passphrase prompt) as a sheet on `parent`, or runs it modally without one. The
// completion holds the dialog, so that it lives until its sheet has ended; `show` is the responder's way of showing
// that kind of dialog in its sheet window once the sheet is attached.
template <class Dialog>
void beginDialogSheet(Dialog& dialog, Window* parent, std::function<void(int response)> completion,
                      void (ModalResponder::*show)(const std::shared_ptr<Dialog>&, Window&)) {
    if (!parent) {
        const int response = dialog.runModal();
        if (completion)
            completion(response);
        return;
    }
    std::shared_ptr<Dialog> self = retainedOrBorrowed(&dialog);
    QPointer<Window> guardedSheet(dialog.window());
    beginSheetShowing(
        *parent, *guardedSheet,
        [self, completion = std::move(completion)](int response) {
            if (completion)
                completion(response);
        },
        [self, guardedSheet, show] {
            if (guardedSheet)
                (ModalPresenter::shared().responder().*show)(self, *guardedSheet);
        });
}

} // namespace kit::detail

/*
 * Runs the page layout panel on a copy of the caller's print info and assigns it back only on OK,
 * so any other answer discards the edits.
 */
#include "Platform/Kit/PageLayout.h"

#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/PrintInfo.h"

namespace kit {

int PageLayout::runModalWithPrintInfo(PrintInfo& printInfo) {
    ModalPresenter& presenter = ModalPresenter::shared();
    PrintInfo edited = printInfo;
    const int response = presenter.runModal([&] { return presenter.responder().runPageLayout(edited); });
    if (response == ModalResponse::OK)
        printInfo = edited;
    return response;
}

} // namespace kit

#pragma once

namespace kit {

class PrintInfo;

// The page layout panel: paper, orientation and scale of a print info, run modally through the modal presenter.
class PageLayout {
public:
    // OK (1) with the choices in printInfo, or Cancel (0) with printInfo unchanged.
    static int runModalWithPrintInfo(PrintInfo& printInfo);
};

} // namespace kit

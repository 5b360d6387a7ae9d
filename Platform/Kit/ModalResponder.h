#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class QPrinter;

namespace kit {

class Alert;
class PassphrasePrompt;
class PrintInfo;
class PrintPanel;
class SavePanel;
class Window;

// The files a panel run ended with.
struct PanelResult {
    int response = 0;
    QList<QUrl> urls;
};

// Who answers modal things: the Qt dialogs of the program, or a scripted test responder. The presenter calls it;
// callers go through Alert, SavePanel, PassphrasePrompt, PrintOperation and beginSheet.
//
// Modal runs answer at once (inside a nested modal loop the presenter runs). Shown things (sheets, begun panels) answer
// later: an alert or prompt sheet by endSheet(sheet, response), a panel by SavePanel::finish.
class ModalResponder {
public:
    virtual ~ModalResponder() = default;

    virtual int runAlert(Alert& alert) = 0;
    virtual void showAlertSheet(const std::shared_ptr<Alert>& alert, Window& sheet) = 0;

    virtual PanelResult runPanel(SavePanel& panel) = 0;
    // sheet is null for a begun panel.
    virtual void showPanel(const std::shared_ptr<SavePanel>& panel, Window* sheet) = 0;
    // SavePanel::cancel on a shown panel: close its dialog (the panel has already finished).
    virtual void dismissPanel(SavePanel& panel) = 0;

    virtual int runPassphrasePrompt(PassphrasePrompt& prompt) = 0;
    virtual void showPassphraseSheet(const std::shared_ptr<PassphrasePrompt>& prompt, Window& sheet) = 0;

    // A window of the caller's making begun as a sheet (the caller ends it).
    virtual void showCustomSheet(Window& sheet, Window& parent) = 0;
    virtual void hideSheet(Window& sheet) = 0;

    // A window of the caller's run as an application-modal session until ModalPresenter::stopModal; answers the code
    // stopModal gave (or the scripted one).
    virtual int runModalWindow(Window& window) = 0;

    // The print panel for a print operation; on OK the printer and print info hold the choices.
    virtual int runPrintPanel(PrintPanel& panel, PrintInfo& printInfo, QPrinter& printer) = 0;
    // The page layout panel; on OK the print info holds the choices.
    virtual int runPageLayout(PrintInfo& printInfo) = 0;

    virtual void showHelp(const QString& anchor) = 0;
};

} // namespace kit

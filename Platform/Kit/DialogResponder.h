#pragma once

#include "Platform/Kit/ModalResponder.h"

#include <QHash>
#include <QPointer>

class QDialog;
class QFileDialog;

namespace kit {

// The program's responder: real Qt dialogs. Alerts and passphrase prompts are QDialogs of our own, panels are
// non-native QFileDialogs (so package folders can be chosen as files), printing uses QPrintDialog and
// QPageSetupDialog. Sheets are window-modal dialogs over their parent window.
class DialogResponder : public ModalResponder {
public:
    DialogResponder();
    ~DialogResponder() override;

    int runAlert(Alert& alert) override;
    void showAlertSheet(const std::shared_ptr<Alert>& alert, Window& sheet) override;
    PanelResult runPanel(SavePanel& panel) override;
    void showPanel(const std::shared_ptr<SavePanel>& panel, Window* sheet) override;
    void dismissPanel(SavePanel& panel) override;
    int runPassphrasePrompt(PassphrasePrompt& prompt) override;
    void showPassphraseSheet(const std::shared_ptr<PassphrasePrompt>& prompt, Window& sheet) override;
    void showCustomSheet(Window& sheet, Window& parent) override;
    void hideSheet(Window& sheet) override;
    int runModalWindow(Window& window) override;
    int runPrintPanel(PrintPanel& panel, PrintInfo& printInfo, QPrinter& printer) override;
    int runPageLayout(PrintInfo& printInfo) override;
    void showHelp(const QString& anchor) override;

private:
    QHash<const Window*, QPointer<QDialog>> m_sheetDialogs; // the dialog shown for a sheet window
    QHash<const SavePanel*, QPointer<QFileDialog>> m_panelDialogs;
};

} // namespace kit

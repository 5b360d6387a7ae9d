#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Kit/ModalResponse.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class Window;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

// A button of an alert; its tag is the response it gives.
struct AlertButton {
    QString title;
    // "\r" for Return, "\033" for Escape; empty means the default rule (see Alert::effectiveKeyEquivalent).
    QString keyEquivalent;
    int tag = 0;
    // A second key that picks the button (a default Cancel button also answers Escape).
    QString alternateKeyEquivalent;
};

// An alert (S5): message, informative text, style, buttons answering 1000, 1001, ... in the order added, an optional
// help button, suppression check box and accessory widget. Runs modally or as a sheet, through the modal presenter.
//
// Ownership: make alerts with make() when they run as sheets, so the sheet keeps the alert alive until its completion
// has run; a plain object must outlive its sheet. The accessory widget is owned by the alert.
class Alert : public std::enable_shared_from_this<Alert> {
public:
    Alert();
    ~Alert();
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    static std::shared_ptr<Alert> make() { return std::make_shared<Alert>(); }
    // The description as message, the recovery suggestion (else the failure reason) as informative text, and the
    // recovery options as buttons ("OK" when there are none).
    static std::shared_ptr<Alert> alertWithError(const Error& error);

    QString messageText() const { return m_messageText; }
    void setMessageText(const QString& text) { m_messageText = text; }
    QString informativeText() const { return m_informativeText; }
    void setInformativeText(const QString& text) { m_informativeText = text; }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage& icon) { m_icon = icon; }

    // --- Buttons ---
    // Adds a button; answers it (stable until the alert is destroyed) with tag 1000 + its index.
    AlertButton* addButtonWithTitle(const QString& title);
    const std::vector<std::unique_ptr<AlertButton>>& buttons() const { return m_buttons; }
    QStringList buttonTitles() const;
    // The button's own key equivalent, else Return for the first button and Escape for a button titled with the
    // localized "Cancel" (unless another button claims Escape).
    QString effectiveKeyEquivalent(int index) const;
    // The response of the button the key picks, or nullopt when none does.
    std::optional<int> responseForKeyEquivalent(const QString& key) const;
    // The buttons shown: the added ones, or a single "OK" when none was added.
    std::vector<AlertButton> shownButtons() const;

    // --- Help ---
    bool showsHelp() const { return m_showsHelp; }
    void setShowsHelp(bool shows) { m_showsHelp = shows; }
    QString helpAnchor() const { return m_helpAnchor; }
    void setHelpAnchor(const QString& anchor) { m_helpAnchor = anchor; }
    // The help delegate: answers true when it showed help itself; otherwise the anchor goes to the help handler of
    // the presenter.
    void setHelpHandler(std::function<bool(Alert&)> handler) { m_helpHandler = std::move(handler); }
    // The help button was pressed: the alert stays up.
    void showHelp();

    // --- Suppression check box (read it in the completion) ---
    bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) { m_showsSuppressionButton = shows; }
    QString suppressionButtonTitle() const;
    void setSuppressionButtonTitle(const QString& title) { m_suppressionTitle = title; }
    bool suppressionButtonChecked() const { return m_suppressionChecked; }
    void setSuppressionButtonChecked(bool checked) { m_suppressionChecked = checked; }

    // --- Accessory ---
    QWidget* accessoryView() const { return m_accessory.data(); }
    void setAccessoryView(QWidget* view); // takes ownership

    // --- Running ---
    // Application-modal; answers the response of the chosen button.
    int runModal();
    // As a sheet on the window, or application-modally when window is null (then the completion runs before this
    // returns). The completion runs exactly once, after the sheet has left the window.
    void beginSheetModalForWindow(Window* window, std::function<void(int response)> completion);
    // The window the alert shows in as a sheet (made on first use).
    Window* window();

private:
    QString m_messageText;
    QString m_informativeText;
    AlertStyle m_style = AlertStyle::Warning;
    QImage m_icon;
    std::vector<std::unique_ptr<AlertButton>> m_buttons;
    bool m_showsHelp = false;
    QString m_helpAnchor;
    std::function<bool(Alert&)> m_helpHandler;
    bool m_showsSuppressionButton = false;
    QString m_suppressionTitle;
    bool m_suppressionChecked = false;
    QPointer<QWidget> m_accessory;
    QPointer<Window> m_window; // deleted with the alert
};

} // namespace kit

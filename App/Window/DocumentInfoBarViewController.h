#pragma once

#include "Platform/Kit/Button.h"
#include "Platform/Kit/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <optional>

class TLWindowController;
namespace kit {
class Button;
}

// The kinds of document info bar; raw values as stored.
enum class DocumentInfoBarType : int {
    None = 0,
    OlderNativeFormat = 2,
    LegacyReadOnlyFormat = 4,
    OPML = 6,
};
// The kind for a raw value; none for any other value.
std::optional<DocumentInfoBarType> documentInfoBarTypeFromRawValue(int rawValue);

// The bar above the outline that explains a document's limits (older format, read-only legacy format, OPML) with
// an action button, a dismiss button and an info button. The window controller decides and fills it; the buttons
// report to it ("upgradeFile:", "dismissBar:", "displayExtendedInfo:").
//
// The view comes from the scene "DocumentInfoBar" (SceneRegistry), which fills the outlets; the explanation label
// follows `explanation`. Ownership: the buttons belong to the view; the window controller is held weakly.
class DocumentInfoBarViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit DocumentInfoBarViewController(QObject* parent = nullptr);
    ~DocumentInfoBarViewController() override;

    static QString nibName() { return QStringLiteral("DocumentInfoBar"); }

    TLWindowController* tlWindowController() const;
    void setTlWindowController(TLWindowController* windowController);

    QString explanation() const { return m_explanation; }
    void setExplanation(const QString& explanation);
    DocumentInfoBarType documentInfoBarType() const { return m_type; }
    void setDocumentInfoBarType(DocumentInfoBarType type) { m_type = type; }
    bool dismissed() const { return m_dismissed; }
    void setDismissed(bool dismissed) { m_dismissed = dismissed; }

    // Outlets, filled by the scene.
    kit::Button* actionButton() const { return m_actionButton; }
    kit::Button* dismissButton() const { return m_dismissButton; }
    kit::Button* infoButton() const { return m_infoButton; }
    QLabel* explanationLabel() const { return m_explanationLabel; }
    void setOutlets(kit::Button* actionButton, kit::Button* dismissButton, kit::Button* infoButton,
                    QLabel* explanationLabel);

    // The buttons' actions; nothing without a window controller.
    void upgradeFile(QObject* sender = nullptr);
    void dismissBar(QObject* sender = nullptr);
    void displayExtendedInfo(QObject* sender = nullptr);

signals:
    void explanationChanged(const QString& explanation);

protected:
    void loadView() override;

private:
    QPointer<TLWindowController> m_windowController;
    QString m_explanation;
    DocumentInfoBarType m_type = DocumentInfoBarType::None;
    bool m_dismissed = false;
    QPointer<kit::Button> m_actionButton;
    QPointer<kit::Button> m_dismissButton;
    QPointer<kit::Button> m_infoButton;
    QPointer<QLabel> m_explanationLabel;
};

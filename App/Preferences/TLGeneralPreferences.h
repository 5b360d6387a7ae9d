#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>
#include <memory>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QCheckBox;

// Where the General pane reads and writes the new-document choice, the default template and the OPML theme, and
// how it lets the user pick a file. One place, so that the template source and its picker plug in here.
class TLGeneralPreferencesTemplateSource {
public:
    static bool useDefaultTemplate();
    static void setUseDefaultTemplate(bool use);
    static QUrl defaultTemplateURL();
    static void setDefaultTemplateURL(const QUrl& url);
    static QUrl opmlDisplayThemeURL();
    // Stores the theme for OPML documents.
    static void setOPMLDisplayThemeURL(const QUrl& url);
    // The preferences behind the three settings (watched by the pane).
    static QList<std::shared_ptr<VFPreference>> watchedPreferences();
    // Lets the user choose a template file in a sheet on the window; the callback gets the file, not called when
    // the user cancels.
    static void chooseTemplate(kit::Window* window, const QString& title, std::function<void(const QUrl&)> choose);
};

// The answers given to the template picker of the General pane: its title, the window its sheet hangs on and
// what to do with the chosen file.
struct GeneralPreferencesPickerDelegate {
    QString title;
    kit::Window* window = nullptr;
    std::function<void(const QUrl&)> choose;
};

// The General pane: appearance, full-screen mode, automatic URL attachments, style propagation, the paste setting,
// and how new documents start with the default template and the OPML display theme.
class TLGeneralPreferences : public VAPreferenceClient {
    Q_OBJECT
public:
    TLGeneralPreferences(const QString& title, const QStringList& defaultsArray, VAPreferenceController* controller);
    ~TLGeneralPreferences() override;

    // "AppearanceKind": 0 follows the system, 1 light, 2 dark. Made once and kept.
    static std::shared_ptr<VFPreference> appearanceKindPreference();
    // "DistractionFreeFullScreenMode".
    static inline const QString DistractionFreeFullScreenModeKey = QStringLiteral("DistractionFreeFullScreenMode");

    void updateUI() override;
    void setValueForSender(QObject* sender);
    void setDistractionFreeModeEnabled(QObject* sender);
    void setAppearanceKind(QObject* sender);
    void updateTemplatesUI();
    void openResourceBrowserOrUseTemplate(QObject* sender);
    void templateChooseButtonAction(QObject* sender);
    void chooseOPMLDisplayThemeAction(QObject* sender);
    void monitorWithPreference(const std::shared_ptr<VFPreference>& preference);

    QRadioButton* openResourceBrowserButton() const { return m_openResourceBrowserButton; }
    QRadioButton* useTemplateButton() const { return m_useTemplateButton; }
    QPushButton* templateChooseButton() const { return m_templateChooseButton; }
    QLabel* currentOPMLDisplayTheme() const { return m_currentOPMLDisplayTheme; }
    QRadioButton* distractionFreeModeButton() const { return m_distractionFreeModeButton; }
    QRadioButton* normalFullScreenModeButton() const { return m_normalFullScreenModeButton; }
    QCheckBox* attachmentURLifyCheckbox() const { return m_attachmentURLifyCheckbox; }
    QCheckBox* propagateStylesCheckbox() const { return m_propagateStylesCheckbox; }
    QWidget* pasteSettingsContainerView() const { return m_pasteSettingsContainerView; }
    QComboBox* appearancePicker() const { return m_appearancePicker; }
    QPushButton* themeChooseButton() const { return m_themeChooseButton; }

    // Forgets the cached template texts (a watched preference changed).
    static void clearCachedTemplateTexts();

protected:
    QWidget* loadControlBox() override;
    void awakeFromNib() override;

private:
    void choose(const QString& title, std::function<void(const QUrl&)> chosen);

    QRadioButton* m_openResourceBrowserButton = nullptr;
    QRadioButton* m_useTemplateButton = nullptr;
    QPushButton* m_templateChooseButton = nullptr;
    QLabel* m_currentOPMLDisplayTheme = nullptr;
    QRadioButton* m_distractionFreeModeButton = nullptr;
    QRadioButton* m_normalFullScreenModeButton = nullptr;
    QCheckBox* m_attachmentURLifyCheckbox = nullptr;
    QCheckBox* m_propagateStylesCheckbox = nullptr;
    QWidget* m_pasteSettingsContainerView = nullptr;
    QComboBox* m_appearancePicker = nullptr;
    QPushButton* m_themeChooseButton = nullptr;
    // The pane watches the template settings from its first refresh on, for as long as it lives.
    bool m_watching = false;
    std::vector<kit::ObserverToken> m_watchTokens;
};

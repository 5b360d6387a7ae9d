#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskUI/VUIConnectedFolderResourcePicker.h"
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

// Where the General pane reads and writes the new-document choice, the default template and the OPML theme: the
// template source provider.
class TLGeneralPreferencesTemplateSource {
public:
    static bool useDefaultTemplate();
    static void setUseDefaultTemplate(bool use);
    static QUrl defaultTemplateURL();
    static void setDefaultTemplateURL(const QUrl& url);
    static QUrl opmlDisplayThemeURL();
    // The preferences behind the three settings (watched by the pane).
    static QList<std::shared_ptr<VFPreference>> watchedPreferences();
};

// The answers given to the template picker of the General pane: its title, the window its sheet hangs on and what
// to do with the chosen file. Dismissing or cancelling ends the sheet; managing folders opens the connected folders.
class GeneralPreferencesPickerDelegate : public VUIConnectedFolderResourcePickerDelegate {
public:
    GeneralPreferencesPickerDelegate(QString title, kit::Window* window, std::function<void(const QUrl&)> choose);

    QString title() const { return m_title; }
    kit::Window* window() const { return m_window; }

    VUIConnectedFolderResourcePickerSourceProvider& pickerSourceProvider() override;
    VUIConnectedFolderResourcePickerPreviewProvider& pickerPreviewProvider() override;
    QString pickerTitle() const override { return m_title; }
    void choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings& settings) override;
    void openConnectedFolders() override;
    void dismiss() override;

private:
    QString m_title;
    QPointer<kit::Window> m_window;
    std::function<void(const QUrl&)> m_choose;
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
    QCheckBox* allowAutomationCheckbox() const { return m_allowAutomationCheckbox; }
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
    QCheckBox* m_allowAutomationCheckbox = nullptr;
    QWidget* m_pasteSettingsContainerView = nullptr;
    QComboBox* m_appearancePicker = nullptr;
    QPushButton* m_themeChooseButton = nullptr;
    // The pane watches the template settings from its first refresh on, for as long as it lives.
    bool m_watching = false;
    std::vector<kit::ObserverToken> m_watchTokens;
};

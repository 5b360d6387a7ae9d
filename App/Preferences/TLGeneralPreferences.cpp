/*
 * Runs the General preferences pane: widgets are built empty, filled from stored settings by
 * updateUI, and written back by small handlers when the user clicks. Template and theme settings
 * take a longer path, through the template source to the shared resource picker provider. Their
 * display names are cached for the whole process, and the pane observes the preferences behind
 * them, so a change empties the cache and queues a refresh. Both Choose buttons open the same
 * picker sheet and differ only in the function that receives the chosen file.
 */
#include "App/Preferences/TLGeneralPreferences.h"

#include "App/Application/TLController.h"
#include "App/Automation/TLAutomationServer.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Documents/TLTemplatePickerSheet.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Frameworks/VeskFoundation/VFPerform.h"
#include "Frameworks/VeskFoundation/VFPreferenceWrapper.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace {

// Process-wide state of the template area.
std::optional<QString> g_cachedUseTemplateTitle;
// Unset means not worked out yet, while a set but empty string means there is no theme. The two
// must stay distinct, or a missing theme would be looked up again at each refresh.
std::optional<QString> g_cachedThemeName;

// Only the last suffix is dropped, so "Plan.v2.ext" gives "Plan.v2". A URL that is not a local
// file gives an empty name.
QString nameWithoutExtension(const QUrl& url) {
    return QFileInfo(url.toLocalFile()).completeBaseName();
}

// A null sender and a sender without the property both give 0.
int tagOf(QObject* sender) {
    return sender ? sender->property("tag").toInt() : 0;
}

} // namespace

// --- Template source ---

bool TLGeneralPreferencesTemplateSource::useDefaultTemplate() {
    // The template source keeps no state of its own; each call goes to the shared provider, so the
    // pane and other users of the provider see the same values.
    return OutlinerResourcePickerSourceProvider::shared().usesDefaultTemplate();
}

void TLGeneralPreferencesTemplateSource::setUseDefaultTemplate(bool use) {
    OutlinerResourcePickerSourceProvider::shared().setUsesDefaultTemplate(use);
}

QUrl TLGeneralPreferencesTemplateSource::defaultTemplateURL() {
    return OutlinerResourcePickerSourceProvider::shared().defaultTemplateURL();
}

void TLGeneralPreferencesTemplateSource::setDefaultTemplateURL(const QUrl& url) {
    OutlinerResourcePickerSourceProvider::shared().setDefaultTemplateURL(url);
}

// Read only here: the theme is written in chooseOPMLDisplayThemeAction, because open documents may
// have to take it over too.
QUrl TLGeneralPreferencesTemplateSource::opmlDisplayThemeURL() {
    return OutlinerResourcePickerSourceProvider::shared().defaultOPMLThemeURL();
}

// A setting shown by updateTemplatesUI has to be listed here, or a change made outside the pane
// would leave the old text or choice on screen.
QList<std::shared_ptr<VFPreference>> TLGeneralPreferencesTemplateSource::watchedPreferences() {
    using Provider = OutlinerResourcePickerSourceProvider;
    return {VFPreference::preferenceForKey(Provider::UseDefaultTemplateKey),
            VFPreference::preferenceForKey(Provider::DefaultTemplateKey),
            VFPreference::preferenceForKey(Provider::OPMLThemeTemplateKey)};
}

// --- The picker's delegate ---

GeneralPreferencesPickerDelegate::GeneralPreferencesPickerDelegate(QString title, kit::Window* window,
                                                                   std::function<void(const QUrl&)> choose)
    : m_title(std::move(title))
    , m_window(window)
    , m_choose(std::move(choose)) {}

VUIConnectedFolderResourcePickerSourceProvider& GeneralPreferencesPickerDelegate::pickerSourceProvider() {
    return TLTemplatePickerSourceProvider();
}

VUIConnectedFolderResourcePickerPreviewProvider& GeneralPreferencesPickerDelegate::pickerPreviewProvider() {
    return TLTemplatePickerPreviewProvider();
}

// The chosen function runs first, while the sheet is still up. Ending the sheet can release this
// delegate, so no member may be used after dismiss.
void GeneralPreferencesPickerDelegate::choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings&) {
    if (m_choose)
        m_choose(url);
    dismiss();
}

void GeneralPreferencesPickerDelegate::openConnectedFolders() {
    TLOpenTemplateConnectedFolders();
}

// m_window is a guarded pointer and is null here if the window was destroyed while the picker was
// open.
void GeneralPreferencesPickerDelegate::dismiss() {
    TLEndAttachedSheet(m_window);
}

// --- Pane ---

TLGeneralPreferences::TLGeneralPreferences(const QString& title, const QStringList& defaultsArray,
                                           VAPreferenceController* controller)
    : VAPreferenceClient(title, defaultsArray, controller) {}

TLGeneralPreferences::~TLGeneralPreferences() = default;

// The function-local static is made at the first call rather than at program start, and all
// callers share the one object.
std::shared_ptr<VFPreference> TLGeneralPreferences::appearanceKindPreference() {
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("AppearanceKind"));
    return preference;
}

// Both texts go together, whichever preference changed; the next updateTemplatesUI works them out
// again.
void TLGeneralPreferences::clearCachedTemplateTexts() {
    g_cachedUseTemplateTitle.reset();
    g_cachedThemeName.reset();
}

// Only builds and connects the widgets; no stored value is read here, that is left to updateUI.
// The rows have no parent when made and get one when the layouts take them.
QWidget* TLGeneralPreferences::loadControlBox() {
    auto* box = new QWidget();
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setVerticalSpacing(10);

    m_appearancePicker = new QComboBox();
    m_appearancePicker->setObjectName(QStringLiteral("appearancePicker"));
    m_appearancePicker->addItems({kit::localized(QStringLiteral("Follow System")), kit::localized(QStringLiteral("Light")),
                                  kit::localized(QStringLiteral("Dark"))});
    // QComboBox::activated comes only from a choice by the user, so setCurrentIndex in updateUI
    // does not write the preference back.
    connect(m_appearancePicker, &QComboBox::activated, this, [this] { setAppearanceKind(m_appearancePicker); });
    form->addRow(kit::localized(QStringLiteral("Appearance:")), m_appearancePicker);

    auto* fullScreen = new QWidget();
    auto* fullScreenLayout = new QVBoxLayout(fullScreen);
    fullScreenLayout->setContentsMargins(0, 0, 0, 0);
    // Left without a title here; updateUI sets it.
    m_distractionFreeModeButton = new QRadioButton();
    m_distractionFreeModeButton->setObjectName(QStringLiteral("distractionFreeModeButton"));
    // setDistractionFreeModeEnabled stores the tag as a bool, so this button must keep a nonzero
    // tag and the other one 0.
    m_distractionFreeModeButton->setProperty("tag", 1);
    m_normalFullScreenModeButton = new QRadioButton(kit::localized(QStringLiteral("Normal — show toolbars and sidebars")));
    m_normalFullScreenModeButton->setObjectName(QStringLiteral("normalFullScreenModeButton"));
    m_normalFullScreenModeButton->setProperty("tag", 0);
    auto* fullScreenGroup = new QButtonGroup(fullScreen);
    fullScreenGroup->addButton(m_distractionFreeModeButton);
    fullScreenGroup->addButton(m_normalFullScreenModeButton);
    for (QRadioButton* button : {m_distractionFreeModeButton, m_normalFullScreenModeButton}) {
        fullScreenLayout->addWidget(button);
        // Connected to clicked and not toggled: setChecked does not emit clicked, so filling the
        // pane from the preferences cannot store anything.
        connect(button, &QRadioButton::clicked, this, [this, button] { setDistractionFreeModeEnabled(button); });
    }
    form->addRow(kit::localized(QStringLiteral("Full screen:")), fullScreen);

    m_attachmentURLifyCheckbox =
        new QCheckBox(kit::localized(QStringLiteral("Turn pasted and dropped links into link attachments")));
    m_attachmentURLifyCheckbox->setObjectName(QStringLiteral("attachmentURLifyCheckbox"));
    m_propagateStylesCheckbox = new QCheckBox(kit::localized(QStringLiteral("New rows take over the row's style")));
    m_propagateStylesCheckbox->setObjectName(QStringLiteral("propagateStylesCheckbox"));
    // Inside this loop box is the check box and hides the outer box. The lambda copies that
    // pointer, which setValueForSender compares with the members to find the setting.
    for (QCheckBox* box : {m_attachmentURLifyCheckbox, m_propagateStylesCheckbox})
        connect(box, &QCheckBox::clicked, this, [this, box] { setValueForSender(box); });
    form->addRow(kit::localized(QStringLiteral("Links:")), m_attachmentURLifyCheckbox);
    form->addRow(kit::localized(QStringLiteral("Styles:")), m_propagateStylesCheckbox);
    m_allowAutomationCheckbox = new QCheckBox(kit::localized(QStringLiteral("Allow other programs to control Tandrel")));
    m_allowAutomationCheckbox->setObjectName(QStringLiteral("allowAutomationCheckbox"));
    connect(m_allowAutomationCheckbox, &QCheckBox::clicked, this, [this] { setValueForSender(m_allowAutomationCheckbox); });
    form->addRow(kit::localized(QStringLiteral("Automation:")), m_allowAutomationCheckbox);

    // Stays empty until awakeFromNib puts the paste setting view into it.
    m_pasteSettingsContainerView = new QWidget();
    m_pasteSettingsContainerView->setObjectName(QStringLiteral("pasteSettingsContainerView"));
    form->addRow(kit::localized(QStringLiteral("Pasting:")), m_pasteSettingsContainerView);

    auto* templates = new QWidget();
    auto* templatesLayout = new QVBoxLayout(templates);
    templatesLayout->setContentsMargins(0, 0, 0, 0);
    m_openResourceBrowserButton = new QRadioButton(kit::localized(QStringLiteral("Show the template picker")));
    m_openResourceBrowserButton->setObjectName(QStringLiteral("openResourceBrowserButton"));
    m_useTemplateButton = new QRadioButton();
    m_useTemplateButton->setObjectName(QStringLiteral("useTemplateButton"));
    auto* templateGroup = new QButtonGroup(templates);
    templateGroup->addButton(m_openResourceBrowserButton);
    templateGroup->addButton(m_useTemplateButton);
    m_templateChooseButton = new QPushButton(kit::localized(QStringLiteral("Choose…")));
    m_templateChooseButton->setObjectName(QStringLiteral("templateChooseButton"));
    auto* useRow = new QHBoxLayout();
    useRow->addWidget(m_useTemplateButton);
    useRow->addWidget(m_templateChooseButton);
    useRow->addStretch();
    templatesLayout->addWidget(m_openResourceBrowserButton);
    templatesLayout->addLayout(useRow);
    for (QRadioButton* button : {m_openResourceBrowserButton, m_useTemplateButton})
        connect(button, &QRadioButton::clicked, this, [this, button] { openResourceBrowserOrUseTemplate(button); });
    connect(m_templateChooseButton, &QPushButton::clicked, this,
            [this] { templateChooseButtonAction(m_templateChooseButton); });
    form->addRow(kit::localized(QStringLiteral("New documents:")), templates);

    auto* theme = new QWidget();
    auto* themeLayout = new QHBoxLayout(theme);
    themeLayout->setContentsMargins(0, 0, 0, 0);
    m_currentOPMLDisplayTheme = new QLabel();
    m_currentOPMLDisplayTheme->setObjectName(QStringLiteral("currentOPMLDisplayTheme"));
    m_currentOPMLDisplayTheme->setMinimumWidth(160);
    m_currentOPMLDisplayTheme->setFrameShape(QFrame::StyledPanel);
    m_themeChooseButton = new QPushButton(kit::localized(QStringLiteral("Choose…")));
    m_themeChooseButton->setObjectName(QStringLiteral("themeChooseButton"));
    themeLayout->addWidget(m_currentOPMLDisplayTheme);
    themeLayout->addWidget(m_themeChooseButton);
    themeLayout->addStretch();
    connect(m_themeChooseButton, &QPushButton::clicked, this,
            [this] { chooseOPMLDisplayThemeAction(m_themeChooseButton); });
    form->addRow(kit::localized(QStringLiteral("OPML theme:")), theme);
    return box;
}

// Needs the container made by loadControlBox, and may run only once per container, since Qt
// refuses a second layout on a widget that already has one.
void TLGeneralPreferences::awakeFromNib() {
    QWidget* paste = VUIPasteSettingViewProvider::newPasteSettingViewIncludingOffset(false);
    auto* layout = new QVBoxLayout(m_pasteSettingsContainerView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paste);
}

// Copies the stored settings into the widgets and can be called again at any time to refresh them.
// Nothing is written on the way, because the handlers listen for user actions only.
void TLGeneralPreferences::updateUI() {
    // Called for its effect and not its result: the members used below are null until
    // loadControlBox has run.
    controlBox();
    updateTemplatesUI();
    m_attachmentURLifyCheckbox->setChecked(VSTextAttachment::automaticURLifyEnabled()->boolValue());
    m_propagateStylesCheckbox->setChecked(TLItem::shouldPropagateStylesOnItemCreation()->boolValue());
    m_allowAutomationCheckbox->setChecked(
        VFPreferenceWrapper::sharedPreferenceWrapper().boolForKey(TLAutomationServer::AllowPreferenceKey));
    // The button to be on is checked and the group clears the other. Unchecking would not work, as
    // Qt ignores setChecked(false) on the checked button of an exclusive group.
    if (VFPreferenceWrapper::sharedPreferenceWrapper().boolForKey(DistractionFreeFullScreenModeKey))
        m_distractionFreeModeButton->setChecked(true);
    else
        m_normalFullScreenModeButton->setChecked(true);
    m_distractionFreeModeButton->setText(kit::localized(QStringLiteral("Distraction free — hide toolbars and sidebars")));
    const int kind = appearanceKindPreference()->integerValue();
    // The picker has three entries, so 0 to 2 are accepted. A stored 3 or -1 leaves the picker as
    // it was instead of clearing its selection.
    if (kind >= 0 && kind < m_appearancePicker->count())
        m_appearancePicker->setCurrentIndex(kind);
    VAPreferenceClient::updateUI();
}

// The sender's identity picks the setting. An unknown sender stores nothing, but valuesHaveChanged
// is still called.
void TLGeneralPreferences::setValueForSender(QObject* sender) {
    if (sender == m_attachmentURLifyCheckbox)
        VSTextAttachment::automaticURLifyEnabled()->setBoolValue(m_attachmentURLifyCheckbox->isChecked());
    else if (sender == m_propagateStylesCheckbox)
        TLItem::shouldPropagateStylesOnItemCreation()->setBoolValue(m_propagateStylesCheckbox->isChecked());
    else if (sender == m_allowAutomationCheckbox)
        VFPreferenceWrapper::sharedPreferenceWrapper().setBool(m_allowAutomationCheckbox->isChecked(),
                                                               TLAutomationServer::AllowPreferenceKey);
    valuesHaveChanged();
}

// Tag 1 stores true and tag 0 false, so a null sender selects the normal mode.
void TLGeneralPreferences::setDistractionFreeModeEnabled(QObject* sender) {
    VFPreferenceWrapper::sharedPreferenceWrapper().setBool(tagOf(sender) != 0, DistractionFreeFullScreenModeKey);
}

// The index is stored as it is, so the order of the picker's entries is part of the stored format:
// choosing the third entry, Dark, stores 2. Adding an entry anywhere but at the end would change
// the meaning of saved values. A sender that is no combo box is ignored.
void TLGeneralPreferences::setAppearanceKind(QObject* sender) {
    auto* picker = qobject_cast<QComboBox*>(sender);
    if (picker && picker->currentIndex() >= 0)
        appearanceKindPreference()->setIntegerValue(picker->currentIndex());
}

// Reached from updateUI, from a click on either template radio button and from the queued refresh
// after a watched change, so it has to work on its own and build the controls if needed.
void TLGeneralPreferences::updateTemplatesUI() {
    controlBox();
    // With a default template "Weekly.ext" the title becomes "Use Template: Weekly"; without one
    // only the prefix remains.
    if (!g_cachedUseTemplateTitle) {
        QString title = kit::localized(QStringLiteral("Use Template: "));
        const QUrl url = TLGeneralPreferencesTemplateSource::defaultTemplateURL();
        if (!url.isEmpty())
            title += nameWithoutExtension(url);
        g_cachedUseTemplateTitle = title;
    }
    m_useTemplateButton->setText(*g_cachedUseTemplateTitle);
    if (!g_cachedThemeName) {
        const QUrl url = TLGeneralPreferencesTemplateSource::opmlDisplayThemeURL();
        g_cachedThemeName = url.isEmpty() ? QString() : nameWithoutExtension(url);
    }
    m_currentOPMLDisplayTheme->setText(*g_cachedThemeName);
    // The flag limits this to the first refresh. Without it each refresh would add three more
    // observers, and one change would be handled many times over.
    if (!m_watching) {
        m_watching = true;
        for (const std::shared_ptr<VFPreference>& preference : TLGeneralPreferencesTemplateSource::watchedPreferences())
            monitorWithPreference(preference);
    }
    // Not cached, unlike the two texts, so a click stored just before the call is already seen
    // here.
    const bool use = TLGeneralPreferencesTemplateSource::useDefaultTemplate();
    // The order works in both directions. If use is true while the picker button is on, the group
    // ignores its setChecked(false), and the next line turns it off by checking the other button.
    m_openResourceBrowserButton->setChecked(!use);
    m_useTemplateButton->setChecked(use);
    m_templateChooseButton->setEnabled(use);
}

// The observer holds only a guarded pointer, so it does not keep the pane alive and does nothing
// once the pane is gone.
void TLGeneralPreferences::monitorWithPreference(const std::shared_ptr<VFPreference>& preference) {
    QPointer<TLGeneralPreferences> pane(this);
    m_watchTokens.push_back(VFPreference::addObserverForPreference(*preference, [pane](const VFPreference&) {
        if (!pane)
            return;
        // The texts are dropped at once, so a refresh that happens to run before the queued one
        // already shows the new names.
        clearCachedTemplateTexts();
        // The pane is tested again inside the queued call, as it may be destroyed between the
        // notification and that call.
        queueSelectorOnce(pane.data(), QStringLiteral("updateTemplatesUI"), [pane] {
            if (pane)
                pane->updateTemplatesUI();
        });
    }));
}

// Any sender other than the use-template button means showing the picker. The direct refresh
// switches the Choose button on or off with the click.
void TLGeneralPreferences::openResourceBrowserOrUseTemplate(QObject* sender) {
    TLGeneralPreferencesTemplateSource::setUseDefaultTemplate(sender == m_useTemplateButton);
    updateTemplatesUI();
}

// Shared by both Choose actions. The sheet needs a window to hang on, found through the template
// button; if the controls are not built or do not sit in a kit::Window, nothing opens and chosen
// is never called.
void TLGeneralPreferences::choose(const QString& title, std::function<void(const QUrl&)> chosen) {
    kit::Window* window = m_templateChooseButton ? qobject_cast<kit::Window*>(m_templateChooseButton->window()) : nullptr;
    if (!window)
        return;
    // The delegate and its picker live until the sheet ends.
    auto delegate = std::make_shared<GeneralPreferencesPickerDelegate>(title, window, std::move(chosen));
    // The window is looked up when the sheet asks for it, and a window destroyed by then gives
    // null. The shared delegate is passed along as well, since the raw pointer alone would dangle
    // when this method returns.
    QPointer<kit::Window> parent = window;
    TLBeginTemplatePickerSheet(delegate.get(), [parent]() -> kit::Window* { return parent.data(); }, delegate);
}

// Only stores the URL. The button title is not touched here; it follows through the observer on
// the default template preference.
void TLGeneralPreferences::templateChooseButtonAction(QObject*) {
    // Template Picker navigation title
    choose(kit::localized(QStringLiteral("Choose a Template")),
           [](const QUrl& url) { TLGeneralPreferencesTemplateSource::setDefaultTemplateURL(url); });
}

// The choice arrives after this method has returned, so the pane is held by a guarded pointer.
void TLGeneralPreferences::chooseOPMLDisplayThemeAction(QObject*) {
    QPointer<TLGeneralPreferences> pane(this);
    // Template Picker navigation title
    choose(kit::localized(QStringLiteral("Choose a Theme")), [pane](const QUrl& url) {
        // The document controller stores the theme and gives it to the open OPML documents.
        TLDocumentController* documents = TLDocumentController::sharedDocumentController();
        // The document controller needs a live pane as its argument. If either is missing, the
        // choice is still kept by storing it straight in the provider.
        if (documents && pane)
            documents->applyTemplateForModel(url, *pane);
        else
            OutlinerResourcePickerSourceProvider::shared().setDefaultOPMLThemeURL(url);
    });
}

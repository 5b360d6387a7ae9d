/*
 * Builds and refreshes the audio recording settings pane: the current input device, the
 * compression choice and the folder for recordings in progress. loadControlBox() creates the
 * controls without values, and updateUI() fills them from the system, the document controller and
 * the stored defaults. A click on a compression button goes the other way, into the defaults.
 * While the pane is current, the device name is also refreshed whenever the settings window
 * becomes key. Device name and folder path can each be supplied by a replaceable function instead.
 */
#include "App/Preferences/TLAudioRecordingPreferences.h"

#include "App/Documents/AudioRecordingSettings.h"
#include "App/Documents/TLDocumentController.h"
#include "Frameworks/VeskAppKit/VAOpenSystemPreferencePane.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Window.h"

#include <QAudioDevice>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Used together, both to find out whether a program can show the sound input settings and to open
// them, so the button's visibility and its action refer to the same place.
const QString soundPane = QStringLiteral("com.apple.preference.sound");
const QString inputAnchor = QStringLiteral("input");

// A static inside a function is constructed on first use, so it is ready however early a source is
// set. An empty function means that the real device is asked.
std::function<QString()>& inputNameSource() {
    static std::function<QString()> source;
    return source;
}

std::function<QString(bool)>& pathSource() {
    static std::function<QString(bool)> source;
    return source;
}

} // namespace

TLAudioRecordingPreferences::TLAudioRecordingPreferences(const QString& title, const QStringList& defaultsArray,
                                                         VAPreferenceController* controller)
    : VAPreferenceClient(title, defaultsArray, controller) {}

TLAudioRecordingPreferences::~TLAudioRecordingPreferences() = default;

// The source is shared by all instances; passing an empty function brings back the system lookup.
// A pane already on screen shows the change at its next update.
void TLAudioRecordingPreferences::setDefaultInputNameSource(std::function<QString()> source) {
    inputNameSource() = std::move(source);
}

QString TLAudioRecordingPreferences::defaultInputName() {
    if (inputNameSource())
        return inputNameSource()();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    // With no input device the name is empty, and so is the label.
    return device.isNull() ? QString() : device.description();
}

void TLAudioRecordingPreferences::setTemporaryRecordingPathSource(std::function<QString(bool)> source) {
    pathSource() = std::move(source);
}

// A source that has been set takes over completely, including the decision whether to create the
// folder. Without a source or a document controller the path is empty, which callers treat as
// having no folder.
QString TLAudioRecordingPreferences::temporaryAudioRecordingPathCreateIfNecessary(bool createIfNecessary) {
    if (pathSource())
        return pathSource()(createIfNecessary);
    // The document controller names the folder and presents a failure to make it.
    TLDocumentController* documents = TLDocumentController::sharedDocumentController();
    return documents ? documents->temporaryAudioRecordingPathCreateIfNecessary(createIfNecessary) : QString();
}

QWidget* TLAudioRecordingPreferences::loadControlBox() {
    auto* box = new QWidget();
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(12);

    auto* input = new QWidget();
    auto* inputLayout = new QHBoxLayout(input);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    m_inputDeviceNameField = new QLabel();
    m_inputDeviceNameField->setObjectName(QStringLiteral("inputDeviceNameField"));
    m_editPreferencesButton = new QPushButton(kit::localized(QStringLiteral("Sound Input Settings…")));
    m_editPreferencesButton->setObjectName(QStringLiteral("editPreferencesButton"));
    m_editPreferencesButton->setVisible(VASystemPreferencePaneProgram(soundPane, inputAnchor).has_value());
    connect(m_editPreferencesButton, &QPushButton::clicked, this,
            [this] { editPreferencesButtonTapped(m_editPreferencesButton); });
    inputLayout->addWidget(m_inputDeviceNameField, 1);
    inputLayout->addWidget(m_editPreferencesButton);
    form->addRow(kit::localized(QStringLiteral("Input:")), input);

    auto* compression = new QWidget();
    auto* compressionLayout = new QVBoxLayout(compression);
    compressionLayout->setContentsMargins(0, 0, 0, 0);
    m_compressionMatrix = new QButtonGroup(compression);
    const QStringList titles = {kit::localized(QStringLiteral("Optimize for size")),
                                kit::localized(QStringLiteral("Optimize for quality"))};
    // The tag is the button's id in the group and its index in titles: 0 is size, 1 is quality.
    // _updateCompressionMatrix() and compressionSettingChanged() rely on these numbers, so the
    // order of titles must not change alone.
    for (int tag = 0; tag < 2; ++tag) {
        auto* cell = new QRadioButton(titles.at(tag));
        cell->setObjectName(QStringLiteral("compression%1").arg(tag));
        m_compressionMatrix->addButton(cell, tag);
        compressionLayout->addWidget(cell);
    }
    // idClicked follows clicks, not setChecked(), so showing the stored value in
    // _updateCompressionMatrix() does not write it back or report a change.
    connect(m_compressionMatrix, &QButtonGroup::idClicked, this,
            [this] { compressionSettingChanged(m_compressionMatrix); });
    form->addRow(kit::localized(QStringLiteral("Compression:")), compression);

    auto* folder = new QWidget();
    auto* folderLayout = new QHBoxLayout(folder);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    m_pathField = new QLabel();
    m_pathField->setObjectName(QStringLiteral("temporaryAudioRecordingPath"));
    m_pathField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pathField->setWordWrap(true);
    m_openFolderButton = new QPushButton(kit::localized(QStringLiteral("Open Folder")));
    m_openFolderButton->setObjectName(QStringLiteral("openTemporaryRecordingFolder"));
    connect(m_openFolderButton, &QPushButton::clicked, this,
            [this] { openTemporaryRecordingFolderButtonTapped(m_openFolderButton); });
    folderLayout->addWidget(m_pathField, 1);
    folderLayout->addWidget(m_openFolderButton);
    form->addRow(kit::localized(QStringLiteral("Recordings in progress:")), folder);

    // Owned by the box, so device notifications end when the controls are destroyed.
    m_devices = new QMediaDevices(box);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, [this] { _updateCurrentInputDevice(); });
    return box;
}

void TLAudioRecordingPreferences::updateUI() {
    controlBox();
    _updateCurrentInputDevice();
    _updateTemporaryAudioRecordingPath();
    _updateCompressionMatrix();
}

void TLAudioRecordingPreferences::_updateCurrentInputDevice() {
    // The label is created in loadControlBox(), so the box is requested before the pointer is
    // used. The other update methods do the same, which lets each be called on its own.
    controlBox();
    m_inputDeviceNameField->setText(defaultInputName());
}

void TLAudioRecordingPreferences::_updateTemporaryAudioRecordingPath() {
    controlBox();
    // Passing true means that merely showing the pane may create the folder. The result is kept so
    // that the button opens exactly the path on display, and an empty one disables the button.
    m_temporaryAudioRecordingPath = temporaryAudioRecordingPathCreateIfNecessary(true);
    m_pathField->setText(m_temporaryAudioRecordingPath);
    m_openFolderButton->setEnabled(!m_temporaryAudioRecordingPath.isEmpty());
}

void TLAudioRecordingPreferences::_updateCompressionMatrix() {
    controlBox();
    const QVariant stored = defaults().value(AudioRecordingSettings::CompressionOptimizedForQualityKey);
    // The default applies only when nothing is stored; a stored false is valid and stays false.
    const bool quality = stored.isValid() ? stored.toBool() : AudioRecordingSettings::CompressionOptimizedForQualityDefault;
    // The group is exclusive, so checking one button unchecks the other.
    m_compressionMatrix->button(quality ? 1 : 0)->setChecked(true);
}

void TLAudioRecordingPreferences::compressionSettingChanged(QObject*) {
    // Reads the group rather than the argument: id 1 stores true, id 0 stores false. The value is
    // stored before valuesHaveChanged(), so whoever reacts to that call reads the new setting.
    defaults().setValue(AudioRecordingSettings::CompressionOptimizedForQualityKey, m_compressionMatrix->checkedId() == 1);
    valuesHaveChanged();
}

void TLAudioRecordingPreferences::openTemporaryRecordingFolderButtonTapped(QObject*) {
    if (m_temporaryAudioRecordingPath.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_temporaryAudioRecordingPath));
}

void TLAudioRecordingPreferences::editPreferencesButtonTapped(QObject*) {
    VAOpenSystemPreferencePane(soundPane, inputAnchor);
}

// The user may pick another input in the system settings and come back; the window becoming key is
// the moment to read the name again. Only the device name is refreshed here, not the folder or the
// compression choice.
void TLAudioRecordingPreferences::didBecomeCurrentPreferenceClient() {
    kit::Window* settings = window();
    m_windowBecameKey = kit::NotificationCenter::defaultCenter().addObserver(
        kit::WindowDidBecomeKeyNotification, settings, [this](const kit::Notification&) { _updateCurrentInputDevice(); },
        this);
}

void TLAudioRecordingPreferences::resignCurrentPreferenceClient() {
    // Letting go of the token ends the observation, so the pane stops refreshing once another one
    // is current.
    m_windowBecameKey.reset();
}

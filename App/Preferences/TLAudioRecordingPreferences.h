#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"
#include "Platform/Foundation/ObserverToken.h"

#include <functional>

class QButtonGroup;
class QLabel;
class QMediaDevices;
class QPushButton;

// The Audio Recording pane: the input recordings will use, the compression choice, the folder where recordings are
// kept while they are made, and buttons that open that folder and the desktop's sound input settings.
class TLAudioRecordingPreferences : public VAPreferenceClient {
    Q_OBJECT
public:
    TLAudioRecordingPreferences(const QString& title, const QStringList& defaultsArray,
                                VAPreferenceController* controller);
    ~TLAudioRecordingPreferences() override;

    void updateUI() override;
    void _updateCurrentInputDevice();
    void _updateTemporaryAudioRecordingPath();
    void _updateCompressionMatrix();
    void compressionSettingChanged(QObject* sender);
    void openTemporaryRecordingFolderButtonTapped(QObject* sender);
    void editPreferencesButtonTapped(QObject* sender);
    void didBecomeCurrentPreferenceClient() override;
    void resignCurrentPreferenceClient() override;

    QLabel* inputDeviceNameField() const { return m_inputDeviceNameField; }
    QButtonGroup* compressionMatrix() const { return m_compressionMatrix; }
    QString temporaryAudioRecordingPath() const { return m_temporaryAudioRecordingPath; }
    QLabel* temporaryAudioRecordingPathField() const { return m_pathField; }
    QPushButton* openFolderButton() const { return m_openFolderButton; }
    QPushButton* editPreferencesButton() const { return m_editPreferencesButton; }

    // The name of the default input ("" without one). Tests replace it.
    static void setDefaultInputNameSource(std::function<QString()> source);
    static QString defaultInputName();
    // The folder of recordings in progress, made when asked and missing; "" when it cannot be made (the error is
    // presented). Tests replace it.
    static void setTemporaryRecordingPathSource(std::function<QString(bool createIfNecessary)> source);
    static QString temporaryAudioRecordingPathCreateIfNecessary(bool createIfNecessary);

protected:
    QWidget* loadControlBox() override;

private:
    QLabel* m_inputDeviceNameField = nullptr;
    QButtonGroup* m_compressionMatrix = nullptr;
    QString m_temporaryAudioRecordingPath;
    QLabel* m_pathField = nullptr;
    QPushButton* m_openFolderButton = nullptr;
    QPushButton* m_editPreferencesButton = nullptr;
    QMediaDevices* m_devices = nullptr;
    kit::ObserverToken m_windowBecameKey;
};

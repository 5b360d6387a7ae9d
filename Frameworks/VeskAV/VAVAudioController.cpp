#include "Frameworks/VeskAV/VAVAudioController.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool VAVAudioController::isRecordingDeviceAvailable() {
    return !QMediaDevices::audioInputs().isEmpty();
}

#pragma once

// The audio recorder of documents. What exists so far: whether the machine can record at all.
class VAVAudioController {
public:
    // At least one audio input device is present.
    static bool isRecordingDeviceAvailable();
};

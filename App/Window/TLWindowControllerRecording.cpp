/*
 * Shows the recording bar as an accessory of the window while recording runs and takes it off
 * afterwards, with one controller made at first need and reused for later recordings.
 */
#include "App/Window/RecordingBar.h"
#include "App/Window/RecordingBarViewController.h"
#include "App/Window/TLWindowController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Platform/Kit/Window.h"

RecordingBarViewController* TLWindowController::recordingBarViewController() {
    if (!m_recordingBarViewController)
        m_recordingBarViewController = new RecordingBarViewController(this);
    return m_recordingBarViewController;
}

RecordingBar* TLWindowController::recordingBar() {
    return recordingBarViewController()->recordingBar();
}

void TLWindowController::didBeginRecording() {
    if (kit::Window* host = isWindowLoaded() ? window() : nullptr)
        showAccessoryViewController(*host, recordingBarViewController());
}

void TLWindowController::didEndRecording() {
    // Reads the member directly, so that ending a recording that never showed a bar does not
    // create one.
    if (kit::Window* host = isWindowLoaded() ? window() : nullptr; host && m_recordingBarViewController)
        removeAccessoryViewController(*host, m_recordingBarViewController);
}

#pragma once

#include "Platform/Kit/ViewController.h"

class RecordingBar;

// The title-bar accessory of a window that records audio; its view is the RecordingBar of the scene
// "RecordingBar". The window controller makes one on first use and shows or removes it.
class RecordingBarViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit RecordingBarViewController(QObject* parent = nullptr);
    ~RecordingBarViewController() override;

    static QString nibName() { return QStringLiteral("RecordingBar"); }
    RecordingBar* recordingBar();

protected:
    void loadView() override;
};

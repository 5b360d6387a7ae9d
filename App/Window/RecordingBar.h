#pragma once

#include "Frameworks/VeskAV/VAVAudioController.h"

#include <QImage>
#include <QLinearGradient>
#include <QPointer>
#include <QWidget>

class QLabel;
namespace kit {
class Button;
}

// The strip under a recording window's title: whether the recording runs or is paused, the elapsed time, and
// pause/resume and done buttons (the actions "toggleRecordingPaused:" and "stopRecording:" along the responder
// chain, to the document). It is the audio controller's view delegate while it records. Colours and the tinted
// images follow the window's appearance; a change shows on the next paint.
//
// Made by the scene "RecordingBar", which fills the outlets.
class RecordingBar : public QWidget, public VAVAudioControllerViewDelegate {
    Q_OBJECT
public:
    explicit RecordingBar(QWidget* parent = nullptr);
    ~RecordingBar() override;

    // After the scene filled the outlets.
    void awakeFromNib();

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    bool hasDarkAppearance() const { return m_hasDarkAppearance; }

    // "%@%02li:%02li:%02li": whole seconds of the magnitude, the sign only below -1 s; hours are not capped.
    static QString _stringForTimeInterval(double interval);

    // VAVAudioControllerViewDelegate
    void audioControllerDidEnterRecordingState(VAVAudioController*) override;
    void audioControllerDidEnterRecordingPausedState(VAVAudioController*) override;
    void audioControllerCurrentRecordingTimeDidChange(VAVAudioController*, double seconds, float averagePower,
                                                      float peakPower) override;

    // Outlets.
    QLabel* recordingPausedLabelField = nullptr;
    kit::Button* pauseResumeRecordingButton = nullptr;
    kit::Button* recordingDoneButton = nullptr;
    QLabel* elapsedRecordingTime = nullptr;

    QImage pauseImage() const { return m_pauseImage; }
    QImage resumeImage() const { return m_resumeImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Before each paint: the colours follow the appearance when it changed.
    void viewWillDraw();
    bool effectiveAppearanceIsDark() const;
    void _updateDarkAppearance(bool dark);
    static QImage _image(const QImage& image, const QColor& tintedWithColor);
    const QLinearGradient& _backgroundGradient() const;
    const QLinearGradient& _backgroundGradientPaused() const;
    static const QImage& _stripesImage();

    bool m_hasDarkAppearance = false;
    bool m_paused = false;
    QImage m_pauseImage;
    QImage m_resumeImage;
};

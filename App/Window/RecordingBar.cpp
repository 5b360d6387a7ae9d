/*
 * Draws the recording bar and keeps its text, buttons and colours in step with the recording state
 * and the appearance. buildRecordingBar makes the widgets, assigns the outlets and then calls
 * awakeFromNib, which needs them. From then on the audio controller's callbacks set the state and
 * the elapsed time, while each paint first compares the current appearance with the colours in use
 * and renews them if they differ. Button clicks go out as actions without a target; the bar
 * changes state when the callbacks arrive.
 */
#include "App/Window/RecordingBar.h"

#include "App/Application/TandrelAppearance.h"
#include "App/Filters/BarScene.h"
#include "App/Window/RecordingBarViewController.h"
#include "Frameworks/VeskAppKit/VAAppearance.h"
#include "Frameworks/VeskAppKit/VAImageExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Window.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>

#include <array>
#include <cmath>
#include <optional>

namespace {

// Puts the key path together from appearance and key: dark with "TextColor" gives
// "TLDarkRecordingBarTextColor". Both variants of a colour must therefore exist under matching
// names.
QColor appearanceColor(bool dark, const char* key) {
    return TandrelAppearance::appearance().colorForKeyPath(
        QStringLiteral("TL%1RecordingBar%2")
            .arg(dark ? QStringLiteral("Dark") : QStringLiteral("Light"), QLatin1String(key)));
}

void setTextColor(QLabel* label, const QColor& color) {
    if (!label)
        return;
    // A style sheet: the bar sits in a tool bar whose style would otherwise choose the text colour.
    label->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); }")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
}

kit::Button* makeImageButton(const QString& action, const QString& toolTip, QWidget* parent) {
    // No target: the action travels the responder chain from the window's first responder to the document.
    auto* button = makeBarButton(QString(), action, nullptr, parent);
    button->setImagePosition(kit::Button::ImagePosition::ImageOnly);
    button->setBordered(false);
    button->setToolTip(toolTip);
    // A click leaves the edited cell editing: the recording goes where the insertion point is.
    button->setFocusPolicy(Qt::NoFocus);
    if (QAbstractButton* q = button->qButton())
        q->setFocusPolicy(Qt::NoFocus);
    return button;
}

std::any buildRecordingBar(const kit::SceneContext&) {
    auto* bar = new RecordingBar;
    bar->setObjectName(QStringLiteral("RecordingBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 3, 8, 3);
    layout->setSpacing(8);
    bar->recordingPausedLabelField = new QLabel(bar);
    bar->recordingPausedLabelField->setObjectName(QStringLiteral("recordingPausedLabelField"));
    QFont bold = bar->recordingPausedLabelField->font();
    bold.setBold(true);
    bar->recordingPausedLabelField->setFont(bold);
    bar->elapsedRecordingTime = new QLabel(bar);
    bar->elapsedRecordingTime->setObjectName(QStringLiteral("elapsedRecordingTime"));
    // Digits of one width keep the time from shifting as it counts; the size stays that of the
    // label's own font.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(bar->elapsedRecordingTime->font().pointSizeF());
    bar->elapsedRecordingTime->setFont(digits);
    bar->elapsedRecordingTime->setText(RecordingBar::_stringForTimeInterval(0));
    bar->pauseResumeRecordingButton = makeImageButton(QStringLiteral("toggleRecordingPaused:"),
                                                      kit::localized(QStringLiteral("Pause or Resume")), bar);
    bar->pauseResumeRecordingButton->setObjectName(QStringLiteral("pauseResumeRecordingButton"));
    bar->recordingDoneButton =
        makeImageButton(QStringLiteral("stopRecording:"), kit::localized(QStringLiteral("End Recording")), bar);
    bar->recordingDoneButton->setObjectName(QStringLiteral("recordingDoneButton"));
    layout->addWidget(bar->recordingPausedLabelField);
    layout->addStretch(1);
    layout->addWidget(bar->elapsedRecordingTime);
    layout->addWidget(bar->pauseResumeRecordingButton);
    layout->addWidget(bar->recordingDoneButton);
    // Last, once the outlets are set: it colours the labels and puts images on the buttons,
    // skipping outlets that are still null.
    bar->awakeFromNib();
    // std::any remembers the exact type it was given, so the cast matters: one holding a
    // RecordingBar* could not be read back as a QWidget*.
    return static_cast<QWidget*>(bar);
}

} // namespace

RecordingBar::RecordingBar(QWidget* parent)
    : QWidget(parent) {
    // Qt does not clear the background before a paint, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

RecordingBar::~RecordingBar() = default;

void RecordingBar::awakeFromNib() {
    // Colours first: this makes the pause and resume images that setPaused puts on the button.
    _updateDarkAppearance(effectiveAppearanceIsDark());
    setPaused(false);
}

// Runs in full even when the state is unchanged: awakeFromNib relies on that to fill in the label
// while m_paused is already false. The button shows what a click would do, the label what goes on
// now.
void RecordingBar::setPaused(bool paused) {
    m_paused = paused;
    if (pauseResumeRecordingButton)
        pauseResumeRecordingButton->setImage(paused ? m_resumeImage : m_pauseImage);
    if (recordingPausedLabelField)
        recordingPausedLabelField->setText(
            kit::localized(paused ? QStringLiteral("Paused") : QStringLiteral("Recording")));
    update();
}

void RecordingBar::audioControllerDidEnterRecordingState(VAVAudioController*) {
    setPaused(false);
}

void RecordingBar::audioControllerDidEnterRecordingPausedState(VAVAudioController*) {
    setPaused(true);
}

void RecordingBar::audioControllerCurrentRecordingTimeDidChange(VAVAudioController*, double seconds, float, float) {
    if (elapsedRecordingTime)
        elapsedRecordingTime->setText(_stringForTimeInterval(seconds));
}

// Drops the fraction and splits the magnitude: 3725.8 becomes 3725, which is 1 hour, 62 % 60 = 2
// minutes and 5 seconds, so "01:02:05". Working on the magnitude keeps the remainders positive:
// -75.9 gives "-00:01:15". Two digits are a minimum: 360000 gives "100:00:00".
QString RecordingBar::_stringForTimeInterval(double interval) {
    const long s = long(std::trunc(std::fabs(interval)));
    const QString sign = interval < -1.0 ? QStringLiteral("-") : QString();
    return QStringLiteral("%1%2:%3:%4")
        .arg(sign)
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool RecordingBar::effectiveAppearanceIsDark() const {
    // A bar outside a kit::Window, as while the scene builds it, takes the application's
    // appearance; viewWillDraw catches up once the bar is in its window.
    const auto* host = qobject_cast<const kit::Window*>(window());
    return VA_isDarkAppearance(host ? host->effectiveAppearance() : kit::Application::shared().effectiveAppearance());
}

void RecordingBar::viewWillDraw() {
    const bool dark = effectiveAppearanceIsDark();
    if (dark != m_hasDarkAppearance)
        _updateDarkAppearance(dark);
}

void RecordingBar::_updateDarkAppearance(bool dark) {
    setTextColor(recordingPausedLabelField, appearanceColor(dark, "TextColor"));
    setTextColor(elapsedRecordingTime, appearanceColor(dark, "ElapsedRecordingTimeColor"));
    const QColor tint = appearanceColor(dark, "ImageColor");
    m_pauseImage = _image(VAImageNamed(QStringLiteral("RecordAudio-Pause")), tint);
    m_resumeImage = _image(VAImageNamed(QStringLiteral("RecordAudio-Resume")), tint);
    if (recordingDoneButton)
        recordingDoneButton->setImage(_image(VAImageNamed(QStringLiteral("RecordAudio-Done")), tint));
    if (pauseResumeRecordingButton)
        pauseResumeRecordingButton->setImage(m_paused ? m_resumeImage : m_pauseImage);
    m_hasDarkAppearance = dark;
}

QImage RecordingBar::_image(const QImage& image, const QColor& tintedWithColor) {
    QImage tinted = imageByTintingWithColor(image, tintedWithColor);
    // The ratio decides the drawn size: 32 pixels at ratio 2 show as 16 points, at ratio 1 as 32.
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    return tinted;
}

namespace {

// One per appearance and state, made on first use and kept.
const QLinearGradient& sharedGradient(bool dark, bool paused) {
    static std::array<std::optional<QLinearGradient>, 4> gradients;
    // Slots: 0 light running, 1 light paused, 2 dark running, 3 dark paused. The bars share them,
    // and the colours are read from the appearance when a slot is first filled.
    std::optional<QLinearGradient>& slot = gradients[(dark ? 2 : 0) + (paused ? 1 : 0)];
    if (!slot) {
        // From the top colour at the top to the bottom colour at the bottom, whatever the bar's size.
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, appearanceColor(dark, paused ? "PausedTopColor" : "TopColor"));
        gradient.setColorAt(1, appearanceColor(dark, paused ? "PausedBottomColor" : "BottomColor"));
        slot = gradient;
    }
    return *slot;
}

} // namespace

const QLinearGradient& RecordingBar::_backgroundGradient() const {
    return sharedGradient(m_hasDarkAppearance, false);
}

const QLinearGradient& RecordingBar::_backgroundGradientPaused() const {
    return sharedGradient(m_hasDarkAppearance, true);
}

const QImage& RecordingBar::_stripesImage() {
    static const QImage stripes = VAImageNamed(QStringLiteral("FocusBar-stripes"));
    return stripes;
}

void RecordingBar::paintEvent(QPaintEvent*) {
    viewWillDraw();
    QPainter painter(this);
    painter.fillRect(rect(), m_paused ? _backgroundGradientPaused() : _backgroundGradient());
    // The stripes fill the bar across, at its height (a three-part image with no end caps).
    const QImage& stripes = _stripesImage();
    if (!stripes.isNull()) {
        const QSizeF logical = stripes.deviceIndependentSize();
        const double scale = logical.height() > 0 ? height() / logical.height() : 1;
        // Scaled to the bar's height with the proportions kept: a tile of 20 by 10 in a bar 30
        // high becomes 60 wide, and a bar 150 wide takes tiles at 0, 60 and 120, the last one cut
        // off at the edge. The loop tests tileWidth because a step of 0 would never reach the
        // right side.
        const double tileWidth = logical.width() * scale;
        for (double x = 0; tileWidth > 0 && x < width(); x += tileWidth)
            painter.drawImage(QRectF(x, 0, tileWidth, height()), stripes);
    }
}

// --- The accessory controller ---

RecordingBarViewController::RecordingBarViewController(QObject* parent)
    : kit::ViewController(parent) {}

RecordingBarViewController::~RecordingBarViewController() = default;

RecordingBar* RecordingBarViewController::recordingBar() {
    return qobject_cast<RecordingBar*>(view());
}

void RecordingBarViewController::loadView() {
    loadViewFromScene(*this, nibName(), buildRecordingBar);
}

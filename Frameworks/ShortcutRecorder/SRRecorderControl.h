#pragma once

#include "Frameworks/ShortcutRecorder/SRShortcut.h"

#include <QWidget>

#include <optional>

class SRRecorderControl;

// Told when a recording ends, whether it recorded, cleared or was cancelled.
class SRRecorderControlDelegate {
public:
    virtual ~SRRecorderControlDelegate() = default;
    virtual void recorderControlDidEndRecording(SRRecorderControl& control) = 0;
};

// A control that records one shortcut: a click (or beginRecording) starts, the next key press with its
// modifiers is taken by its physical key (the native scan code) and ends the recording. Escape cancels, Backspace
// or Delete without modifiers clears, a key without a known position is ignored. Shown with Linux modifier names.
class SRRecorderControl : public QWidget {
    Q_OBJECT
public:
    explicit SRRecorderControl(QWidget* parent = nullptr);

    std::optional<SRShortcut> objectValue() const { return m_value; }
    // Shows the value; announces nothing.
    void setObjectValue(const std::optional<SRShortcut>& value);

    SRRecorderControlDelegate* delegate() const { return m_delegate; }
    void setDelegate(SRRecorderControlDelegate* delegate) { m_delegate = delegate; }

    bool isRecording() const { return m_recording; }
    bool beginRecording();
    // Ends without changing the value.
    void endRecording();
    void clearAndEndRecording();

    // "Ctrl+Shift+K": the shortcut as the control shows it; "" for none.
    static QString displayString(const std::optional<SRShortcut>& value);

signals:
    // The user recorded or cleared a shortcut (before the recording ends).
    void objectValueChanged(const std::optional<SRShortcut>& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override;

private:
    void finish();

    std::optional<SRShortcut> m_value;
    SRRecorderControlDelegate* m_delegate = nullptr;
    bool m_recording = false;
    Qt::KeyboardModifiers m_heldModifiers;
};

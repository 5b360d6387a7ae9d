/*
 * Records a shortcut from the keyboard and paints either the stored value or the progress of the
 * recording. A click or an activation key starts it; key presses then go to one handler that
 * cancels, clears, stores or waits for another key. Every way of ending runs through finish(),
 * which tells the delegate, while value changes by the user are signalled before that. Losing the
 * focus also ends a recording and keeps the value.
 */
#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"

#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"
#include "Frameworks/ShortcutRecorder/SRModifierFlagsTransformer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Such keys do not complete a shortcut by themselves; while recording they just refresh the
// preview.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

} // namespace

SRRecorderControl::SRRecorderControl(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Key presses must arrive as they are, not be composed into text by an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A value with flags but no key shows as empty. The stored characters stand in when the key code
// has no text on the current layout.
QString SRRecorderControl::displayString(const std::optional<SRShortcut>& value) {
    if (!value || value->keyCode == SRKeyCodeNone)
        return {};
    QString key = SRASCIILiteralKeyCodeTransformer::shared().transformedValue(value->keyCode);
    if (key.isEmpty() && value->characters)
        key = value->characters->toUpper();
    return SRModifierFlagsTransformer::shared().displayValue(value->modifierFlags) + key;
}

void SRRecorderControl::setObjectValue(const std::optional<SRShortcut>& value) {
    m_value = value;
    update();
}

bool SRRecorderControl::beginRecording() {
    if (m_recording)
        return true;
    m_recording = true;
    m_heldModifiers = {};
    // Keys reach the widget that has the focus, so a recording started by code has to take it.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    update();
    return true;
}

// Does nothing when idle, so the delegate hears of each recording once. The flag is cleared before
// the delegate is called: if the delegate moves the focus, focusOutEvent comes back here and
// returns at once.
void SRRecorderControl::finish() {
    if (!m_recording)
        return;
    m_recording = false;
    update();
    if (m_delegate)
        m_delegate->recorderControlDidEndRecording(*this);
}

void SRRecorderControl::endRecording() {
    finish();
}

// Also works when idle: the value is cleared and signalled, but the delegate is not called.
void SRRecorderControl::clearAndEndRecording() {
    m_value.reset();
    emit objectValueChanged(m_value);
    finish();
}

bool SRRecorderControl::event(QEvent* event) {
    // While recording every key is ours, Tab and the window's shortcuts included.
    if (m_recording && event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a matching shortcut.
        event->accept();
        return true;
    }
    if (m_recording && event->type() == QEvent::KeyPress) {
        // Called directly because QWidget::event would use Tab and Backtab to move the focus
        // before the handler saw them.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void SRRecorderControl::keyPressEvent(QKeyEvent* event) {
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            beginRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The keypad bit tells where a key sits, not what is held. Left in, it would make the keypad's
    // Delete fail the "no modifiers" test below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (isModifierKey(event->key())) {
        m_heldModifiers = modifiers;
        update();
        return;
    }
    // With a modifier held, Escape is a key like others, so Ctrl+Esc goes on to be recorded. The
    // same holds for Backspace and Delete below.
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        finish();
        return;
    }
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && modifiers == Qt::NoModifier) {
        clearAndEndRecording();
        return;
    }
    const SRShortcut shortcut = SRShortcut::fromKeyEvent(*event);
    // Recording goes on, so the user can try another key.
    if (shortcut.keyCode == SRKeyCodeNone)
        return;
    // Stored before the signal, so slots that call objectValue() see the new value; isRecording()
    // is still true for them.
    m_value = shortcut;
    emit objectValueChanged(m_value);
    finish();
}

void SRRecorderControl::keyReleaseEvent(QKeyEvent* event) {
    if (m_recording && isModifierKey(event->key())) {
        // Keeps the preview in step as modifiers are let go. The held modifiers serve painting
        // alone; the recorded shortcut is built from its own key event.
        m_heldModifiers = event->modifiers();
        update();
    }
    QWidget::keyReleaseEvent(event);
}

void SRRecorderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_recording)
        beginRecording();
    QWidget::mousePressEvent(event);
}

void SRRecorderControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    finish();
}

QSize SRRecorderControl::sizeHint() const {
    // The vertical size policy is fixed, so this height is the one used: a font 18 pixels high
    // gives 26.
    return {160, fontMetrics().height() + 8};
}

void SRRecorderControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.state |= QStyle::State_Sunken;
    if (m_recording)
        frame.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    QString text;
    QColor color = palette().color(QPalette::Text);
    if (m_recording) {
        // Going through the flags gives the preview the same names and order as a stored shortcut,
        // such as "Ctrl+Shift+" while both are held.
        const QString held =
            SRModifierFlagsTransformer::shared().displayValue(SRFlagsFromQtModifiers(m_heldModifiers));
        text = held.isEmpty() ? tr("Type shortcut") : held;
        color = palette().color(QPalette::PlaceholderText);
    } else {
        text = displayString(m_value);
        if (text.isEmpty()) {
            text = tr("Click to record");
            color = palette().color(QPalette::PlaceholderText);
        }
    }
    painter.setPen(color);
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

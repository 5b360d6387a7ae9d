#pragma once

#include "Platform/Kit/Control.h"
#include "Platform/Kit/MenuItem.h"

#include <QImage>
#include <QWidget>

class QAbstractButton;

namespace kit {

// A push button, toggle, check box (switch) or radio button that sends its action when clicked. Radio buttons with
// the same action under the same parent form one group. State follows ControlState (mixed for a switch only).
class Button : public QWidget, public UserInterfaceItem {
    Q_OBJECT
public:
    enum class ButtonType { MomentaryPushIn, PushOnPushOff, Switch, Radio };
    enum class ImagePosition { NoImage, ImageOnly, ImageLeft, ImageRight, ImageAbove, ImageBelow };

    explicit Button(const QString& title = {}, ButtonType type = ButtonType::MomentaryPushIn,
                    QWidget* parent = nullptr);
    ~Button() override;

    QString title() const;
    void setTitle(const QString& title);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position);
    ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType type);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    // Sends the action when pressed rather than when released.
    bool sendsActionOnMouseDown() const { return m_onMouseDown; }
    void setSendsActionOnMouseDown(bool onDown) { m_onMouseDown = onDown; }
    QString keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key); // "\r" makes it the default button

    ControlState state() const { return m_state; }
    void setState(ControlState state);
    bool allowsMixedState() const { return m_allowsMixed; }
    void setAllowsMixedState(bool allows);

    QString action() const override { return m_control.action(); }
    void setAction(const QString& action) { m_control.setAction(action); }
    Responder* target() const { return m_control.target(); }
    void setTarget(Responder* target) { m_control.setTarget(target); }
    int tag() const override { return m_control.tag(); }
    void setTag(int tag) { m_control.setTag(tag); }

    // As a click: changes the state as the type says, then sends the action.
    void performClick();

    Kind itemKind() const override { return Kind::Control; }
    QObject* itemObject() override { return this; }
    QAbstractButton* qButton() const { return m_button; }

signals:
    void stateChanged(kit::ControlState state);

private:
    void rebuild();
    void clicked();
    void applyState();

    ControlAction m_control;
    ButtonType m_type;
    QAbstractButton* m_button = nullptr;
    QString m_title;
    QImage m_image;
    ImagePosition m_imagePosition = ImagePosition::NoImage;
    QString m_keyEquivalent;
    ControlState m_state = ControlState::Off;
    bool m_allowsMixed = false;
    bool m_bordered = true;
    bool m_onMouseDown = false;
};

} // namespace kit

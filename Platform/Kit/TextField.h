#pragma once

#include "Platform/Kit/Control.h"

#include <QLineEdit>

namespace kit {

// A one-line text field that sends its action when Return is pressed, and is a responder for the editing actions
// (cut:, copy:, paste:, selectAll:, undo:, redo:, delete:), validated by what the field can do now.
class TextField : public QLineEdit, public Responder, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit TextField(const QString& text = {}, QWidget* parent = nullptr);
    ~TextField() override;

    QString stringValue() const { return text(); }
    void setStringValue(const QString& value) { setText(value); }
    QString placeholderString() const { return placeholderText(); }
    void setPlaceholderString(const QString& placeholder) { setPlaceholderText(placeholder); }
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }
    bool isBezeled() const { return hasFrame(); }
    void setBezeled(bool bezeled) { setFrame(bezeled); }
    // Without a background the field shows what is behind it; its context menu keeps its own.
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);

    QString action() const override { return m_control.action(); }
    void setAction(const QString& action) { m_control.setAction(action); }
    Responder* target() const { return m_control.target(); }
    void setTarget(Responder* target) { m_control.setTarget(target); }
    int tag() const override { return m_control.tag(); }
    void setTag(int tag) { m_control.setTag(tag); }
    bool sendAction() { return m_control.send(this); }

    // Without typing to take back, Undo and Redo are not the field's: the chain goes on to the window's document.
    bool respondsToAction(const QString& action) const override;
    bool validateUserInterfaceItem(UserInterfaceItem& item) override;
    bool acceptsFirstResponder() const override { return isEnabled(); }
    QString responderName() const override;

    Kind itemKind() const override { return Kind::Control; }
    QObject* itemObject() override { return this; }

private:
    bool m_drawsBackground = true;
    ControlAction m_control;
};

} // namespace kit

#pragma once

#include "Platform/Kit/Control.h"

#include <QWidget>

#include <functional>

class QToolButton;

namespace kit {

// Up and down arrows without a field: each click moves the value by the increment within [minimum, maximum]
// (or wraps), then tells the value-changed handler (the value binding) and sends the action.
class Stepper : public QWidget, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit Stepper(QWidget* parent = nullptr);
    ~Stepper() override;

    double doubleValue() const { return m_value; }
    void setDoubleValue(double value); // clamped; tells nobody
    double minValue() const { return m_minimum; }
    void setMinValue(double minimum);
    double maxValue() const { return m_maximum; }
    void setMaxValue(double maximum);
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool valueWraps() const { return m_wraps; }
    void setValueWraps(bool wraps) { m_wraps = wraps; }

    using ValueChangedHandler = std::function<void(double value)>;
    void setValueChangedHandler(ValueChangedHandler handler) { m_changed = std::move(handler); }

    QString action() const override { return m_control.action(); }
    void setAction(const QString& action) { m_control.setAction(action); }
    Responder* target() const { return m_control.target(); }
    void setTarget(Responder* target) { m_control.setTarget(target); }
    int tag() const override { return m_control.tag(); }
    void setTag(int tag) { m_control.setTag(tag); }

    // Clicks an arrow as the user would.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

    Kind itemKind() const override { return Kind::Control; }
    QObject* itemObject() override { return this; }

private:
    void step(int direction);

    ControlAction m_control;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    ValueChangedHandler m_changed;
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_increment = 1;
    bool m_wraps = false;
};

} // namespace kit

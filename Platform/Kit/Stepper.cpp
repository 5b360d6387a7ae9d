/*
 * Builds the two arrow buttons and turns a click into one bounded change of the value. Setters
 * only clamp; a step also tells the handler first and sends the action second.
 */
#include "Platform/Kit/Stepper.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kit {

Stepper::Stepper(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setArrowType(button == m_up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepUp(); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepDown(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Stepper::~Stepper() = default;

void Stepper::setDoubleValue(double value) {
    // The upper bound is raised to the minimum when the range is inverted, since std::clamp is
    // undefined then: minimum 5 and maximum 3 give 5.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
}

void Stepper::setMinValue(double minimum) {
    m_minimum = minimum;
    setDoubleValue(m_value);
}

void Stepper::setMaxValue(double maximum) {
    m_maximum = maximum;
    setDoubleValue(m_value);
}

void Stepper::step(int direction) {
    if (!isEnabled())
        return;
    // Wrapping lands on the opposite end and drops the excess: 9 plus 3 in 0 to 10 becomes 0, not
    // 2.
    double next = m_value + direction * m_increment;
    if (next > m_maximum)
        next = m_wraps ? m_minimum : m_maximum;
    else if (next < m_minimum)
        next = m_wraps ? m_maximum : m_minimum;
    m_value = next;
    // The handler may delete this stepper, so the action goes out only if it still exists.
    const QPointer<Stepper> self(this);
    if (m_changed)
        m_changed(m_value);
    if (self)
        m_control.send(this);
}

} // namespace kit

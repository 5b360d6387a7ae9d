#pragma once

#include <QMetaType>
#include <QString>

// The value of a check-box cell: its state. A plain value type, stored in QVariants.
class TLPopulation {
public:
    enum State : unsigned { None = 0, Unchecked = 1, Indeterminate = 2, Checked = 3 };

    TLPopulation() = default;
    static TLPopulation newPopulationWithState(unsigned state);

    // States above Checked read as None.
    State populationState() const { return m_state; }

    // "none", "unchecked", "indeterminate", "checked"; unknown names give None and *ok false.
    static QString nameForState(State state);
    static State stateForName(const QString& name, bool* ok = nullptr);

    bool operator==(const TLPopulation& other) const { return m_state == other.m_state; }

private:
    State m_state = None;
};

Q_DECLARE_METATYPE(TLPopulation)

/*
 * Turns check-box states into their names and back, and takes raw numbers in as states, reading
 * those above Checked as None.
 */
#include "Frameworks/TLDataTypes/TLPopulation.h"

TLPopulation TLPopulation::newPopulationWithState(unsigned state) {
    TLPopulation population;
    population.m_state = state <= Checked ? State(state) : None;
    return population;
}

QString TLPopulation::nameForState(State state) {
    switch (state) {
    case Unchecked:
        return QStringLiteral("unchecked");
    case Indeterminate:
        return QStringLiteral("indeterminate");
    case Checked:
        return QStringLiteral("checked");
    case None:
        break;
    }
    return QStringLiteral("none");
}

TLPopulation::State TLPopulation::stateForName(const QString& name, bool* ok) {
    // Searches with nameForState itself, so both directions share one set of spellings; the match
    // is exact, and "Checked" gives None.
    for (unsigned s = None; s <= Checked; ++s)
        if (nameForState(State(s)) == name) {
            if (ok)
                *ok = true;
            return State(s);
        }
    if (ok)
        *ok = false;
    return None;
}

/*
 * Computes the value a parent row shows from the values of its children, and describes the kinds
 * of summary by name, script code and the value classes they fit. The static functions switch on
 * the kind, and make turns a kind into the object whose summarize does the work. Number and date
 * summaries sort the mixed input through isNumber and isDate, while the state summary reads
 * TLPopulation values or plain ints. Nothing is kept between calls, so a result depends on the
 * list passed in alone.
 */
#include "Frameworks/TLDataTypes/TLSummary.h"

#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLValueClass.h"

#include <QCoreApplication>
#include <QDateTime>

#include <optional>

namespace {

// Packs the characters with the first in the highest byte: "TLsm" becomes 0x544C736D. The array
// size of 5 counts the closing null, so a literal of another length doesn't compile.
constexpr unsigned fourCharCode(const char (&code)[5]) {
    return (unsigned(uchar(code[0])) << 24) | (unsigned(uchar(code[1])) << 16) | (unsigned(uchar(code[2])) << 8) |
           unsigned(uchar(code[3]));
}

// Goes by the stored type, not by whether a conversion would work: a string "12" is no number
// here, and neither is a bool.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant& value) {
    return value.metaType().id() == QMetaType::QDateTime && value.toDateTime().isValid();
}

// Numbers, or dates when the first usable value is a date; the other kind is skipped.
QVariant extreme(const QVariantList& values, bool wantMaximum) {
    // Stays null until the first number or valid date, which then fixes the kind for the rest of
    // the list. For the minimum of "x", 3, a date and 1, the text is passed over, 3 becomes the
    // best, the date is skipped and 1 replaces 3. Numbers are kept as doubles, so ints also give a
    // double.
    QVariant best;
    for (const QVariant& value : values) {
        if (value.isNull())
            continue;
        if (best.isNull()) {
            if (isNumber(value))
                best = value.toDouble();
            else if (isDate(value))
                best = value;
            continue;
        }
        if (isNumber(best) && isNumber(value)) {
            const double d = value.toDouble();
            if (wantMaximum ? d > best.toDouble() : d < best.toDouble())
                best = d;
        } else if (isDate(best) && isDate(value)) {
            // The strict comparison keeps the earlier of two equal dates, and the winner is stored
            // as the original variant.
            const QDateTime d = value.toDateTime();
            if (wantMaximum ? d > best.toDateTime() : d < best.toDateTime())
                best = value;
        }
    }
    return best;
}

} // namespace

std::shared_ptr<TLSummary> TLSummary::make(Kind kind) {
    switch (kind) {
    case Kind::Total:
        return std::make_shared<TLTotalSummary>();
    case Kind::Minimum:
        return std::make_shared<TLMinimumSummary>();
    case Kind::Maximum:
        return std::make_shared<TLMaximumSummary>();
    case Kind::Average:
        return std::make_shared<TLAverageSummary>();
    case Kind::State:
        return std::make_shared<TLStateSummary>();
    }
    // Reached only by a value cast to Kind from outside the enumeration.
    return nullptr;
}

bool TLSummary::validForValueClass(Kind kind, TLValueClass valueClass) {
    switch (kind) {
    case Kind::Total:
    case Kind::Average:
        return valueClass == TLValueClass::Number || valueClass == TLValueClass::Duration;
    case Kind::Minimum:
    case Kind::Maximum:
        return valueClass == TLValueClass::Number || valueClass == TLValueClass::Duration ||
               valueClass == TLValueClass::Date;
    case Kind::State:
        return valueClass == TLValueClass::Population;
    }
    return false;
}

QList<TLSummary::Kind> TLSummary::validSummariesForValueClass(TLValueClass valueClass) {
    QList<Kind> result;
    // The order of this list is the order of the result: a Number column gets Total, Minimum,
    // Maximum, Average.
    for (Kind kind : {Kind::Total, Kind::Minimum, Kind::Maximum, Kind::Average, Kind::State})
        if (validForValueClass(kind, valueClass))
            result.append(kind);
    return result;
}

QString TLSummary::humanReadableName(Kind kind) {
    switch (kind) {
    case Kind::Total:
        return QCoreApplication::translate("TLSummary", "Total");
    case Kind::Minimum:
        return QCoreApplication::translate("TLSummary", "Minimum");
    case Kind::Maximum:
        return QCoreApplication::translate("TLSummary", "Maximum");
    case Kind::Average:
        return QCoreApplication::translate("TLSummary", "Average");
    case Kind::State:
        return QCoreApplication::translate("TLSummary", "State of Children");
    }
    return {};
}

unsigned TLSummary::scriptCode(Kind kind) {
    switch (kind) {
    case Kind::Total:
        return fourCharCode("TLsm");
    case Kind::Minimum:
        return fourCharCode("TLmn");
    case Kind::Maximum:
        return fourCharCode("TLmx");
    case Kind::Average:
        return fourCharCode("TLav");
    case Kind::State:
        return fourCharCode("TLcs");
    }
    return 0;
}

std::shared_ptr<TLSummary> TLSummary::makeSummaryForScriptCode(unsigned code) {
    // A kind added to the enumeration must be listed here too, or its code won't be found.
    for (Kind kind : {Kind::Total, Kind::Minimum, Kind::Maximum, Kind::Average, Kind::State})
        if (scriptCode(kind) == code)
            return make(kind);
    return nullptr;
}

QVariant TLTotalSummary::summarize(const QVariantList& values) const {
    // Tells "no numbers" from a sum of zero: an empty list gives null, while 2 and -2 give 0.
    std::optional<double> total;
    for (const QVariant& value : values)
        if (isNumber(value))
            total = total.value_or(0.0) + value.toDouble();
    return total ? QVariant(*total) : QVariant();
}

QVariant TLMinimumSummary::summarize(const QVariantList& values) const {
    return extreme(values, false);
}

QVariant TLMaximumSummary::summarize(const QVariantList& values) const {
    return extreme(values, true);
}

QVariant TLAverageSummary::summarize(const QVariantList& values) const {
    double total = 0;
    int count = 0;
    for (const QVariant& value : values)
        if (isNumber(value)) {
            total += value.toDouble();
            ++count;
        }
    // Divides by the numbers found, not by the length of the list: 4, "x" and 8 give 12 / 2 = 6.
    // Without any number the result is null, which also avoids dividing by zero.
    return count ? QVariant(total / count) : QVariant();
}

QVariant TLStateSummary::summarize(const QVariantList& values) const {
    bool anyChecked = false, anyUnchecked = false, anyMixed = false;
    for (const QVariant& value : values) {
        TLPopulation population;
        if (value.metaType() == QMetaType::fromType<TLPopulation>())
            population = value.value<TLPopulation>();
        else if (value.metaType().id() == QMetaType::Int || value.metaType().id() == QMetaType::UInt)
            population = TLPopulation::newPopulationWithState(value.toUInt());
        else
            continue;
        // Children without a state set no flag, so they don't influence the result. A negative int
        // wraps to a large unsigned value and ends up here as None as well.
        switch (population.populationState()) {
        case TLPopulation::Checked:
            anyChecked = true;
            break;
        case TLPopulation::Unchecked:
            anyUnchecked = true;
            break;
        case TLPopulation::Indeterminate:
            anyMixed = true;
            break;
        case TLPopulation::None:
            break;
        }
    }
    if (!anyChecked && !anyUnchecked && !anyMixed)
        return {};
    // One indeterminate child is enough to make the parent indeterminate, as is a mix: checked,
    // none, checked gives checked, but checked, unchecked gives indeterminate. The return above
    // ensures that at least one flag is set, so the last choice can take "not checked" as
    // unchecked.
    TLPopulation::State state = anyMixed || (anyChecked && anyUnchecked)
                                    ? TLPopulation::Indeterminate
                                    : (anyChecked ? TLPopulation::Checked : TLPopulation::Unchecked);
    return QVariant::fromValue(TLPopulation::newPopulationWithState(state));
}

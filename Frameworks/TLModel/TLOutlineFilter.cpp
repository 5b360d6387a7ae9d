/*
 * Builds an outline's filters, orders them for lists and compares their names. A search string is
 * turned into a predicate by its scope and handed to the constructor, which puts the true
 * predicate where none is given, so matching needs no null test. Sorting rests on a name
 * comparison that walks both names in runs of digits and of other characters.
 */
#include "Frameworks/TLModel/TLOutlineFilter.h"

#include "Frameworks/TLModel/TLColumn.h"

#include <QCollator>
#include <QUuid>

#include <algorithm>

TLOutlineFilter::TLOutlineFilter(const QString& identifier, const QString& name, TLPredicate::Ptr predicate,
                                 FilterDisplayStyle displayStyle, bool summariesIncludeVisibleNodesOnly)
    : m_identifier(identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : identifier)
    , m_name(name)
    , m_predicate(predicate ? std::move(predicate) : TLPredicate::truePredicate())
    , m_displayStyle(displayStyle)
    , m_summariesIncludeVisibleNodesOnly(summariesIncludeVisibleNodesOnly) {}

void TLOutlineFilter::setPredicate(TLPredicate::Ptr predicate) {
    m_predicate = predicate ? std::move(predicate) : TLPredicate::truePredicate();
    // Rises even when the new predicate equals the old one, so a tree arranged by the filter will
    // arrange again.
    ++m_revision;
}

TLOutlineFilter::Ptr TLOutlineFilter::filterWithSearchString(const QString& searchString, int searchScope,
                                                             const TLColumn* column, FilterDisplayStyle displayStyle) {
    const QString text = searchString.trimmed();
    if (text.isEmpty())
        return nullptr;
    using Op = TLPredicate::Operator;
    TLPredicate::Ptr predicate;
    // The whole number is matched, so a scope packed with a column position must first be cut down
    // with TLSearchScopeKind: position 0 packs to 3 + 256 = 259, which falls to the default and
    // gives no filter.
    switch (searchScope) {
    case TLSearchScopeEntireDocument:
        predicate = TLPredicate::comparison(TLPredicate::KeyKind::AnyText, Op::Contains, text);
        break;
    case TLSearchScopeOutlineColumn:
        predicate = TLPredicate::comparison(TLPredicate::KeyKind::Topic, Op::Contains, text);
        break;
    case TLSearchScopeStatusColumn:
        predicate = TLPredicate::comparison(TLPredicate::KeyKind::Status, Op::Contains, text);
        break;
    case TLSearchScopeColumn:
        if (!column)
            return nullptr;
        predicate = TLPredicate::columnComparison(column->identifier(), Op::Contains, text);
        break;
    case TLSearchScopeNotes:
        predicate = TLPredicate::comparison(TLPredicate::KeyKind::Note, Op::Contains, text);
        break;
    default:
        return nullptr;
    }
    // The empty identifier makes the constructor create a new one, so two searches for the same
    // text are separate filters.
    return std::make_shared<TLOutlineFilter>(QString(), text, predicate, displayStyle, false);
}

QList<TLOutlineFilter::Ptr> TLOutlineFilter::sorted(const QList<Ptr>& filters) {
    QList<Ptr> result = filters;
    std::stable_sort(result.begin(), result.end(), [](const Ptr& a, const Ptr& b) {
        const int c = compareNames(a->name(), b->name());
        // Names such as "Filter 7" and "filter 07" compare equal, so the identifier settles their
        // order.
        return c != 0 ? c < 0 : a->identifier() < b->identifier();
    });
    return result;
}

int TLOutlineFilter::compareNames(const QString& a, const QString& b) {
    // The user's collation, ignoring case, with runs of digits compared by value ("Filter 9" before "Filter 10").
    // The digit runs are compared here: the collation's own numeric mode is not there in every locale.
    static thread_local const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitsA = isDigit(a[i]);
        const bool digitsB = isDigit(b[j]);
        qsizetype endA = i;
        while (endA < a.size() && isDigit(a[endA]) == digitsA)
            ++endA;
        qsizetype endB = j;
        while (endB < b.size() && isDigit(b[endB]) == digitsB)
            ++endB;
        int c = 0;
        if (digitsA && digitsB) {
            QStringView runA = QStringView(a).sliced(i, endA - i);
            QStringView runB = QStringView(b).sliced(j, endB - j);
            // Leading zeros go but one digit stays: 007 becomes 7 and 000 becomes 0.
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.sliced(1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order as text. 9 against 10 is decided by length, and no run is turned into an
            // integer that could overflow.
            c = runA.size() != runB.size() ? (runA.size() < runB.size() ? -1 : 1) : runA.compare(runB);
        } else {
            c = collator.compare(QStringView(a).sliced(i, endA - i), QStringView(b).sliced(j, endB - j));
        }
        if (c != 0)
            return c < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    // The runs compared so far were equal, so the name with characters left comes later: "Plan"
    // before "Plan2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

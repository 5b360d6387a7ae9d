#include "Frameworks/TLModel/TLOutlineFilter.h"

#include "Frameworks/TLModel/TLColumn.h"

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
}

TLOutlineFilter::Ptr TLOutlineFilter::filterWithSearchString(const QString& searchString, int searchScope,
                                                             const TLColumn* column, FilterDisplayStyle displayStyle) {
    const QString text = searchString.trimmed();
    if (text.isEmpty())
        return nullptr;
    using Op = TLPredicate::Operator;
    TLPredicate::Ptr predicate;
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
    return std::make_shared<TLOutlineFilter>(QString(), text, predicate, displayStyle, false);
}

QList<TLOutlineFilter::Ptr> TLOutlineFilter::sorted(const QList<Ptr>& filters) {
    QList<Ptr> result = filters;
    std::stable_sort(result.begin(), result.end(), [](const Ptr& a, const Ptr& b) {
        int c = QString::localeAwareCompare(a->name().toLower(), b->name().toLower());
        return c != 0 ? c < 0 : a->identifier() < b->identifier();
    });
    return result;
}

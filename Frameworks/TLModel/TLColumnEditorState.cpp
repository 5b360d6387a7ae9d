/*
 * Holds how a window shows one column and offers it in two ways, by typed setters and by string
 * key. Keyed writes check the value first and then call the same setters, so clamping, announcing
 * and marking the editor state dirty happen on both paths. The summary crosses the keyed interface
 * as the number of its kind and is made anew from that number on the way in.
 */
#include "Frameworks/TLModel/TLColumnEditorState.h"

#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"

TLColumnEditorState::TLColumnEditorState(TLEditorState* editorState, QString identifier)
    : m_editorState(editorState)
    , m_identifier(std::move(identifier)) {}

// Common end of the setters: the value is announced first, then the editor state is marked dirty,
// even if the new value equals the old. A null editor state is allowed and skips the marking.
template <class T>
void TLColumnEditorState::change(const QString& key, T& member, const T& value) {
    setAndAnnounce(key, member, value);
    if (m_editorState)
        m_editorState->markDirty();
}

void TLColumnEditorState::setHidden(bool hidden) {
    change(QStringLiteral("hidden"), m_hidden, hidden);
}
void TLColumnEditorState::setWidth(double width) {
    change(QStringLiteral("width"), m_width, qMax(0.0, width));
}
void TLColumnEditorState::setSortOrder(int sortOrder) {
    change(QStringLiteral("sortOrder"), m_sortOrder, qBound(-1, sortOrder, 1));
}
void TLColumnEditorState::setSummary(const std::shared_ptr<TLSummary>& summary) {
    change(TLColumnEditorStateSummaryBinding, m_summary, summary);
}
void TLColumnEditorState::setRank(int rank) {
    change(QStringLiteral("rank"), m_rank, rank);
}

QVariant TLColumnEditorState::valueForKey(const QString& key) const {
    if (key == u"hidden")
        return m_hidden;
    if (key == u"width")
        return m_width;
    if (key == u"sortOrder")
        return m_sortOrder;
    if (key == TLColumnEditorStateSummaryBinding)
        return m_summary ? QVariant(int(m_summary->kind())) : QVariant();
    if (key == u"rank")
        return m_rank;
    if (key == u"identifier")
        return m_identifier;
    return kit::Observable::valueForKey(key);
}

bool TLColumnEditorState::setValueForKey(const QString& key, const QVariant& value) {
    // Numbers and flags only from numbers (a damaged stored entry is refused, not read as 0).
    bool isNumber = false;
    value.toDouble(&isNumber);
    isNumber = isNumber && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray;
    if (key != TLColumnEditorStateSummaryBinding && !isNumber)
        return false;
    if (key == u"hidden")
        setHidden(value.toBool());
    else if (key == u"width")
        setWidth(value.toDouble());
    else if (key == u"sortOrder")
        setSortOrder(value.toInt());
    else if (key == TLColumnEditorStateSummaryBinding) {
        bool ok = false;
        const int kind = value.toInt(&ok);
        // A kind outside Total to State is refused before the cast. An invalid variant passes this
        // test and clears the summary.
        if (value.isValid() && (!ok || kind < int(TLSummary::Kind::Total) || kind > int(TLSummary::Kind::State)))
            return false;
        setSummary(value.isValid() ? TLSummary::make(TLSummary::Kind(kind)) : nullptr);
    } else if (key == u"rank")
        setRank(value.toInt());
    else
        return false;
    return true;
}

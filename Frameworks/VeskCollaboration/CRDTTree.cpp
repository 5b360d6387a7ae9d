/*
 * Keeps a replicated tree by replaying moves in timestamp order. Taking a move rolls the log back
 * to its place, inserts it and performs everything from there on, so the node table ends as if the
 * moves had come in order. Each log entry holds the state its move replaced, which is right only
 * while entries are undone newest first. Removed nodes stay in the table, so whether a node is in
 * the tree is decided by walking its parents up to the root.
 */
#include "Frameworks/VeskCollaboration/CRDTTree.h"

#include <algorithm>

namespace {

bool refuse(kit::Error* error, const QString& reason) {
    kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                               QStringLiteral("The move was refused."), reason));
    return false;
}

} // namespace

bool CRDTTree::apply(const Move& move, kit::Error* error) {
    if (move.location == root())
        return refuse(error, QStringLiteral("a move names the tree's root"));
    if (m_timestamps.contains(move.timestamp))
        return refuse(error, QStringLiteral("a move comes twice"));
    if (move.parent && !isKnown(*move.parent))
        return refuse(error, QStringLiteral("a move goes into a parent that does not exist"));
    // The checks above come before the first write, so a refused move leaves no trace. From here
    // the node is known even if perform skips the move.
    m_known.insert(move.location);
    m_timestamps.insert(move.timestamp);
    const auto position = std::upper_bound(m_log.begin(), m_log.end(), move.timestamp,
                                           [](const CRDTLocation& t, const LogEntry& e) {
                                               return earlier(t, e.move.timestamp);
                                           });
    const size_t index = size_t(position - m_log.begin());
    // With sequences 3, 5 and 8 logged, a move with sequence 6 gets index 2: 8 is undone, 6 goes
    // in, then 6 and 8 are performed.
    for (size_t i = m_log.size(); i > index; --i)
        undo(m_log[i - 1]);
    m_log.insert(position, LogEntry{move, std::nullopt});
    for (size_t i = index; i < m_log.size(); ++i) {
        perform(m_log[i]);
        m_affected.append(m_log[i].move.location);
    }
    return true;
}

bool CRDTTree::isInside(const CRDTLocation& node, const CRDTLocation& ancestor) const {
    std::optional<CRDTLocation> current = node;
    // The step limit ends the walk even if the parents formed a ring.
    for (qsizetype steps = 0; current && steps <= m_nodes.size() + 1; ++steps) {
        if (*current == ancestor)
            return true;
        const auto found = m_nodes.constFind(*current);
        if (found == m_nodes.constEnd())
            return false;
        current = found->parent;
    }
    return false;
}

void CRDTTree::perform(LogEntry& entry) {
    const Move& move = entry.move;
    const auto found = m_nodes.constFind(move.location);
    entry.previous = found == m_nodes.constEnd() ? std::nullopt : std::optional<State>(*found);
    // A skipped move stays logged with the unchanged state as its previous one, so undoing it
    // alters nothing, and a later replay may let it take effect.
    if (move.parent) {
        const bool parentExists = *move.parent == root() || m_nodes.contains(*move.parent);
        if (!parentExists || isInside(*move.parent, move.location))
            return;
    }
    // A removal is stored as a state without a parent, so children still name the node and return
    // with it if it is moved back.
    m_nodes.insert(move.location, State{move.parent, move.after, move.timestamp});
}

void CRDTTree::undo(const LogEntry& entry) {
    if (entry.previous)
        m_nodes.insert(entry.move.location, *entry.previous);
    else
        m_nodes.remove(entry.move.location);
}

std::optional<CRDTLocation> CRDTTree::parentOf(const CRDTLocation& node) const {
    const auto found = m_nodes.constFind(node);
    if (found == m_nodes.constEnd() || !found->parent)
        return std::nullopt;
    return isInside(*found->parent, root()) ? found->parent : std::nullopt;
}

bool CRDTTree::contains(const CRDTLocation& node) const {
    return node == root() || parentOf(node).has_value();
}

QList<CRDTLocation> CRDTTree::children(const CRDTLocation& parent) const {
    QList<CRDTLocation> siblings;
    for (auto it = m_nodes.constBegin(); it != m_nodes.constEnd(); ++it) {
        if (it->parent && *it->parent == parent)
            siblings.append(it.key());
    }
    // Later moves first among those after the same sibling (or first); each followed by those put after it.
    auto later = [this](const CRDTLocation& a, const CRDTLocation& b) {
        return earlier(m_nodes[b].timestamp, m_nodes[a].timestamp);
    };
    // Say A comes first at sequence 1, and B at 2 and C at 3 both follow A: sorting gives C, B, A,
    // and placing gives A, C, B.
    std::sort(siblings.begin(), siblings.end(), later);
    const QSet<CRDTLocation> present(siblings.begin(), siblings.end());
    QHash<CRDTLocation, QList<CRDTLocation>> following;
    QList<CRDTLocation> first;
    for (const CRDTLocation& sibling : siblings) {
        const std::optional<CRDTLocation>& after = m_nodes[sibling].after;
        if (after && present.contains(*after) && *after != sibling)
            following[*after].append(sibling);
        else
            first.append(sibling);
    }
    QList<CRDTLocation> ordered;
    QSet<CRDTLocation> placed;
    std::function<void(const CRDTLocation&)> place = [&](const CRDTLocation& node) {
        if (placed.contains(node))
            return;
        // Marked before its followers are visited, so a ring of siblings cannot recurse without
        // end.
        placed.insert(node);
        ordered.append(node);
        for (const CRDTLocation& next : following.value(node))
            place(next);
    };
    for (const CRDTLocation& node : first)
        place(node);
    // Siblings that follow one another in a ring: in timestamp order, after the rest.
    for (const CRDTLocation& node : siblings)
        place(node);
    return ordered;
}

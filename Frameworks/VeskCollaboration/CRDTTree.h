#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

// Where an element of the shared state was made: by which editor (one number per participant of a session) and
// as that editor's how-many-th change. Unique within a session.
struct CRDTLocation {
    qint64 editor = 0;
    qint64 sequence = 0;

    CRDTLocation() = default;
    CRDTLocation(qint64 editor_, qint64 sequence_)
        : editor(editor_)
        , sequence(sequence_) {}
    bool operator==(const CRDTLocation& other) const {
        return editor == other.editor && sequence == other.sequence;
    }
    bool operator!=(const CRDTLocation& other) const { return !(*this == other); }
    bool operator<(const CRDTLocation& other) const {
        return editor != other.editor ? editor < other.editor : sequence < other.sequence;
    }
};

inline size_t qHash(const CRDTLocation& location, size_t seed = 0) {
    return qHashMulti(seed, location.editor, location.sequence);
}

// A replicated tree of rows (or of columns under one parent): nodes are made, moved and removed by moves, and every
// replica that took the same moves, in whatever order, holds the same tree. Moves apply in the order of their
// timestamps (sequence, then editor): one that arrives late undoes the later ones, applies, and applies them again.
// A move that would put a node inside itself, or under a node not (yet) made, changes nothing, alike everywhere.
class CRDTTree {
public:
    struct Move {
        CRDTLocation location;              // the node that moved (made by its first move)
        std::optional<CRDTLocation> parent; // none: removed
        std::optional<CRDTLocation> after;  // the sibling it follows; none: first
        CRDTLocation timestamp;             // editor and sequence of the change
    };

    // The tree's own root, parent of the top nodes.
    static CRDTLocation root() { return CRDTLocation(0, 0); }

    // Takes a move; refuses (changing nothing) one that moves the root, repeats a timestamp, or names a parent no
    // move has made.
    bool apply(const Move& move, kit::Error* error = nullptr);

    // The node's parent when it is in the tree (removed nodes and their descendants answer none).
    std::optional<CRDTLocation> parentOf(const CRDTLocation& node) const;
    bool contains(const CRDTLocation& node) const;
    // The nodes under parent, in order.
    QList<CRDTLocation> children(const CRDTLocation& parent) const;
    // The nodes whose place the moves taken since the last call may have changed (a late move re-applies the
    // later ones), for whoever keeps a copy of the tree in step.
    QList<CRDTLocation> takeAffectedNodes() { return std::exchange(m_affected, {}); }
    // Every node ever made (for checks of incoming edits).
    bool isKnown(const CRDTLocation& node) const { return node == root() || m_known.contains(node); }

private:
    struct State {
        std::optional<CRDTLocation> parent;
        std::optional<CRDTLocation> after;
        CRDTLocation timestamp;
    };
    struct LogEntry {
        Move move;
        std::optional<State> previous; // the node's state before the move; none: it did not exist
    };

    static bool earlier(const CRDTLocation& a, const CRDTLocation& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.editor < b.editor;
    }
    bool isInside(const CRDTLocation& node, const CRDTLocation& ancestor) const;
    void perform(LogEntry& entry);
    void undo(const LogEntry& entry);

    std::vector<LogEntry> m_log; // by timestamp
    QHash<CRDTLocation, State> m_nodes;
    QSet<CRDTLocation> m_known;
    QSet<CRDTLocation> m_timestamps;
    QList<CRDTLocation> m_affected;
};

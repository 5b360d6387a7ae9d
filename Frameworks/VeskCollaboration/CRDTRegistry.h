#pragma once

#include "Frameworks/VeskCollaboration/EditPath.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>

#include <optional>
#include <vector>

// Where an element of the shared state was made: by which editor (one number per participant of a session) and
// as that editor's how-many-th element. Unique within a session.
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

// The move trees of the shared state (rows, columns).
struct CRDTTree {
    // One move: the element that moved first, then where it went (no parent: it was deleted).
    struct Move {
        CRDTLocation location;
        std::optional<CRDTLocation> parent;
        std::optional<CRDTLocation> after; // the sibling it follows; none: first
    };
};

// The shared state of a session as the session sees it: it takes the edit payloads other participants made, in the
// session's order, and answers the moves they made of the trees. A payload it cannot take (malformed, naming what
// does not exist) is refused with an error, and the session ends.
class CRDTRegistry {
public:
    virtual ~CRDTRegistry() = default;
    virtual bool applyRemoteEdit(const EditPath& path, const QByteArray& payload, std::vector<CRDTTree::Move>* moves,
                                 kit::Error* error) = 0;
};

#pragma once

#include "Frameworks/VeskCollaboration/CRDTTree.h"
#include "Frameworks/VeskCollaboration/EditPath.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The shared state of a session as the session sees it: it takes the edit payloads other participants made, in the
// session's order, and answers the moves they made of the trees. A payload it cannot take (malformed, naming what
// does not exist) is refused with an error, and the session ends.
class CRDTRegistry {
public:
    virtual ~CRDTRegistry() = default;
    virtual bool applyRemoteEdit(const EditPath& path, const QByteArray& payload, std::vector<CRDTTree::Move>* moves,
                                 kit::Error* error) = 0;
};

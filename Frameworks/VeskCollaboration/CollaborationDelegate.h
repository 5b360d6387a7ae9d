#pragma once

#include "Frameworks/VeskCollaboration/CRDTRegistry.h"
#include "Frameworks/VeskCollaboration/EditPath.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <vector>

class Collaboration;

// What a session asks of the object that takes part in it (the set-up of a joining client, then the document). The
// session calls it on the main thread.
class CollaborationDelegate {
public:
    virtual ~CollaborationDelegate() = default;
    // A client's copy of the host's document arrived; `ready` tells the host that the copy is open.
    virtual void receivedDocument(const QByteArray& data, std::function<void()> ready) = 0;
    // From here on edits are tracked: local edits go out, remote ones come in.
    virtual void beganEditTracking(Collaboration& collaboration) = 0;
    // The shared state; none while it is not made.
    virtual CRDTRegistry* crdtRegistry(Collaboration& collaboration) = 0;
    // Another participant's edit of `path`; `changes` takes it into the registry and answers the tree moves it made.
    using Changes = std::function<std::vector<CRDTTree::Move>(CRDTRegistry& registry)>;
    virtual void remoteEdit(Collaboration& collaboration, const EditPath& path, Changes changes) = 0;
    // The editor numbers of the session changed (not used by this session layer: numbers are never reassigned).
    virtual void editorVectorDidChange(Collaboration& collaboration, const QList<qint64>& translation) = 0;
};

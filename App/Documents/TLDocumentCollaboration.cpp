#include "App/Documents/TLDocument.h"

#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/RunLoop.h"

std::shared_ptr<CollaborationDelegate> TLDocument::collaborationDelegate() {
    std::shared_ptr<TLDocument> self = sharedSelf();
    if (!self)
        return nullptr;
    return std::shared_ptr<CollaborationDelegate>(self, static_cast<CollaborationDelegate*>(this));
}

void TLDocument::beganEditTracking(Collaboration& collaboration) {
    std::weak_ptr<TLDocument> weak = sharedSelf();
    std::weak_ptr<Collaboration> session = collaboration.weak_from_this();
    kit::runOnMainAsync([weak, session] {
        std::shared_ptr<TLDocument> document = weak.lock();
        std::shared_ptr<Collaboration> collaboration = session.lock();
        // A step for a closed document, or for a session it no longer takes part in, is dropped.
        if (!document || document->isClosed() || !collaboration || document->collaboration() != collaboration)
            return;
        if (TLWindowController* window = document->windowController())
            window->observeCollaboration();
    });
}

CRDTRegistry* TLDocument::crdtRegistry(Collaboration&) {
    // The registry lives in the item map, which the shared state makes; none until then.
    return nullptr;
}

void TLDocument::remoteEdit(Collaboration&, const EditPath&, Changes) {
    // Without an item map there is nothing to apply the edit to: it is dropped.
}

void TLDocument::endCollaboration() {
    if (m_collaboration)
        m_collaboration->endSession();
}

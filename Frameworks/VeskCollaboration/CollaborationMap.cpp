/*
 * Creates the registry of a document's shared state under the local participant's editor number.
 */
#include "Frameworks/VeskCollaboration/CollaborationMap.h"

#include "Frameworks/VeskCollaboration/Collaboration.h"

// Without a collaboration or local participant the editor is 0, a number the wire format refuses.
CollaborationMap::CollaborationMap(const std::shared_ptr<Collaboration>& collaboration)
    : m_collaboration(collaboration)
    , m_registry(std::make_unique<CRDTRegistry>(
          collaboration, collaboration && collaboration->localParticipant() ? collaboration->localParticipant()->editor()
                                                                            : 0)) {}

CollaborationMap::~CollaborationMap() = default;

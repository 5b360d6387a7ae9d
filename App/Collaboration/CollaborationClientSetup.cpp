#include "App/Collaboration/CollaborationClientSetup.h"

namespace {
bool watching = false;
} // namespace

void CollaborationClientSetup::beginWatchingGroupActivities() {
    watching = true;
}

bool CollaborationClientSetup::isWatchingGroupActivities() {
    return watching;
}

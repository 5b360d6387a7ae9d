#pragma once

// Watches for shared activities that invite this application into a collaboration session. The desktop here
// offers no shared-activity service, so once watching no activity arrives.
class CollaborationClientSetup {
public:
    static void beginWatchingGroupActivities();
    static bool isWatchingGroupActivities();
};

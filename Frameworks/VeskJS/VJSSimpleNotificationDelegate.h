#pragma once

// Delivers the notifications scripts post through the desktop's notification service once the application asks
// for it at launch.
class VJSSimpleNotificationDelegate {
public:
    static void useSimpleNotificationDelegate();
    static bool isInUse();
};

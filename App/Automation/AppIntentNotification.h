#pragma once

#include <QString>

// The notifications posted around rows that actions add or remove (object: the outline; no user info). The
// will-notification of a change that fails is followed by no did-notification.
class AppIntentNotification {
public:
    static const QString& automationWillAddOrRemoveOutlineItem();
    static const QString& automationDidAddOrRemoveOutlineItem();
};

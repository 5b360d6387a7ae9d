/*
 * Gives the two notification names as strings built on first use, so posters and observers share
 * one spelling.
 */
#include "App/Automation/AppIntentNotification.h"

const QString& AppIntentNotification::automationWillAddOrRemoveOutlineItem() {
    static const QString name = QStringLiteral("AutomationWillAddOrRemoveOutlineItem");
    return name;
}

const QString& AppIntentNotification::automationDidAddOrRemoveOutlineItem() {
    static const QString name = QStringLiteral("AutomationDidAddOrRemoveOutlineItem");
    return name;
}

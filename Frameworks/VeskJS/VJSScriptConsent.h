#pragma once

#include <QString>

// Asks before a script that came by link runs or installs: the script's source, its unknown origin and what it
// will run against or install. Cancel is the default and Escape. Answers whether the user agreed.
bool VJSAskScriptConsent(const QString& message, const QString& informative, const QString& actionTitle,
                         const QString& source);

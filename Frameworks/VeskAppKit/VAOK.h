#pragma once

#include <QString>

// The standard button texts, localized from the main bundle's default table; other frameworks and the application
// title their buttons with these so that one translation serves all.
QString VAOK();
QString VACancel();

/*
 * Fetches both button titles through kit::localized on each call.
 */
#include "Frameworks/VeskAppKit/VAOK.h"

#include "Platform/Foundation/Bundle.h"

QString VAOK() {
    return kit::localized(QStringLiteral("OK"));
}

QString VACancel() {
    return kit::localized(QStringLiteral("Cancel"));
}

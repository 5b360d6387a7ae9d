/*
 * Supplies the localized menu title, looked up anew at each call.
 */
#include "Frameworks/VeskStyle/VSLinkBackMenuTitles.h"

#include "Platform/Foundation/Bundle.h"

QString LinkBackBreakNoneMenuTitle() {
    return kit::localized(QStringLiteral("Break LinkBack"));
}

/*
 * Answers the main bundle's identifier, worked out once, or a fixed identifier when the bundle has
 * none.
 */
#include "App/Application/TLErrorDomain.h"

#include "Platform/Foundation/Bundle.h"

QString TLErrorDomain() {
    static const QString domain = [] {
        const QString identifier = kit::Bundle::mainBundle()->bundleIdentifier();
        return identifier.isEmpty() ? QStringLiteral("org.tandrel.Tandrel") : identifier;
    }();
    return domain;
}

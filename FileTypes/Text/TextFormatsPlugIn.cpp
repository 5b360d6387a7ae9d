/*
 * Collects registration functions in a list while statics are initialised, then runs them against
 * a registry.
 */
#include "FileTypes/Text/TextFormatsPlugIn.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <QList>

namespace {
// Built on first use, so it exists whichever file's static registration runs first.
QList<TextFormatsRegistration::Function>& registrations() {
    static QList<TextFormatsRegistration::Function> list;
    return list;
}
} // namespace

TextFormatsRegistration::TextFormatsRegistration(Function function) {
    registrations() << function;
}

void registerTextFormats(TLPlugInRegistry& registry) {
    for (TextFormatsRegistration::Function function : registrations())
        function(registry);
}

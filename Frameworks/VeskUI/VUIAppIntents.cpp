/*
 * Returns the package that offers the paste choices to the action system. Nothing is registered
 * when the package is made: its callback adds the PasteKind choices once it is run with a
 * registry.
 */
#include "Frameworks/VeskUI/VUIAppIntents.h"

namespace {
kit::LocalizedStringResource name(const char* key) {
    return {QString::fromUtf8(key), QStringLiteral("VeskUI"), {}};
}
} // namespace

kit::ActionPackage VeskUIAppIntentsPackage() {
    return {QStringLiteral("VeskUIAppIntentsPackage"), {}, [](kit::ActionRegistry& registry) {
                registry.registerEnum({QStringLiteral("PasteKind"),
                                       {name("Use the app’s setting"), name("Match the outline's style"),
                                        name("Keep its formatting"),
                                        name("Keep its formatting, without the outline structure")}});
            }};
}

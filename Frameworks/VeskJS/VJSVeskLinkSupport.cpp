/*
 * Holds one process-wide raw pointer, null until set, so the registry must stay alive while it is
 * set.
 */
#include "Frameworks/VeskJS/VJSVeskLinkSupport.h"

namespace {
VUIConnectedFolderRegistry*& registry() {
    static VUIConnectedFolderRegistry* value = nullptr;
    return value;
}
} // namespace

VUIConnectedFolderRegistry* VJSVeskLinkSupport::defaultRegistry() {
    return registry();
}

void VJSVeskLinkSupport::setDefaultRegistry(VUIConnectedFolderRegistry* value) {
    registry() = value;
}

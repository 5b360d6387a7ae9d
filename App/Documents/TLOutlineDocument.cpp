/*
 * Answers zero, keeping hasOpenLinkBacks false unless a subclass overrides it.
 */
#include "App/Documents/TLOutlineDocument.h"

int TLOutlineDocument::numberOfOpenLinkBacks() const {
    return 0;
}

/*
 * Finds the first object stored exactly as a TLOutline*; other types are skipped.
 */
#include "Frameworks/TLModel/TLActionSelection.h"

TLOutline* TLActionSelection::outline() const {
    for (const std::any& object : m_objects)
        if (TLOutline* const* outline = std::any_cast<TLOutline*>(&object))
            return *outline;
    return nullptr;
}

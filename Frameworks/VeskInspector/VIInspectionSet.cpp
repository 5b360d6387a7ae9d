/*
 * Asks each provider for its objects once, until the set is emptied.
 */
#include "Frameworks/VeskInspector/VIInspectionSet.h"

void VIInspectionSet::addObjectsFromProvider(VIInspectionSetProvider* provider) {
    if (!provider || m_providers.contains(provider))
        return;
    // Recorded before the call, so a nested request for the same provider returns at once.
    m_providers.insert(provider);
    provider->addInspectedObjects(*this);
}

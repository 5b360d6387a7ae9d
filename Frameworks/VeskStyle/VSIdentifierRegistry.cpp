/*
 * Maps each identifier to the one object that holds it, with the first to register winning.
 * Objects are looked up by what identifier() answers at that moment, so it must not change between
 * registering and unregistering.
 */
#include "Frameworks/VeskStyle/VSIdentifierRegistry.h"

#include <QRandomGenerator>

bool VSIdentifierRegistry::registerObject(VSIdentifiedObject* object) {
    if (!object)
        return false;
    const QString identifier = object->identifier();
    if (identifier.isEmpty())
        return false;
    // One look-up: opening a document registers every row.
    VSIdentifiedObject*& slot = m_objects[identifier];
    // Registering the same object again succeeds and changes nothing.
    if (slot)
        return slot == object;
    slot = object;
    return true;
}

void VSIdentifierRegistry::unregisterObject(VSIdentifiedObject* object) {
    if (!object)
        return;
    // The holder is compared too, so an object that was refused an identifier cannot evict the one
    // that has it.
    auto it = m_objects.find(object->identifier());
    if (it != m_objects.end() && it.value() == object)
        m_objects.erase(it);
}

VSIdentifiedObject* VSIdentifierRegistry::objectForIdentifier(const QString& identifier) const {
    return m_objects.value(identifier, nullptr);
}

// Gives 11 characters, the first from the alphabet's 52 letters. The result is not reserved until
// an object registers with it.
QString VSIdentifierRegistry::makeUniqueIdentifier() const {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString identifier;
    do {
        identifier.clear();
        // A letter first, so identifiers are valid XML IDs.
        identifier += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(52)]);
        for (int i = 0; i < 10; ++i)
            identifier += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(62)]);
    } while (m_objects.contains(identifier));
    return identifier;
}

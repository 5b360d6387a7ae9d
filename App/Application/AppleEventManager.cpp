/*
 * Keeps one handler for each pair of event class and identifier and calls it when that event is
 * dispatched. Setting a handler for a pair already present replaces the earlier one, and dispatch
 * answers false when the pair has none or an empty one.
 */
#include "App/Application/AppleEventManager.h"

namespace {
// The class fills the upper 32 bits and the identifier the lower 32, so no two pairs share a key.
quint64 keyOf(quint32 eventClass, quint32 eventID) {
    return (quint64(eventClass) << 32) | eventID;
}
} // namespace

AppleEventManager& AppleEventManager::shared() {
    static AppleEventManager manager;
    return manager;
}

// The first character lands in the highest byte: "ascr" gives 0x61736372. The quint8 casts keep a
// character above 127 from spreading its sign bits over the others.
quint32 AppleEventManager::fourCharCode(const char (&code)[5]) {
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8) |
           quint32(quint8(code[3]));
}

void AppleEventManager::setEventHandler(quint32 eventClass, quint32 eventID, Handler handler) {
    m_handlers.insert(keyOf(eventClass, eventID), std::move(handler));
}

void AppleEventManager::removeEventHandler(quint32 eventClass, quint32 eventID) {
    m_handlers.remove(keyOf(eventClass, eventID));
}

bool AppleEventManager::hasEventHandler(quint32 eventClass, quint32 eventID) const {
    return m_handlers.contains(keyOf(eventClass, eventID));
}

bool AppleEventManager::dispatch(quint32 eventClass, quint32 eventID, const QVariantList& parameters) {
    auto it = m_handlers.find(keyOf(eventClass, eventID));
    if (it == m_handlers.end() || !*it)
        return false;
    (*it)(parameters);
    return true;
}

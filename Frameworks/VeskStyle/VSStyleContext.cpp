/*
 * Builds a style context with its named style list and passes style changes on to listeners in the
 * order they were added.
 */
#include "Frameworks/VeskStyle/VSStyleContext.h"

#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleListener.h"

VSStyleContext::VSStyleContext(VSStyleOwner* owner)
    : m_owner(owner)
    , m_namedStyles(std::make_unique<VSNamedStyleList>(this)) {}

// Defined here because the header only forward-declares VSNamedStyleList, which unique_ptr must
// see complete to delete.
VSStyleContext::~VSStyleContext() = default;

std::shared_ptr<VSStyleContext> VSStyleContext::create(VSStyleOwner* owner) {
    return std::shared_ptr<VSStyleContext>(new VSStyleContext(owner));
}

// Null and repeated listeners are ignored, so each is told once per change.
void VSStyleContext::addListener(VSStyleListener* listener) {
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void VSStyleContext::removeListener(VSStyleListener* listener) {
    m_listeners.removeAll(listener);
}

void VSStyleContext::styleWillChange(VSStyle* style, const VSStyleChange& change) {
    // Iterates over a copy, as a listener may add or remove listeners while being told; the
    // contains check skips those removed meanwhile.
    const auto listeners = m_listeners;
    for (VSStyleListener* listener : listeners)
        if (m_listeners.contains(listener))
            listener->styleWillChange(style, change);
}

void VSStyleContext::styleDidChange(VSStyle* style, const VSStyleChange& change) {
    const auto listeners = m_listeners;
    for (VSStyleListener* listener : listeners)
        if (m_listeners.contains(listener))
            listener->styleDidChange(style, change);
}

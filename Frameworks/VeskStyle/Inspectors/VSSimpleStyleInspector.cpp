/*
 * Sorts the styles found among the inspected objects into two lists, listens to each of them, and
 * gathers their change notices into one redisplay per event. The lists hold shared ownership, so a
 * style stays alive while it is inspected. A new inspection first drops the old listeners, then
 * fills the lists, then updates the controls.
 */
#include "Frameworks/VeskStyle/Inspectors/VSSimpleStyleInspector.h"

#include "Frameworks/VeskInspector/VIPredicate.h"
#include "Frameworks/VeskStyle/VSFilteredStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSTextSelectionStyle.h"
#include "Platform/Foundation/RunLoop.h"

#include <QSet>

VSSimpleStyleInspector::VSSimpleStyleInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VIInspectorSection(dictionary, registry) {}

VSSimpleStyleInspector::~VSSimpleStyleInspector() {
    stopListening();
}

VSStyle* VSSimpleStyleInspector::styleForInspectedObject(const std::any& object) const {
    return styleFromObject(object);
}

VSStyle* VSSimpleStyleInspector::styleFromObject(const std::any& object) {
    return VIObjectAs<VSStyle, VSNamedStyle, VSTextSelectionStyle, VSFilteredStyle>(object);
}

void VSSimpleStyleInspector::inspectObjects(const QList<std::any>& objects) {
    VIInspectorSection::inspectObjects(objects);
    // Must come before the lists are cleared, since it walks them to find the styles to leave.
    stopListening();
    m_inspectedStyles.clear();
    m_textSelectionStyles.clear();
    QSet<const VSStyle*> seen;
    for (const std::any& object : objects) {
        VSStyle* style = styleForInspectedObject(object);
        // Objects that stand for no style are skipped, and a style reached through two objects is
        // listed and listened to once.
        if (!style || seen.contains(style))
            continue;
        // A style that no shared pointer owns gives null here and is left out, because the lists
        // need to share ownership.
        std::shared_ptr<VSStyle> shared = style->weak_from_this().lock();
        if (!shared)
            continue;
        seen.insert(style);
        if (dynamic_cast<VSTextSelectionStyle*>(style))
            m_textSelectionStyles.append(shared);
        else
            m_inspectedStyles.append(shared);
        style->addListener(this);
    }
    setControlsEnabled(updatedEnabledness());
    redisplay();
}

void VSSimpleStyleInspector::stopListening() {
    for (const auto& style : std::as_const(m_inspectedStyles))
        style->removeListener(this);
    for (const auto& style : std::as_const(m_textSelectionStyles))
        style->removeListener(this);
}

// Text-selection styles are asked first; the result is null when no style has undo enabled.
kit::UndoManager* VSSimpleStyleInspector::undoManager() const {
    for (const VSStyleList* list : {&m_textSelectionStyles, &m_inspectedStyles})
        for (const auto& style : *list)
            if (kit::UndoManager* manager = style->undoManagerIfUndoIsEnabled())
                return manager;
    return nullptr;
}

void VSSimpleStyleInspector::needsRedisplay() {
    if (m_redisplayPending)
        return;
    m_redisplayPending = true;
    // The queued work may run after this inspector is destroyed; m_alive expires with it, and the
    // work then returns before touching any member.
    std::weak_ptr<bool> alive = m_alive;
    kit::RunLoop::main().enqueueEndOfEventWork([this, alive] {
        if (alive.expired())
            return;
        // Cleared before redisplaying, so a change made during the redisplay can queue another
        // pass.
        m_redisplayPending = false;
        setControlsEnabled(updatedEnabledness());
        redisplay();
    });
}

bool VSSimpleStyleInspector::hasLocalValueForAttribute(const VSStyleAttribute* attribute) const {
    const VSStyleList& targets = hasTextSelectionStyles() ? m_textSelectionStyles : m_inspectedStyles;
    for (const auto& style : targets)
        if (style->hasLocalValueForAttribute(attribute))
            return true;
    return false;
}

bool VSSimpleStyleInspector::updatedEnabledness() {
    return !m_inspectedStyles.isEmpty() || !m_textSelectionStyles.isEmpty();
}

void VSSimpleStyleInspector::styleDidChange(VSStyle* /*style*/, const VSStyleChange& /*change*/) {
    needsRedisplay();
}

/*
 * Keeps the ordered styles and makes every edit in the same way: check the arguments, change the
 * list, register the inverse edit, post the notification. The inverses are themselves public
 * edits, so undoing one registers its own inverse, which serves as redo. Steps name positions, not
 * styles, so they fit only when undone in reverse order.
 */
#include "Frameworks/VeskStyle/VSNamedStyleList.h"

#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

VSNamedStyleList::VSNamedStyleList(VSStyleContext* context)
    : m_context(context) {}

// Null when undo is off or there is no context; edits then still happen, but leave no step.
kit::UndoManager* VSNamedStyleList::undoManager() const {
    return m_context && m_context->isUndoEnabled() ? m_context->undoManager() : nullptr;
}

void VSNamedStyleList::registerUndo(std::function<void(VSNamedStyleList&)> undo) {
    kit::UndoManager* manager = undoManager();
    if (!manager)
        return;
    // The step may outlive the document's styles (a reverted document): it then does nothing.
    std::weak_ptr<VSStyleContext> context = m_context->weak_from_this();
    // The list is reached through the context when the step runs, because the list belongs to the
    // context and a pointer to it could dangle.
    manager->registerUndo(this, [context, undo = std::move(undo)] {
        if (auto alive = context.lock())
            undo(alive->namedStyleList());
    });
}

void VSNamedStyleList::changed() {
    kit::NotificationCenter::defaultCenter().post(VSNamedStyleListDidChangeNotification, this);
}

std::shared_ptr<VSNamedStyle> VSNamedStyleList::styleAtIndex(int index) const {
    return index >= 0 && index < m_styles.size() ? m_styles[index] : nullptr;
}

std::shared_ptr<VSNamedStyle> VSNamedStyleList::styleWithIdentifier(const QString& identifier) const {
    for (const auto& style : m_styles)
        if (style->identifier() == identifier)
            return style;
    return nullptr;
}

std::shared_ptr<VSNamedStyle> VSNamedStyleList::styleWithName(const QString& name) const {
    for (const auto& style : m_styles)
        if (style->name() == name)
            return style;
    return nullptr;
}

int VSNamedStyleList::indexOfStyle(const VSNamedStyle* style) const {
    for (int i = 0; i < m_styles.size(); ++i)
        if (m_styles[i].get() == style)
            return i;
    return -1;
}

bool VSNamedStyleList::insertStyle(const std::shared_ptr<VSNamedStyle>& style, int index) {
    // An index equal to the size is valid here and appends. A style may be listed only once,
    // compared by pointer and not by name.
    if (!style || index < 0 || index > m_styles.size() || m_styles.contains(style))
        return false;
    m_styles.insert(index, style);
    registerUndo([index](VSNamedStyleList& list) { list.removeStyleAtIndex(index); });
    changed();
    return true;
}

bool VSNamedStyleList::replaceStyleAtIndex(int index, const std::shared_ptr<VSNamedStyle>& style) {
    if (!style || index < 0 || index >= m_styles.size())
        return false;
    // Replacing a style by itself counts as success but registers nothing. This must precede the
    // duplicate check, which would refuse it.
    if (m_styles[index] == style)
        return true;
    if (m_styles.contains(style))
        return false;
    std::shared_ptr<VSNamedStyle> old = std::exchange(m_styles[index], style);
    // Holding the old style in the step keeps it alive until it can be put back.
    registerUndo([index, old](VSNamedStyleList& list) { list.replaceStyleAtIndex(index, old); });
    changed();
    return true;
}

bool VSNamedStyleList::removeStyleAtIndex(int index) {
    if (index < 0 || index >= m_styles.size())
        return false;
    std::shared_ptr<VSNamedStyle> old = m_styles.takeAt(index);
    // The same hold applies to a removed style, which may have no other owner.
    registerUndo([index, old](VSNamedStyleList& list) { list.insertStyle(old, index); });
    changed();
    return true;
}

bool VSNamedStyleList::moveStyle(int fromIndex, int toIndex) {
    if (fromIndex < 0 || fromIndex >= m_styles.size() || toIndex < 0 || toIndex >= m_styles.size())
        return false;
    if (fromIndex == toIndex)
        return true;
    // toIndex is the place after the move: in A B C D, moving 1 to 3 gives A C D B, and the undo
    // moves 3 back to 1.
    m_styles.move(fromIndex, toIndex);
    registerUndo([fromIndex, toIndex](VSNamedStyleList& list) { list.moveStyle(toIndex, fromIndex); });
    changed();
    return true;
}

std::shared_ptr<VFPreference> VSNamedStyleList::namedStyleKeyBinding() {
    return VFPreference::preferenceForKey(QStringLiteral("VSNamedStyleKeyBinding"), 0);
}

/*
 * Ties a style's identifier to its lifetime: the constructor settles and registers it, the
 * destructor gives it up. Renaming goes through the style's change notifications and can register
 * its own reversal.
 */
#include "Frameworks/VeskStyle/VSNamedStyle.h"

#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/UndoManager.h"

VSNamedStyle::VSNamedStyle(const std::shared_ptr<VSStyleContext>& context, const QString& identifier,
                           const QString& name)
    : VSStyle(context)
    , m_identifier(identifier)
    , m_name(name) {
    if (!context)
        return;
    VSIdentifierRegistry& registry = context->identifierRegistry();
    if (m_identifier.isEmpty() || registry.isIdentifierInUse(m_identifier))
        m_identifier = registry.makeUniqueIdentifier();
    // Must follow the choice of identifier, because the registry reads it back through
    // identifier().
    registry.registerObject(this);
}

VSNamedStyle::~VSNamedStyle() {
    if (auto context = this->context())
        context->identifierRegistry().unregisterObject(this);
}

std::shared_ptr<VSNamedStyle> VSNamedStyle::create(const std::shared_ptr<VSStyleContext>& context, const QString& name,
                                                   const QString& identifier) {
    return std::make_shared<VSNamedStyle>(context, identifier, name);
}

// The same name again causes no notification and no undo step.
void VSNamedStyle::setName(const QString& name, kit::UndoManager* undoManager) {
    if (name == m_name)
        return;
    const VSStyleChange change{VSStyleChange::Kind::Reset, nullptr, undoManager != nullptr};
    notifyWillChange(change);
    const QString old = std::exchange(m_name, name);
    // The step holds the style strongly, so it can still be renamed after leaving every list.
    // Undoing calls setName() with the same manager, which registers the opposite rename for redo.
    // shared_from_this() needs the style to be owned by a shared_ptr.
    if (undoManager)
        if (auto self = std::static_pointer_cast<VSNamedStyle>(shared_from_this()))
            undoManager->registerUndo(this, [self, old, undoManager] { self->setName(old, undoManager); });
    notifyDidChange(change);
}

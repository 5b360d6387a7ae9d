/*
 * Moves through an element tree with a stack of levels, each holding an element and the index of
 * its next unvisited child.
 */
#include "Frameworks/VeskFoundation/VFXMLCursor.h"

VFXMLCursor::VFXMLCursor(std::shared_ptr<VFXMLDocument> document, std::shared_ptr<VFXMLElement> element)
    : m_document(std::move(document)) {
    if (!element && m_document)
        element = m_document->rootElement();
    if (!element)
        element = std::make_shared<VFXMLElement>(QString()); // a cursor on nothing finds nothing
    m_stack.append({std::move(element), 0});
}

std::shared_ptr<VFXMLElement> VFXMLCursor::openNextChildElementNamed(const QString& name) {
    Level& level = m_stack.last();
    const QList<VFXMLChild>& children = level.element->children();
    for (qsizetype i = level.nextChild; i < children.size(); ++i) {
        const auto* child = std::get_if<std::shared_ptr<VFXMLElement>>(&children.at(i));
        if (child && (*child)->name() == name) {
            // The search goes forward only: in a, b, a, opening b moves the position to 2, so a
            // later search for a finds the last one. This is written before the append below,
            // which may move the stack's storage and leave `level` dangling.
            level.nextChild = i + 1;
            std::shared_ptr<VFXMLElement> opened = *child;
            m_stack.append({opened, 0});
            return opened;
        }
    }
    return nullptr;
}

void VFXMLCursor::closeElement() {
    if (m_stack.size() > 1)
        m_stack.removeLast();
}

#pragma once

#include "Frameworks/VeskFoundation/VFXMLDocument.h"

#include <QList>

#include <memory>

// Walks the children of an element: opening a child enters it, closing it goes back to the parent right after it.
class VFXMLCursor {
public:
    // `element` is where the cursor starts (the document's root element when null); the document is kept alive.
    VFXMLCursor(std::shared_ptr<VFXMLDocument> document, std::shared_ptr<VFXMLElement> element);

    std::shared_ptr<VFXMLElement> currentElement() const { return m_stack.last().element; }
    // The next child element with that name after the current position, which becomes the current element; null
    // (and nothing moved) when there is none.
    std::shared_ptr<VFXMLElement> openNextChildElementNamed(const QString& name);
    // Back to the element the current one was opened from; nothing at the starting element.
    void closeElement();
    // An attribute of the current element; null when absent.
    QString attributeNamed(const QString& name) const { return currentElement()->attributeNamed(name); }

private:
    struct Level {
        std::shared_ptr<VFXMLElement> element;
        qsizetype nextChild = 0;
    };
    std::shared_ptr<VFXMLDocument> m_document;
    QList<Level> m_stack;
};

/*
 * Resolves touch bar identifiers to items, looking first in the hash shared by template and made
 * items and then asking the maker. A made item is kept, so later lookups return the same object.
 */
#include "Platform/Kit/TouchBar.h"

namespace kit {

TouchBar::TouchBar(QString identifier)
    : m_identifier(std::move(identifier)) {}

TouchBar::~TouchBar() = default;

void TouchBar::addTemplateItem(std::shared_ptr<TouchBarItem> item) {
    if (item)
        m_items.insert(item->identifier(), std::move(item));
}

TouchBarItem* TouchBar::itemForIdentifier(const QString& identifier) {
    if (auto it = m_items.constFind(identifier); it != m_items.cend())
        return it->get();
    if (!m_maker)
        return nullptr;
    std::shared_ptr<TouchBarItem> item = m_maker(*this, identifier);
    if (!item)
        return nullptr;
    TouchBarItem* raw = item.get();
    // The raw pointer stays valid after the move because the hash now holds the item. A null
    // answer is not stored, so the maker is asked again next time.
    m_items.insert(identifier, std::move(item));
    return raw;
}

QList<TouchBarItem*> TouchBar::items() {
    QList<TouchBarItem*> shown;
    for (const QString& identifier : m_defaultItemIdentifiers) {
        if (TouchBarItem* item = itemForIdentifier(identifier))
            shown.append(item);
    }
    return shown;
}

} // namespace kit

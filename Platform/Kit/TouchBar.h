#pragma once

#include "Platform/Kit/TouchBarItem.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace kit {

// A space that takes what room the bar's other items leave.
inline const QString TouchBarItemIdentifierFlexibleSpace = QStringLiteral("NSTouchBarItemIdentifierFlexibleSpace");

// A touch bar as plain state: which items it shows by default and allows in customisation, and the items, made on
// demand by its item maker (the delegate) and kept. Linux has no counterpart; nothing is drawn.
class TouchBar {
public:
    explicit TouchBar(QString identifier = {});
    ~TouchBar();

    const QString& identifier() const { return m_identifier; }
    QString customizationIdentifier() const { return m_customizationIdentifier; }
    void setCustomizationIdentifier(const QString& identifier) { m_customizationIdentifier = identifier; }

    QStringList defaultItemIdentifiers() const { return m_defaultItemIdentifiers; }
    void setDefaultItemIdentifiers(const QStringList& identifiers) { m_defaultItemIdentifiers = identifiers; }
    QStringList customizationAllowedItemIdentifiers() const { return m_allowedItemIdentifiers; }
    void setCustomizationAllowedItemIdentifiers(const QStringList& identifiers) {
        m_allowedItemIdentifiers = identifiers;
    }
    QString principalItemIdentifier() const { return m_principalItemIdentifier; }
    void setPrincipalItemIdentifier(const QString& identifier) { m_principalItemIdentifier = identifier; }

    // Makes the item of an identifier, or answers null for one it does not make.
    using ItemMaker = std::function<std::shared_ptr<TouchBarItem>(TouchBar& bar, const QString& identifier)>;
    void setItemMaker(ItemMaker maker) { m_maker = std::move(maker); }
    // An item added directly (a template item the bar always has).
    void addTemplateItem(std::shared_ptr<TouchBarItem> item);

    // The item of the identifier: a template item, else one made once by the maker.
    TouchBarItem* itemForIdentifier(const QString& identifier);
    // The items of the default identifiers that exist, in order.
    QList<TouchBarItem*> items();

private:
    QString m_identifier;
    QString m_customizationIdentifier;
    QStringList m_defaultItemIdentifiers;
    QStringList m_allowedItemIdentifiers;
    QString m_principalItemIdentifier;
    ItemMaker m_maker;
    QHash<QString, std::shared_ptr<TouchBarItem>> m_items;
};

} // namespace kit

#include "Frameworks/TLModel/TLAppIntents.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"

#include <QHash>
#include <QUuid>

namespace {
// Live outlines by key; main thread only, like the outlines.
QHash<QString, TLOutline*>& outlinesByKey() {
    static QHash<QString, TLOutline*> outlines;
    return outlines;
}

QList<TLRowAppEntity> entitiesForItems(const QList<TLItem*>& items) {
    QList<TLRowAppEntity> entities;
    entities.reserve(items.size());
    for (const TLItem* item : items)
        entities.append(TLRowAppEntity::forItem(*item));
    return entities;
}

// The given row, or the root when none is given; null with the error for a row that does not resolve.
TLItem* itemOrRoot(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& row, kit::Error* error) {
    return row ? row->resolve(pair, error) : pair.outline->rootItem();
}
} // namespace

kit::Error TLMakeAppIntentError(TLAppIntentErrorCode code) {
    switch (code) {
    case TLAppIntentErrorCode::entityOfAnotherDocument:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The row belongs to another document."));
    case TLAppIntentErrorCode::rowNotFound:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The row is no longer in the outline."));
    }
    return {};
}

// --- Row entities

TLRowAppEntity TLRowAppEntity::forItem(const TLItem& item) {
    const TLOutline* outline = item.outline();
    const bool isRoot = outline && outline->rootItem() == &item;
    return TLRowAppEntity(kit::ActionEntity{kind, outline ? outline->automationKey() : QString(), item.identifier(),
                                            isRoot ? outline->outlineTitle() : item.displayStringForOutlineColumn()});
}

std::optional<TLRowAppEntity> TLRowAppEntity::fromValue(const std::optional<kit::ActionValue>& value) {
    if (!value || value->type() != kit::ActionValue::Type::Entity || value->toEntity().kind != kind)
        return std::nullopt;
    return TLRowAppEntity(value->toEntity());
}

TLItem* TLRowAppEntity::resolve(const TLOutlineEditorPair& pair, kit::Error* error) const {
    if (m_entity.document != pair.outline->automationKey()) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::entityOfAnotherDocument));
        return nullptr;
    }
    TLOutline* outline = pair.outline;
    TLItem* item = outline->rootItem()->identifier() == m_entity.identifier ? outline->rootItem()
                                                                             : outline->itemForIdentifier(identifier());
    if (!item || (item != outline->rootItem() && !item->isInOutline())) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::rowNotFound));
        return nullptr;
    }
    return item;
}

QList<kit::ActionEntity> TLRowAppEntity::query(const QList<kit::ActionEntity>& entities) {
    QList<kit::ActionEntity> found;
    for (const kit::ActionEntity& entity : entities) {
        TLOutline* outline = TLOutline::outlineWithAutomationKey(entity.document);
        if (entity.kind != kind || !outline)
            continue;
        if (TLItem* item = TLRowAppEntity(entity).resolve({outline, nullptr}, nullptr))
            found.append(forItem(*item).entity());
    }
    return found;
}

kit::ActionPackage TLModelAppIntentsPackage() {
    return {QStringLiteral("TLModelAppIntentsPackage"), {}, [](kit::ActionRegistry& registry) {
                registry.registerEntityQuery(TLRowAppEntity::kind, &TLRowAppEntity::query);
            }};
}

// --- The outline's operations

QString TLOutline::automationKey() const {
    if (m_automationKey.isEmpty()) {
        m_automationKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        outlinesByKey().insert(m_automationKey, const_cast<TLOutline*>(this));
    }
    return m_automationKey;
}

void TLOutline::forgetAutomationKey() const {
    if (!m_automationKey.isEmpty())
        outlinesByKey().remove(m_automationKey);
}

TLOutline* TLOutline::outlineWithAutomationKey(const QString& key) {
    return outlinesByKey().value(key);
}

QList<TLRowAppEntity> TLOutline::selectedRows(const TLOutlineEditorPair& pair) {
    return entitiesForItems(pair.editor ? pair.editor->selectedItems() : QList<TLItem*>());
}

TLRowAppEntity TLOutline::rootRowAppEntity(const TLOutlineEditorPair& pair) {
    return TLRowAppEntity::forItem(*pair.outline->rootItem());
}

QList<TLRowAppEntity> TLOutline::children(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& row,
                                          kit::Error* error) {
    TLItem* parent = itemOrRoot(pair, row, error);
    if (!parent)
        return {};
    QList<TLItem*> items;
    for (const TLItem::Ptr& child : parent->children())
        items.append(child.get());
    return entitiesForItems(items);
}

QList<TLRowAppEntity> TLOutline::descendants(const TLOutlineEditorPair& pair,
                                             const std::optional<TLRowAppEntity>& row, kit::Error* error) {
    TLItem* parent = itemOrRoot(pair, row, error);
    return parent ? entitiesForItems(parent->descendents()) : QList<TLRowAppEntity>();
}

std::optional<TLRowAppEntity> TLOutline::row(const TLOutlineEditorPair& pair, const QString& identifier) {
    TLItem* item = pair.outline->itemForIdentifier(identifier);
    if (!item || !item->isInOutline())
        return std::nullopt;
    return TLRowAppEntity::forItem(*item);
}

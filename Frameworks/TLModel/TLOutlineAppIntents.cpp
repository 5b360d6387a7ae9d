/*
 * Lets actions read and change an outline's rows, columns and pop-up lists through entities that
 * carry a kind, a document key, an identifier and a title instead of pointers. An outline gets its
 * key on the first request and enters a shared table at that moment, so an entity handed back
 * later can find its outline again. The operations turn entities into live objects with resolve
 * and report failures through the error argument. Those that change the outline first resolve what
 * they were given, then check that it is editable, and only then touch it.
 */
#include "Frameworks/TLModel/TLAppIntents.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Text/AttributedString.h"

#include <QHash>
#include <QUuid>

#include <type_traits>

namespace {
// Live outlines by key; main thread only, like the outlines.
QHash<QString, TLOutline*>& outlinesByKey() {
    // Built on first use, so no other static object depends on initialization order. The table
    // holds plain pointers and owns nothing: an outline must be taken out before it is destroyed,
    // or a lookup would return a dangling pointer.
    static QHash<QString, TLOutline*> outlines;
    return outlines;
}

// Keeps the order of the items. Each pointer is dereferenced unchecked, so the list must not
// contain null.
QList<TLRowAppEntity> entitiesForItems(const QList<TLItem*>& items) {
    QList<TLRowAppEntity> entities;
    entities.reserve(items.size());
    for (const TLItem* item : items)
        entities.append(TLRowAppEntity::forItem(*item));
    return entities;
}

// Of entities handed back, those that still resolve in their outlines, made anew from what they name.
template <typename Entity, typename Make>
QList<kit::ActionEntity> resolvedEntities(const QList<kit::ActionEntity>& entities, Make make) {
    // Entities that fail a test are left out, so the result can be shorter than the input; the
    // rest keep their order.
    QList<kit::ActionEntity> found;
    for (const kit::ActionEntity& entity : entities) {
        TLOutline* outline = TLOutline::outlineWithAutomationKey(entity.document);
        // The kind is tested because a column and its pop-up list share the same document key and
        // identifier; without it, one would resolve as the other.
        if (entity.kind != Entity::kind || !outline)
            continue;
        // No editor is needed to resolve, hence the null in the pair. The null error goes with
        // dropping the entity quietly. Making it anew picks up the current title, so a column
        // renamed since comes back under its new name.
        if (auto* object = Entity(entity).resolve({outline, nullptr}, nullptr))
            found.append(make(*object).entity());
    }
    return found;
}

// The given row, or the root when none is given; null with the error for a row that does not resolve.
TLItem* itemOrRoot(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& row, kit::Error* error) {
    // Leaving out the row is not an error: the root comes back and the error stays untouched. The
    // outline in the pair must not be null, here and in the other operations.
    return row ? row->resolve(pair, error) : pair.outline->rootItem();
}
} // namespace

// The enumerator's integer value becomes the error's code, so renumbering the enumeration changes
// the codes that callers see.
kit::Error TLMakeAppIntentError(TLAppIntentErrorCode code) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new code without a message.
    switch (code) {
    case TLAppIntentErrorCode::entityOfAnotherDocument:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The row belongs to another document."));
    case TLAppIntentErrorCode::rowNotFound:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The row is no longer in the outline."));
    case TLAppIntentErrorCode::columnNotFound:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The column is no longer in the outline."));
    case TLAppIntentErrorCode::enumerationNotFound:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The pop-up list is no longer in the outline."));
    case TLAppIntentErrorCode::cannotDeleteRoot:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The outline root can't be deleted."));
    case TLAppIntentErrorCode::notRichTextColumn:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The column doesn't hold rich text."));
    case TLAppIntentErrorCode::invalidValue:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The value can't be read as a value of the column."));
    case TLAppIntentErrorCode::notEditable:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The outline can't be changed."));
    case TLAppIntentErrorCode::columnMissing:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The outline has no such column."));
    case TLAppIntentErrorCode::cannotHideColumn:
        return kit::Error::make(TLAppIntentErrorDomain, int(code), tlLocalized("The column can't be hidden."));
    case TLAppIntentErrorCode::summaryNotForColumn:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The summary doesn't suit the column's type."));
    case TLAppIntentErrorCode::noWindow:
        return kit::Error::make(TLAppIntentErrorDomain, int(code),
                                tlLocalized("The outline has no window to show the column in."));
    }
    // Reached only for a value that matches none of the cases.
    return {};
}

// --- Row entities

TLRowAppEntity TLRowAppEntity::forItem(const TLItem& item) {
    // An item without an outline gets an empty document key. Such an entity belongs to no outline,
    // since automationKey() makes a key whenever it has none.
    const TLOutline* outline = item.outline();
    // The root is recognised by address and shown under the outline's title; other rows show the
    // text of their outline column.
    const bool isRoot = outline && outline->rootItem() == &item;
    return TLRowAppEntity(kit::ActionEntity{kind, outline ? outline->automationKey() : QString(), item.identifier(),
                                            isRoot ? outline->outlineTitle() : item.displayStringForOutlineColumn()});
}

// Compares document keys, not identifiers, and runs first in each resolve so that an entity of one
// outline is never looked up in another. Asking the pair's outline for its key creates and
// registers one if it had none.
template <typename Derived>
bool TLAppEntity<Derived>::belongsTo(const TLOutlineEditorPair& pair, kit::Error* error) const {
    if (m_entity.document == pair.outline->automationKey())
        return true;
    kit::Error refused = TLMakeAppIntentError(TLAppIntentErrorCode::entityOfAnotherDocument);
    // Only the wording differs for columns and pop-up lists. The code stays that of the row error,
    // so callers can test one code for all kinds of entity.
    if constexpr (!std::is_same_v<Derived, TLRowAppEntity>)
        refused = kit::Error::make(TLAppIntentErrorDomain, refused.code(),
                                   tlLocalized("The column belongs to another document."));
    kit::Error::assign(error, refused);
    return false;
}

TLItem* TLRowAppEntity::resolve(const TLOutlineEditorPair& pair, kit::Error* error) const {
    if (!belongsTo(pair, error))
        return nullptr;
    TLOutline* outline = pair.outline;
    // The root is matched by its own identifier before the general lookup is tried, so finding it
    // does not depend on that lookup.
    TLItem* item = outline->rootItem()->identifier() == m_entity.identifier ? outline->rootItem()
                                                                             : outline->itemForIdentifier(identifier());
    // Being found by identifier is not enough: an item that reports it is not in the outline
    // counts as gone. The root is exempt from that test.
    if (!item || (item != outline->rootItem() && !item->isInOutline())) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::rowNotFound));
        return nullptr;
    }
    return item;
}

QList<kit::ActionEntity> TLRowAppEntity::query(const QList<kit::ActionEntity>& entities) {
    return resolvedEntities<TLRowAppEntity>(entities, [](TLItem& item) { return TLRowAppEntity::forItem(item); });
}

// --- Column and pop-up list entities

TLColumnAppEntity TLColumnAppEntity::forColumn(const TLColumn& column) {
    // A column without a schema, or whose schema has no outline, gets an empty document key and so
    // will not resolve.
    const TLOutline* outline = column.schema() ? column.schema()->outline() : nullptr;
    return TLColumnAppEntity(
        kit::ActionEntity{kind, outline ? outline->automationKey() : QString(), column.identifier(), column.title()});
}

TLColumn* TLColumnAppEntity::resolve(const TLOutlineEditorPair& pair, kit::Error* error) const {
    if (!belongsTo(pair, error))
        return nullptr;
    // The lookup goes through the base schema, as do the other column lookups here.
    TLColumn* column = pair.outline->baseSchema()->columnForIdentifier(identifier());
    if (!column)
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::columnNotFound));
    return column;
}

QList<kit::ActionEntity> TLColumnAppEntity::query(const QList<kit::ActionEntity>& entities) {
    return resolvedEntities<TLColumnAppEntity>(entities,
                                               [](TLColumn& column) { return TLColumnAppEntity::forColumn(column); });
}

TLEnumerationAppEntity TLEnumerationAppEntity::forEnumeration(const TLEnumeration& enumeration) {
    // A pop-up list is named by its column: it takes over the column's document key, identifier
    // and title, and only the kind differs. The enumeration must therefore have a column, which is
    // dereferenced unchecked.
    const TLColumnAppEntity column = TLColumnAppEntity::forColumn(*enumeration.column());
    return TLEnumerationAppEntity(kit::ActionEntity{kind, column.document(), column.identifier(),
                                                    column.entity().displayTitle});
}

TLEnumeration* TLEnumerationAppEntity::resolve(const TLOutlineEditorPair& pair, kit::Error* error) const {
    if (!belongsTo(pair, error))
        return nullptr;
    const TLColumn* column = pair.outline->baseSchema()->columnForIdentifier(identifier());
    // A column that is gone and a column that no longer has a pop-up list end in the same error.
    TLEnumeration* enumeration = column ? column->enumeration() : nullptr;
    if (!enumeration)
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::enumerationNotFound));
    return enumeration;
}

QList<kit::ActionEntity> TLEnumerationAppEntity::query(const QList<kit::ActionEntity>& entities) {
    return resolvedEntities<TLEnumerationAppEntity>(
        entities, [](TLEnumeration& enumeration) { return TLEnumerationAppEntity::forEnumeration(enumeration); });
}

kit::ActionPackage TLModelAppIntentsPackage() {
    // Nothing is registered until the returned function is called with a registry. Each query is
    // filed under the same kind that it later demands of the entities it receives.
    return {QStringLiteral("TLModelAppIntentsPackage"), {}, [](kit::ActionRegistry& registry) {
                registry.registerEntityQuery(TLRowAppEntity::kind, &TLRowAppEntity::query);
                registry.registerEntityQuery(TLColumnAppEntity::kind, &TLColumnAppEntity::query);
                registry.registerEntityQuery(TLEnumerationAppEntity::kind, &TLEnumerationAppEntity::query);
                TLRegisterColumnAppEnums(registry);
            }};
}

// --- The outline's operations

QString TLOutline::automationKey() const {
    // The key is made on demand, so an outline nobody asks about never enters the table. Key and
    // table entry are made together; a key without an entry could not be resolved. The const_cast
    // is needed because this method is const while the table gives out outlines that can be
    // changed.
    if (m_automationKey.isEmpty()) {
        m_automationKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        outlinesByKey().insert(m_automationKey, const_cast<TLOutline*>(this));
    }
    return m_automationKey;
}

void TLOutline::forgetAutomationKey() const {
    // An outline that was never asked for its key has no entry to remove. Afterwards a key still
    // held elsewhere looks up as null.
    if (!m_automationKey.isEmpty())
        outlinesByKey().remove(m_automationKey);
}

TLOutline* TLOutline::outlineWithAutomationKey(const QString& key) {
    // value() returns null for an unknown key and, unlike operator[] on a non-const hash, does not
    // add an entry for it.
    return outlinesByKey().value(key);
}

QList<TLRowAppEntity> TLOutline::selectedRows(const TLOutlineEditorPair& pair) {
    // Without an editor there is no selection, so the result is empty.
    return entitiesForItems(pair.editor ? pair.editor->selectedItems() : QList<TLItem*>());
}

TLRowAppEntity TLOutline::rootRowAppEntity(const TLOutlineEditorPair& pair) {
    return TLRowAppEntity::forItem(*pair.outline->rootItem());
}

QList<TLRowAppEntity> TLOutline::children(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& row,
                                          kit::Error* error) {
    // An empty result can mean a row without children or one that did not resolve; the error tells
    // them apart.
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
    // An unknown identifier gives no value and no error, unlike a row entity that fails to
    // resolve.
    TLItem* item = pair.outline->itemForIdentifier(identifier);
    if (!item || !item->isInOutline())
        return std::nullopt;
    return TLRowAppEntity::forItem(*item);
}

// --- Changes

namespace {
bool checkEditable(const TLOutlineEditorPair& pair, kit::Error* error) {
    if (pair.outline->isEditable())
        return true;
    kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::notEditable));
    return false;
}

TLTextStoragePtr storageIn(const QVariant& value) {
    // Yields null for an empty value or one of another type, so callers have a single case to
    // test.
    return value.canConvert<TLTextStoragePtr>() ? value.value<TLTextStoragePtr>() : nullptr;
}
} // namespace

std::optional<TLRowAppEntity> TLOutline::addChild(const TLOutlineEditorPair& pair,
                                                  const std::optional<TLRowAppEntity>& parent,
                                                  const kit::AttributedString& topic, int pasteKind,
                                                  kit::Error* error) {
    TLItem* parentItem = itemOrRoot(pair, parent, error);
    if (!parentItem || !checkEditable(pair, error))
        return std::nullopt;
    // The count of children is the index just past the last one: with three children, the new row
    // goes in at index 3. The child is made before its text because the style for the text is
    // asked of the child itself.
    TLItem* child = parentItem->makeChildAtIndex(parentItem->countOfChildren());
    TLColumn* column = pair.outline->baseSchema()->outlineColumn();
    child->setValue(QVariant::fromValue(TLTextStorage::pastedStorage(
                        topic, child->newStyleForValueInColumn(column), pasteKind)),
                    column);
    return TLRowAppEntity::forItem(*child);
}

void TLOutline::deleteRowFromOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                               kit::Error* error) {
    TLItem* item = row.resolve(pair, error);
    if (!item)
        return;
    // Tested before editability, so an attempt to delete the root is reported as such even when
    // the outline can't be changed.
    if (item == pair.outline->rootItem()) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::cannotDeleteRoot));
        return;
    }
    if (checkEditable(pair, error))
        item->deleteFromParent();
}

void TLOutline::mutateRichTextInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                  const std::optional<TLColumnAppEntity>& column,
                                                  const kit::AttributedString& value,
                                                  MutableValueOperation::Enum operation, int pasteKind,
                                                  kit::Error* error) {
    TLItem* item = row.resolve(pair, error);
    // The column is resolved only once the row has been, so a row error is not overwritten by a
    // column error. Without a column entity the outline column is meant.
    TLColumn* target = !item ? nullptr : column ? column->resolve(pair, error) : pair.outline->baseSchema()->outlineColumn();
    if (!target)
        return;
    // The value is stored as text storage below, so columns of other types are turned away before
    // anything is built.
    if (target->type()->identifier() != TLRichTextColumnTypeIdentifier) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::notRichTextColumn));
        return;
    }
    if (!checkEditable(pair, error))
        return;
    const TLTextStoragePtr pasted =
        TLTextStorage::pastedStorage(value, item->newStyleForValueInColumn(target), pasteKind);
    TLTextStoragePtr result = pasted;
    if (operation != MutableValueOperation::Enum::set) {
        // A copy: the cell's own storage is the undo step's old value.
        const TLTextStoragePtr existing = storageIn(item->valueForColumn(target));
        // An empty cell starts from an empty storage with the pasted text's base style. With "abc"
        // in the cell and "X" pasted, prepend inserts at position 0 and gives "Xabc", while append
        // gives "abcX".
        result = existing ? existing->copy() : std::make_shared<TLTextStorage>(pasted->baseStyle());
        if (operation == MutableValueOperation::Enum::prepend)
            result->replaceCharacters(kit::TextRange(0, 0), *pasted);
        else
            result->appendStyledText(*pasted);
    }
    item->setValue(QVariant::fromValue(result), target);
}

void TLOutline::setValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                     const TLColumnAppEntity& column,
                                                     const std::optional<QString>& value, kit::Error* error) {
    TLItem* item = row.resolve(pair, error);
    TLColumn* target = item ? column.resolve(pair, error) : nullptr;
    if (!target || !checkEditable(pair, error))
        return;
    QVariant stored;
    // No value clears the cell in a column of any type. Blank text does so too, except in a rich
    // text column, where it is content: "  " empties a cell of another type but is converted and
    // stored as text in a rich text one.
    if (value && !(value->trimmed().isEmpty() && target->type()->identifier() != TLRichTextColumnTypeIdentifier)) {
        stored = target->columnValueFromDisplayString(*value, item);
        // Text that can't be read leaves the cell as it was. The test sits inside this branch
        // because an invalid value outside it is the intended way to clear.
        if (!stored.isValid()) {
            kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::invalidValue));
            return;
        }
    }
    item->setValue(stored, target);
}

std::optional<QString> TLOutline::getValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair,
                                                                       const TLRowAppEntity& row,
                                                                       const TLColumnAppEntity& column,
                                                                       kit::Error* error) {
    TLItem* item = row.resolve(pair, error);
    const TLColumn* target = item ? column.resolve(pair, error) : nullptr;
    if (!target)
        return std::nullopt;
    const QVariant& value = item->valueRefForColumn(target);
    // An empty cell gives no value and leaves the error alone, so a caller must look at the error
    // to tell it from a failed lookup.
    if (!value.isValid())
        return std::nullopt;
    return target->displayStringForColumnValue(value);
}

void TLOutline::addValueToEnumerationInOutlineEditorPair(const TLOutlineEditorPair& pair, const QString& value,
                                                         const TLEnumerationAppEntity& enumeration,
                                                         PositionRelation relativePosition,
                                                         const std::optional<QString>& relativeToFirstValue,
                                                         kit::Error* error) {
    TLEnumeration* list = enumeration.resolve(pair, error);
    if (!list || !checkEditable(pair, error))
        return;
    // The end of the list is the default, used when no reference value is given or none matches;
    // relativePosition then has no effect.
    int index = list->countOfMembers();
    if (relativeToFirstValue) {
        const QList<TLEnumerationMemberPtr>& members = list->orderedMembers();
        for (int i = 0; i < members.size(); ++i)
            if (members.at(i)->name() == *relativeToFirstValue) {
                // In a list A, B, C with B as reference, before gives index 1 and after gives
                // index 2. Stopping here makes the first of several equal names the reference.
                index = relativePosition == PositionRelation::before ? i : i + 1;
                break;
            }
    }
    list->insertMember(TLEnumerationMember::create({}, value), index);
}

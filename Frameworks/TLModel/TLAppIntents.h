#pragma once

#include "Platform/Actions/ActionRegistry.h"

#include <QList>
#include <QString>

#include <optional>

class TLColumn;
class TLColumnType;
class TLEnumeration;
class TLItem;
class TLItemTreeController;
class TLOutline;

// The outline of the front document and the tree controller of its front window, the editor: what every
// automation action acts on.
struct TLOutlineEditorPair {
    TLOutline* outline = nullptr;
    TLItemTreeController* editor = nullptr;
};

// Failures of the model's automation operations.
inline const QString TLAppIntentErrorDomain = QStringLiteral("TLModel.TLAppIntentError");
enum class TLAppIntentErrorCode : int {
    entityOfAnotherDocument = 1,
    rowNotFound = 2,
    columnNotFound = 3,
    enumerationNotFound = 4,
    cannotDeleteRoot = 5,
    notRichTextColumn = 6,
    invalidValue = 7,
    notEditable = 8,
    columnMissing = 9,
    cannotHideColumn = 10,
    summaryNotForColumn = 11,
    noWindow = 12,
};
kit::Error TLMakeAppIntentError(TLAppIntentErrorCode code);

// An object of an outline handed to another program: the outline's key, the object's identifier there and a
// title. It resolves only in the outline it came from, since copies of a document share identifiers.
template <typename Derived>
class TLAppEntity {
public:
    explicit TLAppEntity(kit::ActionEntity entity)
        : m_entity(std::move(entity)) {}

    const kit::ActionEntity& entity() const { return m_entity; }
    const QString& identifier() const { return m_entity.identifier; }
    const QString& document() const { return m_entity.document; }
    kit::ActionValue actionValue() const { return kit::ActionValue::entity(m_entity); }
    // The entity a parameter holds; nothing when absent or of another kind.
    static std::optional<Derived> fromValue(const std::optional<kit::ActionValue>& value) {
        if (!value || value->type() != kit::ActionValue::Type::Entity || value->toEntity().kind != Derived::kind)
            return std::nullopt;
        return Derived(value->toEntity());
    }
    bool operator==(const TLAppEntity& other) const { return m_entity == other.m_entity; }

protected:
    // False with the error when the entity is of another outline than the pair's.
    bool belongsTo(const TLOutlineEditorPair& pair, kit::Error* error) const;

    kit::ActionEntity m_entity;
};

// A row: its identifier, its topic as title (the outline's title for the root).
class TLRowAppEntity : public TLAppEntity<TLRowAppEntity> {
public:
    static inline const QString kind = QStringLiteral("TLRowAppEntity");
    using TLAppEntity::TLAppEntity;
    static TLRowAppEntity forItem(const TLItem& item);
    // The row in the pair's outline; null with an error for a row of another outline or one no longer there.
    TLItem* resolve(const TLOutlineEditorPair& pair, kit::Error* error) const;
    // The query of other programs: the entities still there, with their current titles.
    static QList<kit::ActionEntity> query(const QList<kit::ActionEntity>& entities);
};

// A column: its identifier and title.
class TLColumnAppEntity : public TLAppEntity<TLColumnAppEntity> {
public:
    static inline const QString kind = QStringLiteral("TLColumnAppEntity");
    using TLAppEntity::TLAppEntity;
    static TLColumnAppEntity forColumn(const TLColumn& column);
    TLColumn* resolve(const TLOutlineEditorPair& pair, kit::Error* error) const;
    static QList<kit::ActionEntity> query(const QList<kit::ActionEntity>& entities);
};

// The pop-up list of a pop-up list column, named by that column's identifier and title.
class TLEnumerationAppEntity : public TLAppEntity<TLEnumerationAppEntity> {
public:
    static inline const QString kind = QStringLiteral("TLEnumerationAppEntity");
    using TLAppEntity::TLAppEntity;
    static TLEnumerationAppEntity forEnumeration(const TLEnumeration& enumeration);
    TLEnumeration* resolve(const TLOutlineEditorPair& pair, kit::Error* error) const;
    static QList<kit::ActionEntity> query(const QList<kit::ActionEntity>& entities);
};

// The column types offered as choices, in TLColumnType::columnTypes' order; the first is the default.
enum class ColumnType : int { richText = 0, number = 1, date = 2, duration = 3, checkbox = 4, popUpList = 5 };
const TLColumnType* TLColumnTypeForAppEnum(ColumnType type); // null for a value of no case
// A column's summary as a choice; none removes it.
enum class TLSummaryType : int { none = 0, total = 1, minimum = 2, maximum = 3, average = 4, stateOfChildren = 5 };
// The order a column keeps the outline sorted in; none stops keeping it sorted.
enum class SortOrdering : int { none = 0, ascending = 1, descending = 2 };
void TLRegisterColumnAppEnums(kit::ActionRegistry& registry);

// The model's entity queries and choices.
kit::ActionPackage TLModelAppIntentsPackage();

#pragma once

#include "Platform/Actions/ActionRegistry.h"

#include <QList>
#include <QString>

#include <optional>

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
};
kit::Error TLMakeAppIntentError(TLAppIntentErrorCode code);

// A row handed to another program: the outline's key, the row's identifier and its topic as title. It resolves
// only in the outline it came from, since copies of a document share row identifiers.
class TLRowAppEntity {
public:
    static inline const QString kind = QStringLiteral("TLRowAppEntity");

    explicit TLRowAppEntity(kit::ActionEntity entity)
        : m_entity(std::move(entity)) {}
    // The entity of a row of an outline.
    static TLRowAppEntity forItem(const TLItem& item);

    const kit::ActionEntity& entity() const { return m_entity; }
    const QString& identifier() const { return m_entity.identifier; }
    const QString& document() const { return m_entity.document; }
    kit::ActionValue actionValue() const { return kit::ActionValue::entity(m_entity); }
    // The entity a parameter holds; nothing when absent or of another kind.
    static std::optional<TLRowAppEntity> fromValue(const std::optional<kit::ActionValue>& value);

    // The row in the pair's outline; null with an error for a row of another outline or one no longer there.
    TLItem* resolve(const TLOutlineEditorPair& pair, kit::Error* error) const;
    // The query of other programs: the entities still there, with their current titles.
    static QList<kit::ActionEntity> query(const QList<kit::ActionEntity>& entities);

    bool operator==(const TLRowAppEntity& other) const { return m_entity == other.m_entity; }

private:
    kit::ActionEntity m_entity;
};

// The model's entity queries.
kit::ActionPackage TLModelAppIntentsPackage();

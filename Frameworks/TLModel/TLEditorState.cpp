/*
 * Keeps the view settings of an editor, such as its window frame, columns and expanded rows and
 * notes. Most fields come from the list macro TL_EDITOR_STATE_FIELDS, which is expanded here for
 * the setters, storing, loading and lookup by key, so a field added to the list reaches all four.
 * The generated setters go through change(), which announces the key, marks the state dirty and
 * posts the editor notifications. propertyList builds the stored form, setPropertyList reads it
 * back mostly through the same setters, and setValueForKey is a load of a single entry.
 */
#include "Frameworks/TLModel/TLEditorState.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QHash>

#include <algorithm>

namespace {

// The change operation posted with TLEditorDidChangeNotification for a field; empty for fields without one.
QString changeOperationForKey(const QString& key) {
    // The keys are field names as text. When a field is renamed in the field list, its entry here
    // must follow, or its operation silently stops being posted.
    static const QHash<QString, QString> operations = {
        {QStringLiteral("noteHeight"), TLEditorNoteHeight},
        {QStringLiteral("continuousSpellCheckingEnabled"), TLEditorContinuousSpellChecking},
        {QStringLiteral("toolbarConfiguration"), TLEditorToolbarConfiguration},
        {QStringLiteral("notesDisplayedInline"), TLEditorNotesDisplayedInline},
        {QStringLiteral("foldedEditingEnabled"), TLEditorFoldedEditingEnabled},
        {QStringLiteral("inlineNotesSpanDocument"), TLEditorInlineNotesSpanDocument},
        {QStringLiteral("rulerVisible"), TLEditorRulerVisible},
        {QStringLiteral("outlineColumnShouldAutosize"), TLEditorOutlineColumnShouldAutosize},
    };
    return operations.value(key);
}

QStringList sortedList(const QSet<QString>& set) {
    // A QSet has no fixed order, even between runs; sorting makes equal sets give equal lists, so
    // the stored form does not change without reason.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Stored values are read only when they have the field's kind; a damaged entry is skipped, never half read.
bool isNumber(const QVariant& value) {
    // Bool counts as a number, so a flag stored as the integer 1 still reads as true. A string "1"
    // is refused, although QVariant could convert it.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The general case wants exactly the field's type and uses none of QVariant's conversions. The
// specialisations below are more lenient for flags, numbers and string lists. In each of them, out
// is written only on success.
template <class T>
bool fromVariant(const QVariant& value, T& out) {
    if (value.metaType() != QMetaType::fromType<T>())
        return false;
    out = value.value<T>();
    return true;
}
template <>
bool fromVariant(const QVariant& value, bool& out) {
    if (!isNumber(value))
        return false;
    out = value.toBool();
    return true;
}
template <>
bool fromVariant(const QVariant& value, int& out) {
    if (!isNumber(value))
        return false;
    out = value.toInt();
    return true;
}
template <>
bool fromVariant(const QVariant& value, double& out) {
    if (!isNumber(value))
        return false;
    out = value.toDouble();
    return true;
}
template <>
bool fromVariant(const QVariant& value, QStringList& out) {
    if (value.typeId() == QMetaType::QStringList) {
        out = value.toStringList();
        return true;
    }
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    // A generic list is accepted when its entries are all strings. They are gathered in a local
    // list first, so for ("a", 5) the function returns false at the second entry and out does not
    // end up holding just "a".
    QStringList list;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return false;
        list << entry.toString();
    }
    out = list;
    return true;
}

} // namespace

TLEditorState::TLEditorState(kit::UndoManager* undoManager, kit::NotificationCenter* center)
    : m_undoManager(undoManager)
    , m_center(center) {}

kit::NotificationCenter& TLEditorState::notificationCenter() const {
    // A state made without a centre of its own posts to the default one.
    return m_center ? *m_center : kit::NotificationCenter::defaultCenter();
}

TLEditorState::~TLEditorState() = default;

void TLEditorState::markDirty() {
    m_isDirty = true;
}

void TLEditorState::postEditorDidChange(const QString& operation) {
    kit::NotificationCenter& center = m_center ? *m_center : kit::NotificationCenter::defaultCenter();
    center.post(TLEditorDidChangeNotification, this, {{TLEditorChangeOperationKey, operation}});
}

template <class T>
void TLEditorState::change(const QString& key, T& member, const T& value) {
    // Only a real change of the view state makes it dirty; its own bookkeeping flags never do.
    const bool changed = !(member == value);
    // The comparison above has to come first, because this call is given the member by reference
    // to update.
    setAndAnnounce(key, member, value);
    if (changed && key != u"isDirty" && key != u"hasUnsavedMetadata" && key != u"isNewDocument")
        markDirty();
    const QString operation = changeOperationForKey(key);
    // Posted after the member and the dirty flag are up to date, so receivers read the new state.
    // It does not depend on changed: setting an equal value posts too.
    if (!operation.isEmpty())
        postEditorDidChange(operation);
    if (key == u"focusedItemIDs") {
        kit::NotificationCenter& center = m_center ? *m_center : kit::NotificationCenter::defaultCenter();
        center.post(TLEditorStateFocusedItemIDsDidChangeNotification, this);
    }
}

// The field name serves as both the key text and the member suffix. The storing, loading and
// lookup macros below build their keys in the same way, which keeps the four in step.
#define TL_EDITOR_STATE_SETTER(Type, name, setter, initial)                                                            \
    void TLEditorState::setter(const Type& value) {                                                                    \
        change(QStringLiteral(#name), m_##name, value);                                                                \
    }
TL_EDITOR_STATE_FIELDS(TL_EDITOR_STATE_SETTER)
#undef TL_EDITOR_STATE_SETTER

void TLEditorState::setWindowOrigin(const QPointF& origin) {
    // moveTopLeft keeps the size, where setTopLeft would resize the frame: 800 by 600 at (10, 20)
    // with origin (50, 60) becomes 800 by 600 at (50, 60). Going through setWindowFrame gives the
    // change its usual announcement and dirty mark.
    QRectF frame = m_windowFrame;
    frame.moveTopLeft(origin);
    setWindowFrame(frame);
}

// --- Columns

TLColumnEditorState* TLEditorState::editorStateForColumn(const TLColumn* column) {
    return column ? editorStateForColumnIdentifier(column->identifier()) : nullptr;
}

// Creates the state on first request, so the result is never null. The map shares ownership and
// callers get a plain pointer. Asking is enough to add an entry, which propertyList will then
// store.
TLColumnEditorState* TLEditorState::editorStateForColumnIdentifier(const QString& identifier) {
    auto& state = m_columns[identifier];
    if (!state)
        state = std::make_shared<TLColumnEditorState>(this, identifier);
    return state.get();
}

// The lookup for callers that must not add an entry: null when the column has no state yet.
const TLColumnEditorState* TLEditorState::existingEditorStateForColumnIdentifier(const QString& identifier) const {
    auto it = m_columns.constFind(identifier);
    return it == m_columns.cend() ? nullptr : it->get();
}

QList<TLColumnEditorState*> TLEditorState::columnEditorStates() const {
    QList<TLColumnEditorState*> states;
    for (const auto& state : m_columns)
        states << state.get();
    // Ordered by identifier, so callers get the same order whatever order the container yields.
    std::sort(states.begin(), states.end(), [](auto* a, auto* b) { return a->identifier() < b->identifier(); });
    return states;
}

// The schema is ignored here and in the setter: one flag serves them all.
bool TLEditorState::isStatusColumnVisibleInSchema(const TLSchema*) const {
    return m_statusColumnVisible;
}

void TLEditorState::setStatusColumnVisible(bool visible, const TLSchema*) {
    setAndAnnounce(QStringLiteral("statusColumnVisible"), m_statusColumnVisible, visible);
    markDirty();
}

// --- Expansion

namespace {
void toggle(QSet<QString>& set, const QString& identifier, bool on) {
    if (on)
        set.insert(identifier);
    else
        set.remove(identifier);
}
} // namespace

void TLEditorState::setItemWithIDExpanded(const QString& identifier, bool expanded) {
    // Nothing is announced or marked dirty when the row is already in the wanted state or the lock
    // is on.
    if (m_expansionStateLocked || m_expandedItemIDs.contains(identifier) == expanded)
        return;
    // The set is modified strictly between willChange and didChange, so that observers of the key
    // can tell the old value from the new.
    willChange(QStringLiteral("expandedItemIDs"));
    toggle(m_expandedItemIDs, identifier, expanded);
    didChange(QStringLiteral("expandedItemIDs"));
    markDirty();
}

void TLEditorState::setItemsWithIDsExpanded(const QStringList& identifiers, bool expanded) {
    if (m_expansionStateLocked)
        return;
    // Filtering first lets a whole batch share one announcement, and none is made when nothing
    // changes. With "a" already expanded, expanding ("a", "b") leaves only "b" to do. An
    // identifier given twice may be listed twice, which is harmless in a set.
    QStringList changing;
    for (const QString& identifier : identifiers)
        if (m_expandedItemIDs.contains(identifier) != expanded)
            changing << identifier;
    if (changing.isEmpty())
        return;
    willChange(QStringLiteral("expandedItemIDs"));
    for (const QString& identifier : std::as_const(changing))
        toggle(m_expandedItemIDs, identifier, expanded);
    didChange(QStringLiteral("expandedItemIDs"));
    markDirty();
}

QStringList TLEditorState::expandedItemIDs() const {
    return sortedList(m_expandedItemIDs);
}

void TLEditorState::setExpandedItemIDs(const QStringList& identifiers) {
    // Replaces the whole set, whether or not the lock is on, so a stored expansion can be loaded
    // into a locked state. Duplicate identifiers collapse.
    willChange(QStringLiteral("expandedItemIDs"));
    m_expandedItemIDs = QSet<QString>(identifiers.begin(), identifiers.end());
    didChange(QStringLiteral("expandedItemIDs"));
    markDirty();
}

void TLEditorState::setItemNoteWithIDExpanded(const QString& identifier, bool expanded) {
    // The expansion lock is not consulted: it covers rows, not their notes.
    if (m_expandedNoteIDs.contains(identifier) == expanded)
        return;
    willChange(QStringLiteral("expandedNoteItemIDs"));
    toggle(m_expandedNoteIDs, identifier, expanded);
    didChange(QStringLiteral("expandedNoteItemIDs"));
    markDirty();
}

QStringList TLEditorState::expandedNoteItemIDs() const {
    return sortedList(m_expandedNoteIDs);
}

void TLEditorState::setExpandedNoteItemIDs(const QStringList& identifiers) {
    willChange(QStringLiteral("expandedNoteItemIDs"));
    m_expandedNoteIDs = QSet<QString>(identifiers.begin(), identifiers.end());
    didChange(QStringLiteral("expandedNoteItemIDs"));
    markDirty();
}

void TLEditorState::setIsExpansionStateLocked(bool locked) {
    // The lock stops setItemWithIDExpanded and setItemsWithIDsExpanded only; replacing the whole
    // set, notes and attachments go on as before.
    setAndAnnounce(QStringLiteral("isExpansionStateLocked"), m_expansionStateLocked, locked);
}

void TLEditorState::setAttachmentExpanded(const QString& identifier, bool expanded) {
    toggle(m_expandedAttachments, identifier, expanded);
    markDirty();
}

// Empty metadata removes the entry, so no empty maps pile up in the stored form.
void TLEditorState::setMetadataForAttachment(const QString& identifier, const QVariantMap& metadata) {
    if (metadata.isEmpty())
        m_attachmentMetadata.remove(identifier);
    else
        m_attachmentMetadata.insert(identifier, metadata);
    markDirty();
}

// --- Stored form

QVariantMap TLEditorState::propertyList() const {
    QVariantMap map;
#define TL_EDITOR_STATE_STORE(Type, name, setter, initial)                                                             \
    map.insert(QStringLiteral(#name), QVariant::fromValue(m_##name));
    // The macro cannot leave out single fields, so the bookkeeping flags are removed again right
    // after. They are the same three that change() keeps from marking the state dirty.
    TL_EDITOR_STATE_FIELDS(TL_EDITOR_STATE_STORE)
#undef TL_EDITOR_STATE_STORE
    map.remove(QStringLiteral("isDirty"));
    map.remove(QStringLiteral("isNewDocument"));
    map.remove(QStringLiteral("hasUnsavedMetadata"));
    map.insert(QStringLiteral("statusColumnVisible"), m_statusColumnVisible);
    map.insert(QStringLiteral("expandedItemIDs"), expandedItemIDs());
    map.insert(QStringLiteral("expandedNoteItemIDs"), expandedNoteItemIDs());
    map.insert(QStringLiteral("isExpansionStateLocked"), m_expansionStateLocked);
    map.insert(QStringLiteral("expandedAttachments"), sortedList(m_expandedAttachments));
    QVariantMap metadata;
    for (auto it = m_attachmentMetadata.cbegin(); it != m_attachmentMetadata.cend(); ++it)
        metadata.insert(it.key(), it.value());
    map.insert(QStringLiteral("attachmentMetadata"), metadata);
    QVariantMap columns;
    for (const auto& state : m_columns) {
        // These names come back as keys to the column state's setValueForKey when the map is
        // loaded, so both sides must use the same ones.
        columns.insert(state->identifier(),
                       QVariantMap{{QStringLiteral("hidden"), state->hidden()},
                                   {QStringLiteral("width"), state->width()},
                                   {QStringLiteral("sortOrder"), state->sortOrder()},
                                   {QStringLiteral("summary"), state->valueForKey(QStringLiteral("summary"))},
                                   {QStringLiteral("rank"), state->rank()}});
    }
    map.insert(QStringLiteral("columns"), columns);
    return map;
}

// Entries are handled independently: a refused one is reported and the rest still load, and fields
// missing from the map keep their values. Because setters run, loading announces changes and can
// leave the state dirty. rejectedKeys may be null when the caller does not need the report.
void TLEditorState::setPropertyList(const QVariantMap& map, QStringList* rejectedKeys) {
    auto reject = [&](const QString& key) {
        if (rejectedKeys)
            *rejectedKeys << key;
    };
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        bool ok = true;
        // An empty first branch, so that each expansion of the macro below can begin with "else
        // if".
        if (false) {
        }
// The value is read into a temporary and the setter runs only on success, so an entry of the wrong
// kind leaves the field as it was.
#define TL_EDITOR_STATE_LOAD(Type, name, setter, initial)                                                              \
    else if (key == QLatin1String(#name)) {                                                                            \
        Type v{};                                                                                                      \
        if ((ok = fromVariant(value, v)))                                                                              \
            setter(v);                                                                                                 \
    }
        TL_EDITOR_STATE_FIELDS(TL_EDITOR_STATE_LOAD)
#undef TL_EDITOR_STATE_LOAD
        else if (key == u"statusColumnVisible") setStatusColumnVisible(value.toBool(), nullptr);
        else if (key == u"expandedItemIDs") setExpandedItemIDs(value.toStringList());
        else if (key == u"expandedNoteItemIDs") setExpandedNoteItemIDs(value.toStringList());
        else if (key == u"isExpansionStateLocked") setIsExpansionStateLocked(value.toBool());
        else if (key == u"expandedAttachments") {
            const QStringList ids = value.toStringList();
            m_expandedAttachments = QSet<QString>(ids.begin(), ids.end());
        }
        else if (key == u"attachmentMetadata") {
            const QVariantMap metadata = value.toMap();
            for (auto m = metadata.cbegin(); m != metadata.cend(); ++m)
                m_attachmentMetadata.insert(m.key(), m.value().toMap());
        }
        else if (key == u"columns") {
            ok = value.canConvert<QVariantMap>();
            const QVariantMap columns = value.toMap();
            for (auto c = columns.cbegin(); c != columns.cend(); ++c) {
                const QVariantMap fields = c.value().toMap();
                // Creates the state when the column has none yet, so stored settings can be loaded
                // before anyone has asked for the column.
                TLColumnEditorState* state = editorStateForColumnIdentifier(c.key());
                // Fields are refused one at a time: if column "c1" does not accept "foo", the
                // report gets "columns.c1.foo" while the column's other fields still apply.
                for (auto f = fields.cbegin(); f != fields.cend(); ++f)
                    if (!state->setValueForKey(f.key(), f.value()))
                        reject(QStringLiteral("columns.%1.%2").arg(c.key(), f.key()));
            }
        }
        else {
            // An unknown key is reported like a value of the wrong kind, not skipped silently.
            ok = false;
        }
        if (!ok)
            reject(key);
    }
}

// --- Observable

QVariant TLEditorState::valueForKey(const QString& key) const {
// Each expansion returns at once on a match, so the hand-written keys and the base class are
// reached only when no listed field has that name.
#define TL_EDITOR_STATE_GET(Type, name, setter, initial)                                                               \
    if (key == QLatin1String(#name))                                                                                   \
        return QVariant::fromValue(m_##name);
    TL_EDITOR_STATE_FIELDS(TL_EDITOR_STATE_GET)
#undef TL_EDITOR_STATE_GET
    if (key == u"expandedItemIDs")
        return expandedItemIDs();
    if (key == u"expandedNoteItemIDs")
        return expandedNoteItemIDs();
    if (key == u"isExpansionStateLocked")
        return m_expansionStateLocked;
    if (key == u"statusColumnVisible")
        return m_statusColumnVisible;
    return kit::Observable::valueForKey(key);
}

bool TLEditorState::setValueForKey(const QString& key, const QVariant& value) {
    // Loading a one-entry map reuses the checks and setters of setPropertyList. The result is
    // false for an unknown key or an unfit value. For "columns" it is also false when a single
    // nested field was refused, although the others have been applied by then.
    QStringList rejected;
    setPropertyList({{key, value}}, &rejected);
    return rejected.isEmpty();
}

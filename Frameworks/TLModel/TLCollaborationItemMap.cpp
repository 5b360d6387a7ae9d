/*
 * Keeps an outline and the shared trees and texts of a collaboration in step, in both directions.
 * The constructor gives the starting rows and columns their locations, then observes the outline.
 * A local change arrives in outlineDidChange and leaves through the registry as moves, values or
 * characters. A change from a peer arrives in applyTreeMoves, applyColumnMoves or updateCell,
 * which write to the outline inside performUntracked so that the write is not recorded as a local
 * edit again. Both directions find rows through m_items, so a row must be entered there before its
 * path, its cells or its children can be handled.
 */
#include "Frameworks/TLModel/TLCollaborationItemMap.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskCollaboration/CRDTStyles.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/RunLoop.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// First components of the paths built by editPath. The component count goes with them: three for a
// cell, two for a row alone.
const QString CellComponent = QStringLiteral("cell");
const QString RowComponent = QStringLiteral("row");

// The columns whose values are shared: what a row shows, and its note.
bool isSharedColumn(const TLColumn* column) {
    // A null column counts as not shared, so callers may pass the column of a change without
    // checking it first.
    return column && !column->isStatusColumn();
}

} // namespace

const EditPath& TLCollaborationItemMap::columnsLocation() {
    static const EditPath path(QStringList{QStringLiteral("columns")});
    return path;
}

// Seeds both trees from the outline by applying moves directly, so nothing is recorded as a local
// edit. With a null outline the trees stay empty and no observer is added.
TLCollaborationItemMap::TLCollaborationItemMap(const std::shared_ptr<Collaboration>& collaboration, TLOutline* outline)
    : CollaborationMap(collaboration)
    , m_outline(outline) {
    CRDTRegistry& registry = this->registry();
    registry.addTree(columnsLocation());
    CRDTTree* rows = registry.tree(EditPath::root());
    CRDTTree* columns = registry.tree(columnsLocation());
    // One sequence runs through rows and then columns. For a row A with child B, followed by a row
    // C, the locations are 0.1, 0.2 and 0.3, and the first column gets 0.4. Changing the walk on
    // one peer alone would make the same location name different rows.
    qint64 sequence = 0;
    if (m_outline) {
        // Pre-order, each row after its previous sibling: the same moves on every peer.
        std::function<void(TLItem*, const CRDTLocation&)> add = [&](TLItem* parent, const CRDTLocation& parentAt) {
            // Starts empty for each parent, since a first child has no sibling to follow.
            std::optional<CRDTLocation> previous;
            for (const TLItem::Ptr& child : parent->children()) {
                const CRDTLocation at(0, ++sequence);
                rows->apply({at, parentAt, previous, at});
                m_items.insert(child, at);
                // Values are copied now because the initial text of a cell is asked for later,
                // perhaps after the row already holds an edited value. Invalid values are left
                // out, and a row without values gets no entry, which initialText reads as having
                // no text.
                std::vector<std::pair<const TLColumn*, QVariant>> values;
                for (const TLColumn::Ptr& column : m_outline->baseSchema()->columns()) {
                    const QVariant& value = child->valueRefForColumn(column.get());
                    if (isSharedColumn(column.get()) && value.isValid())
                        values.emplace_back(column.get(), value);
                }
                if (!values.empty())
                    m_initialValues.insert(child.get(), std::move(values));
                previous = at;
                // The recursion comes after the row's own move, so a parent is in the tree before
                // its children name it.
                add(child.get(), at);
            }
        };
        add(m_outline->rootItem(), CRDTTree::root());
        // By identifier: a copy of the document may list its columns in another order.
        QList<TLColumn::Ptr> byIdentifier = m_outline->baseSchema()->columns();
        // Identifiers decide the order here, not positions, so the shared column list does not
        // depend on how the schema happens to list them.
        std::sort(byIdentifier.begin(), byIdentifier.end(),
                  [](const TLColumn::Ptr& a, const TLColumn::Ptr& b) { return a->identifier() < b->identifier(); });
        std::optional<CRDTLocation> previous;
        for (const TLColumn::Ptr& column : byIdentifier) {
            const CRDTLocation at(0, ++sequence);
            columns->apply({at, CRDTTree::root(), previous, at});
            m_columns.insert(column, at);
            previous = at;
        }
        // Observed only after seeding, when the locations that outlineDidChange looks up are in
        // place.
        m_outline->addObserver(this);
    }
    // The nodes touched by seeding are dropped, because the outline already shows them. Left in,
    // they would come back in the first call of applyTreeMoves as if a peer had moved them.
    rows->takeAffectedNodes();
    columns->takeAffectedNodes();
    // Later changes come after the outline's own.
    registry.counter().see(sequence);
    // The provider captures this map and looks a text up when the registry asks for it, so no cell
    // text is built in the constructor.
    registry.setInitialTextProvider([this](const EditPath& path) { return initialText(path); });
}

TLCollaborationItemMap::~TLCollaborationItemMap() {
    if (m_outline)
        m_outline->removeObserver(this);
}

// Afterwards m_outline is null, which makes the destructor skip removeObserver and the path
// lookups and apply methods return early.
void TLCollaborationItemMap::outlineWillGoAway() {
    // The rows held here go while their outline still stands.
    m_outline = nullptr;
    m_rankObservations.clear();
    m_initialValues.clear();
    m_items.clear();
    m_columns.clear();
}

// Four conditions must hold: an outline, no untracked step running, a session that has not ended,
// and tracking switched on in that session.
bool TLCollaborationItemMap::isEditTracking() const {
    const std::shared_ptr<Collaboration> session = collaboration();
    return m_outline && m_untracked == 0 && session && !session->isEnded() && session->isEditTracking();
}

// A counter rather than a flag, because steps nest: applyTreeMoves may make a row, which calls
// updateCell, which comes here again. The count then goes 1, 2, 1, 0, and tracking resumes only
// when the outer step is done. The guard lowers it even if the step throws.
void TLCollaborationItemMap::performUntracked(const std::function<void()>& step) {
    ++m_untracked;
    auto restore = qScopeGuard([this] { --m_untracked; });
    step();
}

// --- Paths ---

QString TLCollaborationItemMap::locationText(const CRDTLocation& location) {
    // Editor 2 with sequence 15 becomes "2.15", the form locationFromText reads back.
    return QString::number(location.editor) + QLatin1Char('.') + QString::number(location.sequence);
}

// Strict inverse of locationText, as paths may come from elsewhere. "2.15" gives editor 2 and
// sequence 15. Text with no dot, with nothing before or after it, with a second dot as in "1.2.3",
// or with a negative number gives none.
std::optional<CRDTLocation> TLCollaborationItemMap::locationFromText(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    bool editorOK = false;
    bool sequenceOK = false;
    const qint64 editor = text.left(dot).toLongLong(&editorOK);
    const qint64 sequence = text.mid(dot + 1).toLongLong(&sequenceOK);
    if (!editorOK || !sequenceOK || editor < 0 || sequence < 0)
        return std::nullopt;
    return CRDTLocation(editor, sequence);
}

// The row is checked first, then the column: with a null column the result names the row alone,
// and a column must belong to the base schema of the outline.
std::optional<EditPath> TLCollaborationItemMap::editPath(const TLItem* item, const TLColumn* column) const {
    const std::optional<CRDTLocation> row = m_items.location(item);
    if (!row)
        return std::nullopt;
    if (!column)
        return EditPath(QStringList{RowComponent, locationText(*row)});
    if (!m_outline || !m_outline->baseSchema()->containsColumn(column))
        return std::nullopt;
    return EditPath(QStringList{CellComponent, locationText(*row), column->identifier()});
}

// Inverse of editPath. A row path gives the item with a null column, so a null column alone does
// not mean failure; a null item does. A cell path whose column is unknown gives neither.
std::pair<TLItem*, TLColumn*> TLCollaborationItemMap::itemAndColumn(const std::optional<EditPath>& path) const {
    if (!path || !m_outline)
        return {nullptr, nullptr};
    const QStringList& components = path->components();
    const bool row = components.size() == 2 && components[0] == RowComponent;
    const bool cell = components.size() == 3 && components[0] == CellComponent;
    if (!row && !cell)
        return {nullptr, nullptr};
    const std::optional<CRDTLocation> location = locationFromText(components[1]);
    // Rows taken out stay in m_items, so being found there is not enough and the outline has to be
    // asked as well.
    TLItem* item = location ? m_items.object(*location) : nullptr;
    // A row another peer took out names nothing here.
    if (!item || !item->isInOutline())
        return {nullptr, nullptr};
    TLColumn* column = cell ? m_outline->baseSchema()->columnForIdentifier(components[2]) : nullptr;
    if (cell && !column)
        return {nullptr, nullptr};
    return {item, column};
}

// --- Cell texts ---

kit::AttributedString TLCollaborationItemMap::cellText(const TLItem* item, const TLColumn* column) const {
    // The stored type decides, not the column: a rich-text value keeps its formatting, any other
    // is shared as its display string. An empty storage pointer and an invalid value both give
    // empty text.
    const QVariant& value = item->valueRefForColumn(column);
    if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
        const TLTextStoragePtr& storage = *static_cast<const TLTextStoragePtr*>(value.constData());
        return storage ? storage->attributedString() : kit::AttributedString();
    }
    if (!value.isValid())
        return kit::AttributedString();
    return kit::AttributedString(column->displayStringForColumnValue(value));
}

// Gives the text a cell had when the session began, from the values saved by the constructor and
// not from the row as it is now. None means there is no such text, while a saved but null
// rich-text storage gives an empty string.
std::optional<kit::AttributedString> TLCollaborationItemMap::initialText(const EditPath& path) const {
    const QStringList& components = path.components();
    if (components.size() != 3 || components[0] != CellComponent || !m_outline)
        return std::nullopt;
    const std::optional<CRDTLocation> location = locationFromText(components[1]);
    // Only the rows the session began with have texts of their own; the others start empty.
    if (!location || location->editor != 0)
        return std::nullopt;
    // The lookup in m_initialValues uses the item only as a key, so it may run before the null
    // check; a null item is turned away on the next line.
    const TLItem* item = m_items.object(*location);
    const auto found = m_initialValues.constFind(item);
    if (!item || found == m_initialValues.constEnd())
        return std::nullopt;
    for (const auto& [column, value] : *found) {
        if (column->identifier() != components[2])
            continue;
        if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
            const TLTextStoragePtr& storage = *static_cast<const TLTextStoragePtr*>(value.constData());
            return storage ? storage->attributedString() : kit::AttributedString();
        }
        return kit::AttributedString(column->displayStringForColumnValue(value));
    }
    return std::nullopt;
}

// Builds the text one character at a time, since formatting is stored per character id. Neighbours
// with equal attributes are joined, so three characters formatted X, X, Y give the ranges (0, 1
// grown to 2) and (2, 1).
kit::AttributedString TLCollaborationItemMap::attributedString(const std::shared_ptr<VSStyle>& baseStyle,
                                                               const EditPath& path) {
    CRDTRegistry& registry = this->registry();
    // The temporary string takes precedence over the stored one, whatever the path.
    const CRDTAttributedString* shared = registry.temporaryString();
    if (!shared)
        shared = registry.attributedString(path);
    if (!shared)
        return kit::AttributedString();
    const kit::TextAttributes base =
        baseStyle ? VSStyledTextStorage::copyTextAttributesFromStyle(*baseStyle) : kit::TextAttributes();
    const QString string = shared->string();
    const QList<CRDTElementID> ids = shared->characters().ids();
    QList<kit::AttributeRun> runs;
    // Decoded attributes are kept by their encoded form, so a long text in one format is decoded
    // and merged with the base once instead of once per character.
    QHash<QByteArray, kit::TextAttributes> decoded;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto style = shared->styles().constFind(ids[i]);
        // A character without a style entry uses an empty form, so it goes through the same
        // decoding and base style as the rest.
        const QByteArray form = style == shared->styles().constEnd() ? QByteArray() : style->attributes;
        auto attributes = decoded.constFind(form);
        if (attributes == decoded.constEnd()) {
            kit::TextAttributes own;
            CRDTStyles::decode(form, &own);
            kit::TextAttributes merged = base;
            merged.insert(own);
            attributes = decoded.insert(form, merged);
        }
        if (!runs.isEmpty() && runs.last().attributes == *attributes)
            runs.last().range.length += 1;
        else
            runs.append({kit::TextRange(int(i), 1), *attributes});
    }
    return kit::AttributedString::fromRuns(string, runs);
}

// Writes only when the result differs from what the cell has, so an update that changes nothing
// leaves the value and its storage object alone.
void TLCollaborationItemMap::updateCell(const EditPath& path) {
    // Also a row out of the outline for now: a concurrent move may bring it back.
    const QStringList& components = path.components();
    if (components.size() != 3 || components[0] != CellComponent || !m_outline)
        return;
    const std::optional<CRDTLocation> location = locationFromText(components[1]);
    TLItem* item = location ? m_items.object(*location) : nullptr;
    TLColumn* column = m_outline->baseSchema()->columnForIdentifier(components[2]);
    if (!item || !column)
        return;
    performUntracked([&, item = item, column = column] {
        const QVariant& value = item->valueRefForColumn(column);
        // Either condition selects the rich-text way: a field-editor column may have no value yet,
        // and a rich-text value may sit in another column.
        if (column->usesFieldEditor() || value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
            TLTextStoragePtr current = value.value<TLTextStoragePtr>();
            std::shared_ptr<VSStyle> baseStyle = current ? current->baseStyle() : nullptr;
            const kit::AttributedString before = current ? current->attributedString() : kit::AttributedString();
            const kit::AttributedString shared = attributedString(baseStyle, path);
            // The shared text is merged with the current one before the comparison, so before and
            // after are judged in the form that would be stored.
            const kit::AttributedString after = CRDTStyles::mergedText(before, shared);
            if (current && after == before)
                return;
            if (!current && after.isEmpty())
                return;
            // A new storage replaces the old one through setValue instead of being edited in
            // place, and takes over the base style of the old one.
            item->setValue(QVariant::fromValue(std::make_shared<TLTextStorage>(after, baseStyle)), column);
            return;
        }
        const QString text = registry().valueString(path);
        // Compared as display text, because that is what peers exchange. A cell that already shows
        // the shared text keeps its value, and is not put through parsing, which could lose
        // precision hidden by the display.
        if (value.isValid() && text == column->displayStringForColumnValue(value))
            return;
        if (text.isEmpty()) {
            // Empty text clears the cell by setting an invalid value; a cell that is already clear
            // is left untouched.
            if (value.isValid())
                item->setValue(QVariant(), column);
            return;
        }
        // A text that is no value of the column leaves the cell as it is.
        const QVariant parsed = column->columnValueFromDisplayString(text, item);
        if (parsed.isValid())
            item->setValue(parsed, column);
    });
}

// --- Rows ---

void TLCollaborationItemMap::reconcileChildren(const CRDTLocation& parent, QSet<const TLItem*>& attached) {
    // Works through the wanted children by index, moving a row only where the outline differs.
    // With A, B, C in the outline and C, A, B in the shared tree, C is moved to index 0 and the
    // other two already match, so one move is enough. A parent that is not in the outline is
    // skipped.
    CRDTTree* tree = registry().tree(EditPath::root());
    TLItem* parentItem = parent == CRDTTree::root() ? m_outline->rootItem() : m_items.object(parent);
    if (!tree || !parentItem || (parentItem != m_outline->rootItem() && !parentItem->isInOutline()))
        return;
    // The full list is made before the outline is touched, including rows that have to be created
    // first.
    QList<TLItem*> desired;
    for (const CRDTLocation& child : tree->children(parent)) {
        desired.append(itemMadeIfNeeded(child));
    }
    for (int index = 0; index < desired.size(); ++index) {
        TLItem* item = desired[index];
        if (item->parent() == parentItem && parentItem->childAtIndex(index) == item)
            continue;
        // Keeps the row alive between leaving its old parent and entering the new one.
        TLItem::Ptr held = item->shared_from_this();
        // Must be read before the row is detached, since afterwards it would be out of the outline
        // in either case.
        const bool wasInOutline = item->isInOutline();
        if (item->parent())
            item->deleteFromParent();
        // The count is read after the removal above, which may have shortened this very list, and
        // the index is held within it.
        parentItem->insertChildItem(held, std::min(index, parentItem->countOfChildren()));
        if (!wasInOutline)
            attached.insert(item);
    }
    // Rows left over went elsewhere in the shared tree or out of it; rows the map never knew stay.
    for (int index = parentItem->countOfChildren() - 1; index >= desired.size(); --index) {
        TLItem* child = parentItem->childAtIndex(index);
        if (m_items.location(child))
            parentItem->removeChildAtIndex(index);
    }
}

// Returns the row for a location, creating it detached from any parent if the map has none.
// Placing it is left to reconcileChildren.
TLItem* TLCollaborationItemMap::itemMadeIfNeeded(const CRDTLocation& location) {
    if (TLItem* item = m_items.object(location))
        return item;
    // A row another peer made: its values follow as edits of its cells (any already taken are shown now).
    TLItem::Ptr made = m_outline->baseSchema()->newItem();
    // Entered before the cells are filled: editPath needs the location of the row, and updateCell
    // finds the row by it.
    m_items.insert(made, location);
    for (const TLColumn::Ptr& column : m_outline->baseSchema()->columns()) {
        if (const std::optional<EditPath> path = editPath(made.get(), column.get());
            path && isSharedColumn(column.get()) && !registry().string(*path).isEmpty())
            updateCell(*path);
    }
    return made.get();
}

// The moves must already be in the shared tree, as this reads the resulting parents and child
// lists from it. It gathers the parents concerned and then reconciles each one's children.
void TLCollaborationItemMap::applyTreeMoves(const std::vector<CRDTTree::Move>& moves) {
    CRDTTree* tree = registry().tree(EditPath::root());
    if (!tree || !m_outline)
        return;
    // Nodes the tree reports as affected are taken along with the moved ones, since taking a move
    // may change where other nodes end up.
    QList<CRDTLocation> affected = tree->takeAffectedNodes();
    for (const CRDTTree::Move& move : moves)
        affected.append(move.location);
    performUntracked([&] {
        // Groups the outline changes below into one batch.
        TLOutline::ChangeBatch batch(m_outline);
        QList<CRDTLocation> parents;
        auto addParent = [&parents](const CRDTLocation& parent) {
            if (!parents.contains(parent))
                parents.append(parent);
        };
        for (const CRDTLocation& node : affected) {
            // Made now, wherever it is: edits of its cells may come before its parent shows.
            if (TLItem* item = itemMadeIfNeeded(node); item->parent()) {
                // The parent in the outline is still the old one here. A row going from P to Q
                // needs both lists reconciled: P to let go of it and Q to receive it.
                if (const std::optional<CRDTLocation> old = parentLocation(item))
                    addParent(*old);
            }
            if (const std::optional<CRDTLocation> parent = tree->parentOf(node))
                addParent(*parent);
        }
        QSet<const TLItem*> attached;
        // Indexed on purpose: addParent may append to this list from inside the loop, which would
        // invalidate iterators.
        for (qsizetype i = 0; i < parents.size(); ++i) {
            reconcileChildren(parents[i], attached);
            // Rows that came back may have missed changes among their children, at any depth.
            for (const TLItem* item : std::exchange(attached, {})) {
                const_cast<TLItem*>(item)->apply([&](TLItem* each) {
                    if (const std::optional<CRDTLocation> location = m_items.location(each))
                        addParent(*location);
                    return true;
                });
            }
        }
    });
}

// None for a detached row and for a parent the map does not know. The root item is not in m_items,
// so it is translated to the root of the tree here.
std::optional<CRDTLocation> TLCollaborationItemMap::parentLocation(const TLItem* item) const {
    const TLItem* parent = item->parent();
    if (!parent)
        return std::nullopt;
    if (m_outline && parent == m_outline->rootItem())
        return CRDTTree::root();
    return m_items.location(parent);
}

// The shared tree places a node after a sibling, not at an index. Index 0 has no such sibling and
// gives none, which means first.
std::optional<CRDTLocation> TLCollaborationItemMap::previousSiblingLocation(const TLItem* parent, int index) const {
    if (index <= 0 || !parent)
        return std::nullopt;
    return m_items.location(parent->childAtIndex(index - 1));
}

// Turns one change of the outline into shared edits. Changes made by performUntracked are stopped
// at the first check, which keeps edits from peers from being sent back.
void TLCollaborationItemMap::outlineDidChange(const TLOutlineChange& change) {
    if (!isEditTracking())
        return;
    switch (change.kind) {
    case TLOutlineChange::Kind::ItemInserted:
        trackInsertion(change.item, change.parent, change.index);
        // Rows that followed the moved one are placed anew in the shared tree: keep them where the outline has them.
        if (change.parent)
            trackReorder(change.parent);
        break;
    case TLOutlineChange::Kind::ItemRemoved:
        // No parent means out of the tree. The entry in m_items is kept, so if the row is put
        // back, by undo for example, trackInsertion finds its old location and peers see the same
        // row return.
        if (const std::optional<CRDTLocation> location = m_items.location(change.item))
            registry().processMove(EditPath::root(), *location, std::nullopt, std::nullopt);
        if (change.parent)
            trackReorder(change.parent);
        break;
    case TLOutlineChange::Kind::ChildrenReordered:
        trackReorder(change.parent);
        break;
    case TLOutlineChange::Kind::ValueChanged:
        trackValue(change.item, change.column);
        break;
    default:
        break;
    }
    // The outline already shows what was just recorded, so the affected nodes are discarded and do
    // not reach the next applyTreeMoves.
    if (CRDTTree* tree = registry().tree(EditPath::root()))
        tree->takeAffectedNodes();
}

// A known row is moved under its existing location, and its cells keep their shared texts. An
// unknown one gets a location for itself and its descendants.
void TLCollaborationItemMap::trackInsertion(TLItem* item, TLItem* parent, int index) {
    if (!item || !parent)
        return;
    const std::optional<CRDTLocation> parentAt = parentLocation(item);
    if (!parentAt)
        return;
    if (const std::optional<CRDTLocation> location = m_items.location(item)) {
        // The sibling before the index is what fixes the position, so the index has to be the one
        // the row has now.
        registry().processMove(EditPath::root(), *location, parentAt, previousSiblingLocation(parent, index));
        return;
    }
    trackNewSubtree(item);
}

// Works from the top down. The location is stored before anything else because editPath reads it
// for the values and parentLocation reads it for the children.
void TLCollaborationItemMap::trackNewSubtree(TLItem* item) {
    CRDTRegistry& registry = this->registry();
    const CRDTLocation location = registry.newLocation();
    m_items.insert(item->shared_from_this(), location);
    registry.processMove(EditPath::root(), location, parentLocation(item),
                         previousSiblingLocation(item->parent(), item->indexInParent()));
    for (const TLColumn::Ptr& column : m_outline->baseSchema()->columns()) {
        if (isSharedColumn(column.get()) && item->valueRefForColumn(column.get()).isValid())
            trackValue(item, column.get());
    }
    for (const TLItem::Ptr& child : item->children())
        trackNewSubtree(child.get());
}

// Compares the children in the outline with those in the shared tree and records moves where they
// differ. With A, B, C shared and B, C, A in the outline, B is moved to the front, giving B, A, C,
// then C is moved after B, and A needs no move.
void TLCollaborationItemMap::trackReorder(TLItem* parent) {
    CRDTTree* tree = registry().tree(EditPath::root());
    const std::optional<CRDTLocation> parentAt =
        parent == m_outline->rootItem() ? std::optional<CRDTLocation>(CRDTTree::root()) : m_items.location(parent);
    if (!tree || !parentAt)
        return;
    // A working copy, updated next to each recorded move so that later comparisons see the order
    // already reached.
    QList<CRDTLocation> shared = tree->children(*parentAt);
    std::optional<CRDTLocation> previous;
    for (int index = 0; index < parent->countOfChildren(); ++index) {
        const std::optional<CRDTLocation> child = m_items.location(parent->childAtIndex(index));
        if (!child)
            continue;
        if (index >= shared.size() || shared[index] != *child) {
            registry().processMove(EditPath::root(), *child, parentAt, previous);
            // The moved row now follows its predecessor, as in the outline.
            shared.removeAll(*child);
            shared.insert(std::min<qsizetype>(index, shared.size()), *child);
        }
        previous = child;
    }
}

// Called after the value has changed, so the item gives the new text and the registry still has
// the old one.
void TLCollaborationItemMap::trackValue(TLItem* item, const TLColumn* column) {
    if (!item || !isSharedColumn(column))
        return;
    const std::optional<EditPath> path = editPath(item, column);
    if (!path)
        return;
    const kit::AttributedString text = cellText(item, column);
    CRDTRegistry& registry = this->registry();
    if (!column->usesFieldEditor()) {
        // A plain value is replaced as a whole; merging two edits of a number by character could
        // give a number nobody typed.
        registry.processValue(text.string(), *path);
        return;
    }
    const QString before = registry.string(*path);
    // The range is given in the new text, with the change in length beside it. Replacing "milk" by
    // "oatmeal" passes the range 0 to 7 and a change of 3, which covers the 4 old characters.
    registry.processCharacters(text.string(), 0, text.length(), text.length() - before.size(), *path);
    // After the characters, because styles are stored by character id and the new characters need
    // their ids first.
    registry.processStyles(text, 0, text.length(), *path);
}

// --- Columns ---

QList<TLColumn*> TLCollaborationItemMap::shownColumns() const {
    QList<std::pair<int, TLColumn*>> ranked;
    if (!m_outline || !m_columnEditorState)
        return {};
    for (const TLColumn::Ptr& column : m_outline->baseSchema()->columns()) {
        // Looks up an existing state without making one. A column without a state or with a
        // negative rank counts as hidden.
        const TLColumnEditorState* state =
            m_columnEditorState->existingEditorStateForColumnIdentifier(column->identifier());
        if (state && state->rank() >= 0)
            ranked.append({state->rank(), column.get()});
    }
    // Stable, so columns with equal ranks stay in schema order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TLColumn*> columns;
    for (const auto& entry : ranked)
        columns.append(entry.second);
    return columns;
}

// Replaces any editor state followed before; null stops the sharing of column order.
void TLCollaborationItemMap::trackColumnOrder(TLEditorState* editorState) {
    m_rankObservations.clear();
    m_columnEditorState = editorState;
    if (!editorState)
        return;
    // The state is not owned here, so its pointer is cleared when it is destroyed, and
    // shownColumns then returns an empty list.
    m_rankObservations.push_back(editorState->observeDestruction([this] { m_columnEditorState = nullptr; }));
    for (TLColumnEditorState* state : editorState->columnEditorStates()) {
        m_rankObservations.push_back(kit::observe(state, QStringLiteral("rank"), {}, [this](const kit::KeyValueChange&) {
            // Ranks change one column at a time: the order is read once they all have.
            if (!isEditTracking() || m_columnOrderCheckQueued)
                return;
            // Set until the queued step has run, so a reorder that changes five ranks queues one
            // check instead of five.
            m_columnOrderCheckQueued = true;
            std::weak_ptr<TLCollaborationItemMap*> self = m_self;
            kit::runOnMainAsync([self] {
                if (const auto map = self.lock()) {
                    (*map)->m_columnOrderCheckQueued = false;
                    (*map)->shareColumnOrder();
                }
            });
        }));
    }
}

void TLCollaborationItemMap::shareColumnOrder() {
    CRDTTree* tree = registry().tree(columnsLocation());
    // Tracking is asked about again because this runs later than the rank change, and the session
    // may have ended since.
    if (!tree || !isEditTracking())
        return;
    const QList<TLColumn*> shown = shownColumns();
    // The shared order of the same columns; the others (hidden here) keep their places.
    QList<CRDTLocation> shared;
    for (const CRDTLocation& location : tree->children(CRDTTree::root())) {
        if (shown.contains(m_columns.object(location)))
            shared.append(location);
    }
    std::optional<CRDTLocation> previous;
    for (qsizetype index = 0; index < shown.size(); ++index) {
        const std::optional<CRDTLocation> column = m_columns.location(shown[index]);
        if (!column)
            continue;
        // Same comparison as for rows, limited to shown columns. With A, H, B shared, H hidden and
        // B, A shown, A and B are compared; B goes to the front and the list becomes B, A, H.
        if (index >= shared.size() || shared[index] != *column) {
            registry().processMove(columnsLocation(), *column, CRDTTree::root(), previous);
            shared.removeAll(*column);
            shared.insert(std::min<qsizetype>(index, shared.size()), *column);
        }
        previous = column;
    }
    tree->takeAffectedNodes();
}

// The moves themselves are not needed, since the whole order is read from the tree that has
// already taken them.
void TLCollaborationItemMap::applyColumnMoves(const std::vector<CRDTTree::Move>&, TLEditorState* editorState) {
    CRDTTree* tree = registry().tree(columnsLocation());
    if (!tree || !editorState || !m_outline)
        return;
    tree->takeAffectedNodes();
    // The shown columns keep their ranks as a set, taken in the shared order.
    QList<TLColumnEditorState*> shown;
    QList<int> ranks;
    for (const CRDTLocation& location : tree->children(CRDTTree::root())) {
        TLColumn* column = m_columns.object(location);
        if (!column || !m_outline->baseSchema()->containsColumn(column))
            continue;
        TLColumnEditorState* state = editorState->editorStateForColumn(column);
        if (state && state->rank() >= 0) {
            shown.append(state);
            ranks.append(state->rank());
        }
    }
    // Sorting pairs the smallest rank with the first column in shared order. If C, A, B have ranks
    // 3, 0, 1, the sorted ranks 0, 1, 3 give C 0, A 1 and B 3, so the set of ranks stays the same.
    std::sort(ranks.begin(), ranks.end());
    // Untracked, so the rank observers see isEditTracking as false and queue no check that would
    // share this order again.
    performUntracked([&] {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i]->rank() != ranks[i])
                shown[i]->setRank(ranks[i]);
        }
    });
}

/*
 * Holds one row of the outline tree: its children, its values by column slot and its style. A row
 * owns its children and points back at its parent. Structure edits end in attach, detach or
 * reorderChildren and value edits in setValue; these register their inverse for undo and notify
 * the outline, which the importer methods and copy do not. Undo steps call the same editing
 * methods, so undoing registers an inverse in turn. outline() comes from the schema, so a row
 * outside the tree can have one too; m_inOutline marks the rows that are in it.
 */
#include "Frameworks/TLModel/TLItem.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSStyle.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Row identifiers: 11 letters and digits, random; uniqueness within an outline is checked when a row joins it.
QString makeIdentifier() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QChar chars[11];
    // One 64-bit number supplies all eleven characters as base-62 digits, lowest first. After ten
    // divisions at most 21 is left, so the last character lies between a and v.
    quint64 bits = QRandomGenerator::global()->generate64();
    for (QChar& c : chars) {
        c = QLatin1Char(alphabet[bits % 62]);
        bits /= 62;
    }
    return QString(chars, 11);
}

} // namespace

TLItem::TLItem(TLSchema* schema, QString identifier)
    : m_identifier(std::move(identifier))
    , m_schema(schema) {}

TLItem::Ptr TLItem::create(TLSchema* schema, const QString& identifier) {
    // One allocation for the row and its control block.
    struct Made : TLItem {
        Made(TLSchema* s, QString id)
            : TLItem(s, std::move(id)) {}
    };
    return std::make_shared<Made>(schema, identifier.isEmpty() ? makeIdentifier() : identifier);
}

TLItem::~TLItem() {
    // Rows only this one holds are taken apart here, level by level: one destructor per level on the stack would
    // overflow it on a deep tree (a damaged or hostile file read part-way). Rows held elsewhere (an undo step) keep
    // their children.
    std::vector<Ptr> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        Ptr row = std::move(pending.back());
        pending.pop_back();
        // The row that held this one is going away, so a survivor must not keep pointing at it.
        row->m_parent = nullptr;
        // A count of 1 means this local pointer is the last holder. Its children move to the
        // pending list first, so its own destructor finds nothing to descend into.
        if (row.use_count() == 1) {
            for (Ptr& child : row->m_children)
                pending.push_back(std::move(child));
            row->m_children.clear();
        }
    }
    // The style may be held elsewhere and outlive the row, so its pointer back is cleared, unless
    // the style has another owner by now.
    if (m_style && m_style->owner() == this)
        m_style->setOwner(nullptr);
}

// A row's style cascades to the level style of its depth: a row that changes depth follows the new level.
void TLItem::updateStyleCascades() {
    TLOutline* o = outline();
    if (!o)
        return;
    // Rows without a style are passed over: style() works out the cascade from the depth at the
    // time it creates one.
    auto update = [o](TLItem* row) {
        if (row->m_style)
            row->m_style->setCascadeStyles(o->cascadeStylesForItemAtDepth(row->level()));
        return true;
    };
    if (hasChildren())
        apply(update);
    else
        update(this);
}

TLOutline* TLItem::outline() const {
    return m_schema ? m_schema->outline() : nullptr;
}

kit::UndoManager* TLItem::undoManager() const {
    TLOutline* o = outline();
    return o ? o->undoManager() : nullptr;
}

// --- Tree

TLItem* TLItem::childAtIndex(int index) const {
    return index >= 0 && index < countOfChildren() ? m_children[size_t(index)].get() : nullptr;
}

int TLItem::indexOfChild(const TLItem* child) const {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

int TLItem::indexOfChildWithIdentifier(const QString& identifier) const {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->m_identifier == identifier)
            return int(i);
    return -1;
}

// The root is level 0 and its children level 1. The parents are walked on every call, so the
// result is right after any move.
int TLItem::level() const {
    int level = 0;
    for (const TLItem* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

bool TLItem::isDescendantOfItem(const TLItem* item) const {
    for (const TLItem* p = m_parent; p; p = p->m_parent)
        if (p == item)
            return true;
    return false;
}

// Runs from the top row down to this one and leaves out the root, so the root's own path is empty.
QList<TLItem*> TLItem::pathFromRoot() const {
    QList<TLItem*> path;
    for (const TLItem* p = this; p && p->m_parent; p = p->m_parent)
        path.prepend(const_cast<TLItem*>(p));
    return path;
}

bool TLItem::childrenAreSections() const {
    if (!m_parent)
        return true;
    for (const auto& child : children())
        if (child->hasChildren())
            return true;
    return false;
}

// Positions here are 0-based: the second child of the first top row gives 0, 1, and the root gives
// an empty path.
QList<int> TLItem::rankPath() const {
    QList<int> path;
    for (const TLItem* p = this; p->m_parent; p = p->m_parent)
        path.prepend(p->m_parent->indexOfChild(p));
    return path;
}

// Visits this row first, then its descendants from top to bottom. A visitor that returns false
// ends the whole walk, not just the branch. The stack holds plain pointers, so a visitor must not
// destroy rows still waiting on it.
bool TLItem::apply(const std::function<bool(TLItem*)>& visitor) {
    // Iterative, so that deep outlines cannot overflow the stack.
    std::vector<TLItem*> stack{this};
    while (!stack.empty()) {
        TLItem* item = stack.back();
        stack.pop_back();
        if (!visitor(item))
            return false;
        // Pushed last to first, so that the first child is popped next.
        for (auto it = item->m_children.rbegin(); it != item->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return true;
}

QList<TLItem*> TLItem::descendents() const {
    QList<TLItem*> result;
    const_cast<TLItem*>(this)->apply([&](TLItem* item) {
        if (item != this)
            result << item;
        return true;
    });
    return result;
}

QList<TLItem*> TLItem::sections() const {
    QList<TLItem*> result;
    if (childrenAreSections())
        for (const Ptr& child : m_children)
            result.append(child.get());
    return result;
}

QList<TLItem*> TLItem::leaves() const {
    QList<TLItem*> result;
    const_cast<TLItem*>(this)->apply([&](TLItem* item) {
        if (item != this && !item->hasChildren())
            result << item;
        return true;
    });
    return result;
}

// Drops rows that have an ancestor in the list, and repeats, keeping the given order: A, its child
// A1, and B give A and B. Entries must not be null.
QList<TLItem*> TLItem::topItemsFromArray(const QList<TLItem*>& items) {
    QSet<const TLItem*> set(items.begin(), items.end());
    QList<TLItem*> result;
    for (TLItem* item : items) {
        bool covered = false;
        for (const TLItem* p = item->m_parent; p && !covered; p = p->m_parent)
            covered = set.contains(p);
        if (!covered && !result.contains(item))
            result << item;
    }
    return result;
}

// The reverse choice: a row is dropped when the list holds one of its descendants, so A, its child
// A1, and B give A1 and B.
QList<TLItem*> TLItem::bottomItemsFromArray(const QList<TLItem*>& items) {
    QSet<const TLItem*> ancestors;
    for (TLItem* item : items)
        for (const TLItem* p = item->m_parent; p; p = p->m_parent)
            ancestors.insert(p);
    QList<TLItem*> result;
    for (TLItem* item : items)
        if (!ancestors.contains(item) && !result.contains(item))
            result << item;
    return result;
}

// --- Structure edits

void TLItem::attach(const Ptr& child, int index, bool notify) {
    index = qBound(0, index, countOfChildren());
    TLOutline* o = outline();
    TLOutline::ChangeBatch batch(notify ? o : nullptr);
    m_children.insert(m_children.begin() + index, child);
    child->m_parent = this;
    if (m_inOutline && o)
        o->registerSubtree(child.get(), true);
    // Runs after m_parent is set, because the cascade depends on the new depth.
    if (notify && (child->m_style || child->hasChildren()))
        child->updateStyleCascades();
    if (notify && o) {
        auto self = shared_from_this();
        // The step holds both rows, so they outlive their removal from the tree. It looks the
        // child up again rather than trusting the index, which other edits may have shifted.
        o->registerUndo(this, [self, child] {
            int at = self->indexOfChild(child.get());
            if (at >= 0)
                self->removeChildAtIndex(at);
        });
        TLOutlineChange change;
        change.kind = TLOutlineChange::Kind::ItemInserted;
        change.parent = this;
        change.item = child.get();
        change.index = index;
        o->notifyChange(change);
    }
}

// The index must be valid; removeChildAtIndex checks it for outside callers.
TLItem::Ptr TLItem::detach(int index, bool notify) {
    // Taken before the erase, which could otherwise destroy the row.
    Ptr child = m_children[size_t(index)];
    TLOutline* o = outline();
    TLOutline::ChangeBatch batch(notify ? o : nullptr);
    m_children.erase(m_children.begin() + index);
    child->m_parent = nullptr;
    if (child->m_inOutline && o)
        o->registerSubtree(child.get(), false);
    if (notify && o) {
        auto self = shared_from_this();
        o->registerUndo(this, [self, child, index] { self->insertChildItem(child, index); });
        TLOutlineChange change;
        change.kind = TLOutlineChange::Kind::ItemRemoved;
        change.parent = this;
        change.item = child.get();
        change.index = index;
        o->notifyChange(change);
    }
    return child;
}

void TLItem::insertChildItem(const Ptr& child, int index) {
    // Refuses null, the row itself and its ancestors; the last two would close a loop in the tree.
    if (!child || child.get() == this || isDescendantOfItem(child.get()))
        return;
    if (child->m_parent) {
        // A row has one parent: inserting a row that has one moves it.
        moveExistingItems({child.get()}, index);
        return;
    }
    attach(child, index, true);
}

void TLItem::insertChildItems(const QList<Ptr>& children, int index) {
    TLOutline::ChangeBatch batch(outline());
    int at = qBound(0, index, countOfChildren());
    for (const Ptr& child : children) {
        insertChildItem(child, at);
        // The position is looked up again because moving an earlier sibling shifts it. With A B C,
        // inserting A and a new X at 2 first gives B A C, then X goes in at 2: B A X C.
        int now = indexOfChild(child.get());
        if (now >= 0)
            at = now + 1;
    }
}

std::shared_ptr<VFPreference> TLItem::shouldPropagateStylesOnItemCreation() {
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(QStringLiteral("TLPropagateStylesOnItemCreation"), false);
    return preference;
}

TLItem* TLItem::makeChildAtIndex(int index, const QVariant& outlineValue) {
    Ptr child = create(m_schema);
    // Stored before the row joins the tree, so the insertion is the one change that gets an undo
    // step and a notice.
    if (outlineValue.isValid() && m_schema)
        child->storeValue(m_schema->outlineColumn(), outlineValue);
    insertChildItem(child, index);
    return child.get();
}

void TLItem::removeChildAtIndex(int index) {
    if (index < 0 || index >= countOfChildren())
        return;
    detach(index, true);
}

void TLItem::deleteFromParent() {
    // Nothing may use this row after the call, since the removal can drop its last holder.
    if (m_parent)
        m_parent->removeChildAtIndex(m_parent->indexOfChild(this));
}

// Moves the rows so that they stand together in the given order. A negative index means the end.
// If the list names both a row and its descendant, the two become siblings here.
void TLItem::moveExistingItems(const QList<TLItem*>& items, int childIndex) {
    TLOutline::ChangeBatch batch(outline());
    int at = childIndex < 0 ? countOfChildren() : qBound(0, childIndex, countOfChildren());
    for (TLItem* item : items) {
        if (!item || item == this || isDescendantOfItem(item))
            continue;
        // Keeps the row alive between leaving the old parent and joining this one.
        Ptr held = item->shared_from_this();
        if (TLItem* from = item->m_parent) {
            int index = from->indexOfChild(item);
            // Taking the row out closes a gap before the target. With A B C D, moving A to 3
            // lowers the target to 2 and gives B C A D.
            if (from == this && index < at)
                --at;
            if (from == this && index == at) {
                ++at; // already in place
                continue;
            }
            from->detach(index, true);
        }
        attach(held, at, true);
        ++at;
    }
}

void TLItem::importerInsertChildItem(const Ptr& child, int index) {
    // Unlike insertChildItem, a child that already has a parent is refused, not moved.
    if (!child || child->m_parent || child.get() == this || isDescendantOfItem(child.get()))
        return;
    attach(child, index, false);
}

void TLItem::importerLoadValue(const QVariant& value, const TLColumn* column) {
    if (column)
        storeValue(column, value);
}

void TLItem::setInOutline(bool inOutline) {
    m_inOutline = inOutline;
}

// The new order must hold exactly the present children, as nothing here checks it. Parents and
// registration stay untouched for that reason.
void TLItem::reorderChildren(std::vector<Ptr> order) {
    TLOutline* o = outline();
    TLOutline::ChangeBatch batch(o);
    std::vector<Ptr> old = std::move(m_children);
    m_children = std::move(order);
    if (o) {
        auto self = shared_from_this();
        o->registerUndo(this, [self, old] { self->reorderChildren(old); });
        TLOutlineChange change;
        change.kind = TLOutlineChange::Kind::ChildrenReordered;
        change.parent = this;
        o->notifyChange(change);
    }
}

// --- Values

void TLItem::storeValue(const TLColumn* column, const QVariant& value) {
    const int slot = column->slot();
    if (slot < 0)
        return;
    if (size_t(slot) >= m_values.size()) {
        // An absent slot already reads as no value, so the array need not grow to store one. With
        // five columns, a first value in slot 2 reserves five places and fills three.
        if (!value.isValid())
            return;
        // Room for every column at once: rows usually get a value in most columns.
        if (m_values.capacity() <= size_t(slot) && m_schema)
            m_values.reserve(size_t(std::max(slot + 1, m_schema->columnCount())));
        m_values.resize(size_t(slot) + 1);
    }
    m_values[size_t(slot)] = value;
}

QVariant TLItem::valueForColumn(const TLColumn* column) const {
    return valueRefForColumn(column);
}

// Missing values share one static empty QVariant. The reference is good only until the row's
// values next change, as storing can move the array.
const QVariant& TLItem::valueRefForColumn(const TLColumn* column) const {
    static const QVariant none;
    const int slot = column ? column->slot() : -1;
    return slot >= 0 && size_t(slot) < m_values.size() ? m_values[size_t(slot)] : none;
}

QVariant TLItem::valueForColumn(const TLColumn* column, bool createIfMissing) {
    QVariant value = valueForColumn(column);
    if (value.isValid() || !createIfMissing || !column)
        return value;
    switch (column->valueClass()) {
    case TLValueClass::TextStorage:
        value = column->type()->valueFromDisplayString(QString(), column);
        break;
    case TLValueClass::Population:
        value = TLColumnType::checkboxValue(TLCheckboxStateUnchecked);
        break;
    default:
        return value; // numbers, dates and members have no empty value but none
    }
    // Filling in an empty value is no user edit, so it bypasses undo and notices. Storing it also
    // lets the caller and the row share the same text storage.
    storeValue(column, value);
    return value;
}

QVariant TLItem::realizeMutableValueForKey(const QString& valueKey) {
    return valueForColumn(m_schema ? m_schema->columnForIdentifier(valueKey) : nullptr, true);
}

// The storage names the note shown; the pane writes a new one on every edit, so a stop may name a later value
// than its start did.
void TLItem::willStartDisplayingNonInlineNoteWithNoteTextStorage(const std::shared_ptr<TLTextStorage>&) {
    ++m_nonInlineNoteDisplays;
}

void TLItem::willStopDisplayingNonInlineNoteWithNoteTextStorage(const std::shared_ptr<TLTextStorage>&) {
    // A stop without a start is recorded and ignored, which keeps the count from dropping below
    // zero.
    if (m_nonInlineNoteDisplays == 0) {
        VBRecordBacktrace(VBNotReachedMessage);
        return;
    }
    --m_nonInlineNoteDisplays;
}

void TLItem::setValue(const QVariant& value, const TLColumn* column) {
    if (!column)
        return;
    TLOutline* o = outline();
    TLOutline::ChangeBatch batch(o);
    // Read before the store, as the undo step needs the value being replaced.
    QVariant old = valueForColumn(column);
    storeValue(column, value);
    if (o) {
        auto self = shared_from_this();
        // The undo step may run after the column has left the outline, so it holds the column as
        // well as the row.
        auto heldColumn = const_cast<TLColumn*>(column)->shared_from_this();
        o->registerUndo(this, [self, heldColumn, old] { self->setValue(old, heldColumn.get()); });
        TLOutlineChange change;
        change.kind = TLOutlineChange::Kind::ValueChanged;
        change.item = this;
        change.column = column;
        o->notifyChange(change);
    }
}

QVariant TLItem::valueForNoteColumn() const {
    return m_schema ? valueForColumn(m_schema->noteColumn()) : QVariant();
}

bool TLItem::hasNonEmptyNote() const {
    return m_schema && !m_schema->noteColumn()->type()->isEmptyValue(valueForNoteColumn());
}

QString TLItem::displayStringForColumn(const TLColumn* column) const {
    if (!column)
        return {};
    // Check boxes show the computed state, which for a parent can differ from the value stored in
    // it.
    if (column->valueClass() == TLValueClass::Population)
        return column->displayStringForColumnValue(TLColumnType::checkboxValue(stateInColumn(column)));
    return column->displayStringForColumnValue(valueForColumn(column));
}

QString TLItem::displayStringForOutlineColumn() const {
    return m_schema ? displayStringForColumn(m_schema->outlineColumn()) : QString();
}

void TLItem::setValueFromDisplayString(const QString& text, const TLColumn* column) {
    if (column)
        setValue(column->columnValueFromDisplayString(text, this), column);
}

void TLItem::setAttributedStringValue(const kit::AttributedString& text, const TLColumn* column) {
    if (column)
        setValue(column->columnValueFromAttributedString(text, this), column);
}

bool TLItem::isEmptyEnoughToDeleteInColumn(const TLColumn* column) const {
    if (!column)
        return true;
    // The comparison leans on the order of the state constants: those after unchecked count as
    // content.
    if (column->valueClass() == TLValueClass::Population)
        return stateInColumn(column) <= TLCheckboxStateUnchecked;
    if (!column->type()->isEmptyValue(valueForColumn(column)))
        return false;
    // A row that still holds children or a note is not empty, whatever its topic says.
    if (column->isOutlineColumn())
        return !hasChildren() && !hasNonEmptyNote();
    return true;
}

// Checks this row and all its descendants and stops at the first one with content. It reads stored
// states, since the walk reaches the children anyway.
bool TLItem::recursiveIsEmptyEnoughToDeleteInColumn(const TLColumn* column) const {
    bool empty = true;
    const_cast<TLItem*>(this)->apply([&](TLItem* item) {
        if (!column || column->valueClass() == TLValueClass::Population)
            empty = item->storedState(column) <= TLCheckboxStateUnchecked;
        else
            empty = column->type()->isEmptyValue(item->valueForColumn(column));
        return empty;
    });
    return empty;
}

TLCheckboxState TLItem::storedState(const TLColumn* column) const {
    return TLColumnType::checkboxState(valueForColumn(column));
}

TLCheckboxState TLItem::stateInColumn(const TLColumn* column) const {
    if (!column)
        return TLCheckboxStateNone;
    if (!column->computesStateFromChildren() || !hasChildren()) {
        TLCheckboxState state = storedState(column);
        // A status column shows a box in every row, so a state never set reads as unchecked.
        return state == TLCheckboxStateNone && column->isStatusColumn() ? TLCheckboxStateUnchecked : state;
    }
    bool anyChecked = false, anyUnchecked = false;
    for (const Ptr& child : m_children) {
        switch (child->stateInColumn(column)) {
        case TLCheckboxStateChecked:
            anyChecked = true;
            break;
        // One mixed child settles the answer, so the remaining children are not asked.
        case TLCheckboxStateIndeterminate:
            return TLCheckboxStateIndeterminate;
        // A child with no state counts as unchecked. One checked and one such child therefore make
        // the parent indeterminate.
        default:
            anyUnchecked = true;
            break;
        }
        if (anyChecked && anyUnchecked)
            return TLCheckboxStateIndeterminate;
    }
    return anyChecked ? TLCheckboxStateChecked : TLCheckboxStateUnchecked;
}

void TLItem::setStateInColumn(TLCheckboxState state, const TLColumn* column) {
    if (!column)
        return;
    TLOutline::ChangeBatch batch(outline());
    if (column->computesStateFromChildren() && hasChildren()) {
        // A parent's state is its children's: pass it down, leaving the parent's own value alone.
        for (const Ptr& child : m_children)
            child->setStateInColumn(state, column);
        return;
    }
    // setValue registers an undo step even for an equal value, so an unchanged state is filtered
    // out here.
    if (storedState(column) != state)
        setValue(TLColumnType::checkboxValue(state), column);
}

// --- Sorting

void TLItem::sortItems(const QList<TLItem*>& items, const TLColumn* column, int ordering) {
    if (!column || items.isEmpty())
        return;
    // Kept as a list beside the hash, whose order is not fixed, so that parents are handled in the
    // order of the given rows.
    QList<TLItem*> parents;
    QHash<TLItem*, QSet<TLItem*>> chosen;
    for (TLItem* item : items) {
        TLItem* parent = item ? item->m_parent : nullptr;
        if (!parent)
            continue;
        if (!chosen.contains(parent))
            parents << parent;
        chosen[parent].insert(item);
    }
    TLOutline* o = parents.isEmpty() ? nullptr : parents.first()->outline();
    TLOutline::ChangeBatch batch(o);
    const bool computed = column->valueClass() == TLValueClass::Population;
    for (TLItem* parent : parents) {
        const QSet<TLItem*>& set = chosen[parent];
        std::vector<size_t> positions;
        std::vector<std::pair<TLSortKey, Ptr>> keyed;
        for (size_t i = 0; i < parent->m_children.size(); ++i) {
            const Ptr& child = parent->m_children[i];
            if (!set.contains(child.get()))
                continue;
            positions.push_back(i);
            QVariant value = computed ? QVariant(int(child->stateInColumn(column))) : child->valueForColumn(column);
            // Each key is made once here, not again in every comparison.
            keyed.emplace_back(column->type()->sortKey(value), child);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [ordering](const auto& a, const auto& b) {
            // The direction is ignored when a key is empty, so empty cells gather at the same end
            // in both orders.
            if (a.first.empty || b.first.empty)
                return a.first.compare(b.first) < 0;
            int result = a.first.compare(b.first);
            // Testing for greater, instead of reversing the sorted list, lets equal rows keep
            // their order when descending too.
            return ordering > 0 ? result > 0 : result < 0;
        });
        std::vector<Ptr> order = parent->m_children;
        bool changed = false;
        for (size_t k = 0; k < positions.size(); ++k) {
            changed = changed || order[positions[k]] != keyed[k].second;
            order[positions[k]] = keyed[k].second;
        }
        // A group already in order leaves no undo step.
        if (changed)
            parent->reorderChildren(std::move(order));
    }
}

void TLItem::sortChildren(const TLColumn* column, int ordering, bool recursively) {
    QList<TLItem*> items;
    if (recursively) {
        // All descendants can go in one list because sortItems splits them by parent, so each
        // level is sorted within itself.
        items = descendents();
    } else {
        for (const Ptr& child : m_children)
            items << child.get();
    }
    sortItems(items, column, ordering);
}

// --- Style

std::shared_ptr<VSStyle> TLItem::style() const {
    if (m_style)
        return m_style;
    TLOutline* o = outline();
    if (!o)
        return nullptr;
    // Created on first request, even from a const method, and kept. Without an outline there is no
    // style context, so the caller gets null.
    m_style = VSStyle::create(o->styleContext(), const_cast<TLItem*>(this), o->cascadeStylesForItemAtDepth(level()));
    return m_style;
}

namespace {

std::shared_ptr<VSStyle> makeCellStyle(const std::shared_ptr<VSStyleContext>& context,
                                       const std::shared_ptr<VSStyle>& itemStyle,
                                       const std::shared_ptr<VSStyle>& columnStyle, VSStyleOwner* owner) {
    return VSStyle::create(context, owner, {itemStyle, columnStyle});
}

} // namespace

TLItem::CellStyleClass TLItem::cellStyleClass() const {
    return makeCellStyle;
}

// Makes a new style on every call and does not keep it. The row is its owner, and the row's style
// stands before the column's in the cascade.
std::shared_ptr<VSStyle> TLItem::newStyleForValueInColumn(const TLColumn* column) const {
    TLOutline* o = outline();
    if (!o)
        return nullptr;
    return cellStyleClass()(o->styleContext(), style(), column ? column->style() : nullptr, const_cast<TLItem*>(this));
}

QString TLItem::heading() const {
    return TLHeading::headingForItem(this);
}

// --- Copies

TLItem::Ptr TLItem::copy() const {
    // The copied rows get new identifiers and the same schema. The top copy has no parent and is
    // not yet in the tree.
    Ptr top = create(m_schema);
    std::vector<std::pair<const TLItem*, TLItem*>> stack{{this, top.get()}};
    while (!stack.empty()) {
        auto [from, to] = stack.back();
        stack.pop_back();
        // Copies the values first; the rich text among them is still shared until the loop below
        // replaces it.
        to->m_values = from->m_values;
        // Rich text is shared by pointer: a copy gets its own, so editing one cell leaves the other alone.
        for (QVariant& value : to->m_values)
            if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>())
                if (auto storage = value.value<TLTextStoragePtr>())
                    value = QVariant::fromValue(storage->copy());
        // Rows that never had a style get none here and create it when asked.
        if (from->m_style)
            to->m_style = VSStyle::createWithStyle(*from->m_style);
        // The copied style must name the copied row as its owner, not the source.
        if (to->m_style)
            to->m_style->setOwner(to);
        for (const Ptr& child : from->m_children) {
            Ptr made = create(m_schema);
            // Attached before its own contents are filled in, so the parent holds it while the
            // stack keeps a plain pointer. Children are attached in source order, whatever order
            // the stack is worked off.
            to->attach(made, to->countOfChildren(), false);
            stack.emplace_back(child.get(), made.get());
        }
    }
    return top;
}

// --- VSStyleOwner

kit::UndoManager* TLItem::undoManagerForStyle(const VSStyle*) const {
    return undoManager();
}

bool TLItem::isStyleEditable(const VSStyle*) const {
    TLOutline* o = outline();
    // A row without an outline has nothing to forbid the edit, so its style counts as editable.
    return !o || o->isEditable();
}

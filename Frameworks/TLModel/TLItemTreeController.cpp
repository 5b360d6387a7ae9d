/*
 * Turns an outline's rows into a tree of nodes for views, applying focus, filters and sort order,
 * and keeps that tree in step with the model. Outline changes arrive in applyChange, which patches
 * the affected nodes or asks for a rebuild; rebuildTree reuses the nodes of rows that stay. The
 * selection is stored as rows, and the selected nodes and the visible order are caches refreshed
 * on demand behind dirty flags. Column state changes reach the hooks, which refresh the sort
 * descriptors. Between startQueuingChanges and the matching flushQueuedChanges, arrangeTree just
 * notes that a rebuild is due.
 */
#include "Frameworks/TLModel/TLItemTreeController.h"

#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemPasteboardExporter.h"
#include "Frameworks/TLModel/TLItemPasteboardImporter.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"

#include <QUrlQuery>

#include <algorithm>

// --- TLOutlineFilterSet and TLItemTreeColumn

bool TLOutlineFilterSet::matches(const TLItem* item) const {
    // An absent filter lets everything pass, so with both set a row must match both, and with
    // neither every row matches.
    return (!outlineFilter || outlineFilter->matches(item)) && (!searchFilter || searchFilter->matches(item));
}

// One flat filter is enough to flatten the result, even when the other asks for a tree.
bool TLOutlineFilterSet::isFlat() const {
    return (outlineFilter && outlineFilter->displayStyle() == FilterDisplayStyle::FlatList) ||
           (searchFilter && searchFilter->displayStyle() == FilterDisplayStyle::FlatList);
}

bool TLOutlineFilterSet::summariesIncludeVisibleNodesOnly() const {
    return (outlineFilter && outlineFilter->summariesIncludeVisibleNodesOnly()) ||
           (searchFilter && searchFilter->summariesIncludeVisibleNodesOnly());
}

TLColumnEditorState* TLItemTreeColumn::columnEditorState() const {
    return m_editorState && m_column ? m_editorState->editorStateForColumn(m_column) : nullptr;
}

// --- Set-up

TLItemTreeController::TLItemTreeController()
    : m_focus([this] { rebuildTree(); }) {}

TLItemTreeController::TLItemTreeController(TLOutline* outline, TLEditorState* editorState)
    : TLItemTreeController() {
    // Stored before setOutline runs, because setOutline observes the columns, reads the sort order
    // and builds the tree from this editor state.
    m_editorState = editorState;
    setOutline(outline);
    updateSortDescriptors();
    observeColumns();
}

TLItemTreeController::~TLItemTreeController() {
    // The tokens go first, since their callbacks capture this controller.
    m_columnTokens.clear();
    m_expansionToken.reset();
    m_focusToken.reset();
    if (m_outline) {
        m_outline->removeObserver(this);
        m_outline->removeBatchObserver(m_batchToken);
    }
    clearNodes();
}

// Moves the controller to another outline. The old outline is left before the pointer changes, the
// per-row state is emptied, and the observers are in place before the tree is built. It also
// clears the invalidated flag, so an invalidated controller can be used again by giving it an
// outline.
void TLItemTreeController::setOutline(TLOutline* outline) {
    if (outline == m_outline)
        return;
    if (m_outline) {
        m_outline->removeObserver(this);
        m_outline->removeBatchObserver(m_batchToken);
        m_batchToken = 0;
    }
    m_outline = outline;
    m_content = outline ? outline->rootItem() : nullptr;
    // These hold pointers to rows of the old outline; kept, they would name rows that the new tree
    // does not contain.
    m_textCounts.clear();
    m_selectedItems.clear();
    m_delayedParents.clear();
    m_insertionParent = nullptr;
    // Replaced rather than unfocused: unfocus would run the callback and rebuild the tree before
    // the new outline is observed.
    m_focus = TLItemSet([this] { rebuildTree(); });
    if (m_outline) {
        m_outline->addObserver(this);
        m_batchToken = m_outline->addBatchObserver([this](const QList<TLOutlineChange>&) {
            if (m_counterObserver)
                m_counterObserver();
        });
    }
    m_invalidated = false;
    observeColumns();
    updateSortDescriptors();
    // Called outright, because updateSortDescriptors arranges nothing when the descriptors come
    // out the same as before.
    rebuildTree();
    selectionChanged();
}

void TLItemTreeController::setEditorState(TLEditorState* editorState) {
    if (editorState == m_editorState)
        return;
    m_editorState = editorState;
    // Tree columns carry their own pointer to the editor state. Without this step
    // columnEditorState would go on answering from the old one.
    for (auto& column : m_treeColumns)
        column->m_editorState = editorState;
    m_expansionToken.reset();
    observeColumns();
    updateSortDescriptors();
    rebuildTree();
}

void TLItemTreeController::setContent(TLItem* content) {
    if (content == m_content)
        return;
    m_content = content;
    // Selected rows may lie outside the new content, so the selection starts empty.
    m_selectedItems.clear();
    rebuildTree();
    selectionChanged();
}

// Cuts the controller off from its outline and editor state and deletes its nodes. Once the flag
// is set, applyChange and adoptEditorStateFocus return at once and rebuildTree builds nothing.
// Tree columns are destroyed here too, so pointers from itemTreeColumnForColumn end with this
// call; the column tokens, whose callbacks hold such pointers, are dropped first.
void TLItemTreeController::invalidate() {
    m_textCounts.clear();
    m_columnTokens.clear();
    m_expansionToken.reset();
    m_focusToken.reset();
    if (m_outline) {
        m_outline->removeObserver(this);
        m_outline->removeBatchObserver(m_batchToken);
    }
    m_batchToken = 0;
    m_outline = nullptr;
    m_editorState = nullptr;
    m_content = nullptr;
    m_selectedItems.clear();
    m_delayedParents.clear();
    m_insertionParent = nullptr;
    m_focus = TLItemSet([this] { rebuildTree(); }); // its rows may be gone
    m_treeColumns.clear();
    clearNodes();
    m_invalidated = true;
}

// Drops all column, expansion and focus observations and makes them anew, so it can be called
// whenever the outline, the editor state or the columns change. Without an outline or an editor
// state it stops after dropping them.
void TLItemTreeController::observeColumns() {
    m_columnTokens.clear();
    m_expansionToken.reset();
    m_focusToken.reset();
    if (!m_outline || !m_editorState)
        return;
    // Expansion is kept in the editor state, so a change made there by someone else also has to
    // mark the visible order as stale.
    m_expansionToken = kit::observe(m_editorState, QStringLiteral("expandedItemIDs"), {},
                                    [this](const kit::KeyValueChange&) { invalidateVisibleOrder(); });
    m_focusToken = m_editorState->notificationCenter().addObserver(
        TLEditorStateFocusedItemIDsDidChangeNotification, m_editorState, [this](const kit::Notification&) {
            if (!followsEditorStateFocus())
                return;
            adoptEditorStateFocus();
            editorStateFocusItemIDsChanged();
        });
    // Taken over at once, since the notification above tells of later changes and not of the focus
    // already stored.
    adoptEditorStateFocus();
    using Hook = void (TLItemTreeController::*)(TLItemTreeColumn*, bool);
    // Pairs a key of the column's editor state with the hook that answers its changes. Adding a
    // key here is enough to have it observed for all base schema columns.
    static const std::pair<const char*, Hook> hooks[] = {
        {"hidden", &TLItemTreeController::itemTreeColumnChangingHidden},
        {"rank", &TLItemTreeController::itemTreeColumnChangingRank},
        {"width", &TLItemTreeController::itemTreeColumnChangingWidth},
        {"summary", &TLItemTreeController::itemTreeColumnChangingSummary},
        {"sortOrder", &TLItemTreeController::itemTreeColumnChangingSortOrder},
    };
    for (const auto& column : m_outline->baseSchema()->columns()) {
        // Makes the tree column when it is missing. The callbacks keep this raw pointer: it
        // survives growth of m_treeColumns because the vector holds unique pointers, but the
        // tokens must be cleared before a tree column is destroyed.
        TLItemTreeColumn* treeColumn = itemTreeColumnForColumn(column.get());
        TLColumnEditorState* state = m_editorState->editorStateForColumn(column.get());
        for (const auto& entry : hooks) {
            const Hook hook = entry.second; // a named copy: clang cannot capture structured bindings
            // The Prior option reports a change twice: the hook is called with true before the
            // value changes and with false after it.
            m_columnTokens.push_back(kit::observe(state, QLatin1String(entry.first),
                                                  kit::KeyValueObservingOption::Prior,
                                                  [this, treeColumn, hook](const kit::KeyValueChange& change) {
                                                      (this->*hook)(treeColumn, change.isPrior);
                                                  }));
        }
    }
}

// --- Nodes

TLItemTreeNode* TLItemTreeController::nodeForObject(const TLItem* item) const {
    // The root node is held by m_root and is not in m_nodes, so it is compared separately. The
    // answer is null for a row without a node, for example one that a filter hides.
    if (m_root && item == m_root->m_item)
        return m_root.get();
    return m_nodes.value(item);
}

QList<TLItemTreeNode*> TLItemTreeController::nodesForObjects(const QList<TLItem*>& items) const {
    QList<TLItemTreeNode*> nodes;
    for (TLItem* item : items)
        if (TLItemTreeNode* node = nodeForObject(item))
            nodes << node;
    return nodes;
}

void TLItemTreeController::clearNodes() {
    // Deletes the nodes themselves. The visible list holds the same pointers and must be emptied
    // with them, and the dirty flag makes selectedNodes replace its cached pointers before they
    // are handed out again.
    qDeleteAll(m_nodes);
    m_nodes.clear();
    m_root.reset();
    m_visible.clear();
    m_visibleDirty = true;
    m_selectionDirty = true;
}

// Lists the rows to show directly below a node. The root lists the focused rows, or the content's
// children when there is no focus; in a flat list the root takes all matches and other nodes get
// none. While filtering it reads m_filterVisibility, so computeFilterVisibility must have run for
// the current filters.
QList<TLItem*> TLItemTreeController::childItemsForNode(const TLItemTreeNode* node) const {
    QList<TLItem*> items;
    const bool flat = isFiltering() && m_filters.isFlat();
    if (node == m_root.get()) {
        const QList<TLItem*> tops = m_focus.isFocused() ? m_focus.rankPathSortedTopItems() : QList<TLItem*>{m_content};
        if (flat) {
            // A flat list: every matching row under the tops, in outline order, without children.
            for (TLItem* top : tops)
                top->apply([&](TLItem* item) {
                    // A value of 1 marks a row that matches itself. A value of 2 marks one kept
                    // for a matching descendant, which a flat list leaves out.
                    if ((item != m_content) && m_filterVisibility.value(item) == 1 && visibilityForItem(item) != 0)
                        items << item;
                    return true;
                });
            return items;
        }
        if (m_focus.isFocused()) {
            items = tops;
        } else {
            for (const auto& child : m_content->children())
                items << child.get();
        }
    } else if (!flat) {
        for (const auto& child : node->m_item->children())
            items << child.get();
    }
    // Without a filter visibilityForItem answers 1 for any row, so nothing is removed here.
    if (!flat)
        items.removeIf([this](TLItem* item) { return visibilityForItem(item) == 0; });
    return items;
}

TLItemTreeNode* TLItemTreeController::makeNode(TLItem* item, TLItemTreeNode* parent) {
    // Nodes wait in m_reusableNodes during rebuildTree alone; at other times the map is empty and
    // a new node is made. A reused node keeps its address but loses its children, which
    // buildSubtree lists again.
    TLItemTreeNode* node = m_reusableNodes.take(item);
    if (node) {
        node->m_parent = parent;
        node->m_children.clear();
        node->m_inTree = true;
    } else {
        node = new TLItemTreeNode(this, item, parent);
    }
    // False for a row that is shown just because something below it matches.
    node->m_matches = !isFiltering() || m_filterVisibility.value(item) == 1;
    m_nodes.insert(item, node);
    return node;
}

// Builds the whole subtree under node, iteratively (outlines can be deep).
void TLItemTreeController::buildSubtree(TLItemTreeNode* node) {
    std::vector<TLItemTreeNode*> stack{node};
    while (!stack.empty()) {
        TLItemTreeNode* current = stack.back();
        stack.pop_back();
        for (TLItem* item : childItemsForNode(current)) {
            // When building from the root, the root's children get their nodes before any deeper
            // level is listed. A focused row that also lies below another one therefore stays at
            // the top and is left out further down.
            if (m_nodes.contains(item))
                continue; // a focused row inside another focused row's subtree is shown once
            TLItemTreeNode* child = makeNode(item, current);
            current->m_children.push_back(child);
            stack.push_back(child);
        }
        sortNodes(current->m_children);
    }
}

// Deletes a node and all nodes below it, but does not touch the parent's list. The caller has to
// unlink the node: detachNode erases it from its siblings, and arrangeChildren puts a new list in
// place.
void TLItemTreeController::destroySubtree(TLItemTreeNode* node) {
    std::vector<TLItemTreeNode*> stack{node};
    while (!stack.empty()) {
        TLItemTreeNode* current = stack.back();
        stack.pop_back();
        // The children are pushed before their parent is deleted, as their list dies with it.
        stack.insert(stack.end(), current->m_children.begin(), current->m_children.end());
        m_nodes.remove(current->m_item);
        current->m_inTree = false;
        // The root belongs to m_root, which would otherwise delete it a second time.
        if (current != m_root.get())
            delete current;
    }
}

// The visible list may still hold the deleted nodes afterwards, so the caller must invalidate the
// visible order, as the ItemRemoved case does.
void TLItemTreeController::detachNode(TLItemTreeNode* node) {
    if (TLItemTreeNode* parent = node->m_parent) {
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    }
    destroySubtree(node);
}

// Re-lists a node's children from the model (keeping the nodes of rows still there) and sorts them.
void TLItemTreeController::arrangeChildren(TLItemTreeNode* node) {
    const QList<TLItem*> items = childItemsForNode(node);
    // A set keeps the test below linear in the number of siblings.
    QSet<const TLItem*> wanted(items.begin(), items.end());
    std::vector<TLItemTreeNode*> kept;
    for (TLItemTreeNode* child : node->m_children) {
        if (wanted.contains(child->m_item))
            kept.push_back(child);
        else
            destroySubtree(child);
    }
    std::vector<TLItemTreeNode*> children;
    children.reserve(size_t(items.size()));
    for (TLItem* item : items) {
        // Nodes that stayed are found again through the map and keep their subtrees as they are;
        // just the new ones need buildSubtree. The list follows the model's order until sortNodes
        // runs.
        TLItemTreeNode* child = m_nodes.value(item);
        if (child && child->m_parent != node)
            continue; // already shown elsewhere
        if (!child) {
            child = makeNode(item, node);
            buildSubtree(child);
        }
        children.push_back(child);
    }
    sortNodes(children);
    node->m_children = std::move(children);
    invalidateVisibleOrder();
    m_selectionDirty = true;
}

// Gives shown rows an entry in m_filterVisibility: 1 when the row itself matches, 2 when only
// something below it does. A row without an entry is hidden. If A holds B, B holds C and C alone
// matches, C gets 1 and sets anyChild on B; B then gets 2 and sets it on A, which gets 2 as well.
void TLItemTreeController::computeFilterVisibility() {
    m_filterVisibility.clear();
    if (!isFiltering() || !m_content)
        return;
    // Post-order over the content subtree: a row is shown when it matches or a descendant does.
    struct Frame {
        TLItem* item;
        size_t next;
        bool anyChild;
    };
    std::vector<Frame> stack{{m_content, 0, false}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.item->children().size()) {
            // The frame's counter is advanced before the push, because push_back may move the
            // stack's storage and leave the frame reference dangling.
            TLItem* child = frame.item->children()[frame.next++].get();
            stack.push_back({child, 0, false});
            continue;
        }
        // Copied out, together with the results below, before pop_back ends the frame.
        TLItem* item = frame.item;
        // The content row is not tested itself, so it can get 2 through its descendants but not 1.
        const bool matches = item != m_content && m_filters.matches(item);
        const bool shown = matches || frame.anyChild;
        stack.pop_back();
        if (shown) {
            m_filterVisibility.insert(item, matches ? 1 : 2);
            if (!stack.empty())
                stack.back().anyChild = true;
        }
    }
}

void TLItemTreeController::rebuildTree() {
    // The rows that stay keep their nodes: views and callers hold node pointers across a rearrangement (a
    // selection change can rearrange while a row is being edited or was just made).
    m_reusableNodes = std::move(m_nodes);
    m_nodes.clear();
    if (m_outline)
        m_nodes.reserve(m_outline->itemCount()); // every row gets a node: the table is made at its size once
    // Taken out before clearNodes. With the other nodes already in m_reusableNodes, clearNodes
    // then just resets the caches and deletes no node that may be reused.
    std::unique_ptr<TLItemTreeNode> oldRoot = std::move(m_root);
    clearNodes();
    // A rebuild sorts all child lists, so no parent is left waiting for its sort.
    m_delayedParents.clear();
    m_insertionParent = nullptr;
    if (m_content && !m_invalidated) {
        m_focus.removeItemsNotInOutline();
        // Has to come before buildSubtree, which asks for the visibility of the rows it lists.
        computeFilterVisibility();
        // The root node is kept too while the content is the same row, so pointers to it also
        // survive a rebuild.
        if (oldRoot && oldRoot->m_item == m_content) {
            m_root = std::move(oldRoot);
            m_root->m_children.clear();
        } else {
            m_root = std::make_unique<TLItemTreeNode>(this, m_content, nullptr);
        }
        buildSubtree(m_root.get());
    }
    // What makeNode did not take belongs to rows that are no longer shown. Pointers to these nodes
    // end here.
    for (TLItemTreeNode* unused : std::as_const(m_reusableNodes)) {
        unused->m_inTree = false;
        delete unused;
    }
    m_reusableNodes.clear();
    m_needsArrangement = false;
    // Records a filter by address and revision, so that isArrangementCurrent notices both a
    // different filter and one edited in place.
    const auto arrangedBy = [](const TLOutlineFilter::Ptr& filter) {
        return std::pair<const TLOutlineFilter*, quint64>(filter.get(), filter ? filter->revision() : 0);
    };
    m_arrangedOutlineFilter = arrangedBy(m_filters.outlineFilter);
    m_arrangedSearchFilter = arrangedBy(m_filters.searchFilter);
    if (!m_root)
        return;
    m_selectionDirty = true;
    treeDidRearrange();
}

bool TLItemTreeController::isArrangementCurrent() const {
    // Comparing the address alone would miss a filter that was changed in place: the pointer is
    // equal but its revision has moved on.
    const auto same = [](const TLOutlineFilter::Ptr& filter, const std::pair<const TLOutlineFilter*, quint64>& by) {
        return filter.get() == by.first && (!filter || filter->revision() == by.second);
    };
    // A parent still waiting for its sort counts as out of date, so arrangeTree then rebuilds even
    // if filters and descriptors are unchanged.
    return !m_needsArrangement && m_delayedParents.isEmpty() && !m_invalidated &&
           (m_root != nullptr) == (m_content != nullptr) && same(m_filters.outlineFilter, m_arrangedOutlineFilter) &&
           same(m_filters.searchFilter, m_arrangedSearchFilter);
}

// Rebuilds when something the arrangement depends on has changed, and puts the work off while
// changes are queued. Setting the same filter again, with the same revision, therefore costs no
// rebuild.
void TLItemTreeController::arrangeTree() {
    if (m_queueDepth > 0) {
        m_queuedRebuild = true;
        return;
    }
    if (isArrangementCurrent())
        return;
    rebuildTree();
}

void TLItemTreeController::startQueuingChanges() {
    // Calls nest. After two starts the depth is 2; the first flush lowers it to 1 and does nothing
    // more, and the second reaches 0 and rebuilds if that was asked for.
    ++m_queueDepth;
}

void TLItemTreeController::flushQueuedChanges() {
    // A flush without a start leaves the depth at 0 instead of making it negative, which would
    // keep later starts from queuing.
    if (m_queueDepth > 0)
        --m_queueDepth;
    if (m_queueDepth == 0 && m_queuedRebuild) {
        m_queuedRebuild = false;
        // Calls rebuildTree and not arrangeTree: a queued value change in a sort column sets
        // m_queuedRebuild alone, and isArrangementCurrent would take the tree for up to date.
        rebuildTree();
        selectionChanged();
    }
}

// --- Visible order and expansion

const QList<TLItemTreeNode*>& TLItemTreeController::visibleNodes() const {
    if (!m_visibleDirty)
        return m_visible;
    m_visible = QList<TLItemTreeNode*>(); // a new buffer: views tell a changed order by it
    m_visibleDirty = false;
    // Raising the generation makes all earlier indexes stale at once, so nodes that are no longer
    // shown need no visit to reset them.
    if (++m_visibleGeneration == 0)
        ++m_visibleGeneration; // 0 is no node's generation
    if (!m_root)
        return m_visible;
    m_visible.reserve(qsizetype(m_nodes.size()));
    // Children are pushed last to first, so the first one is popped next. With A holding an open
    // A1, then B, the stack starts as B, A; A gets index 0, A1 gets 1 and B gets 2.
    std::vector<TLItemTreeNode*> stack(m_root->m_children.rbegin(), m_root->m_children.rend());
    while (!stack.empty()) {
        TLItemTreeNode* node = stack.back();
        stack.pop_back();
        node->m_visibleIndex = int(m_visible.size());
        node->m_visibleGeneration = m_visibleGeneration;
        m_visible << node;
        if (!node->m_children.empty() && isNodeExpanded(node))
            stack.insert(stack.end(), node->m_children.rbegin(), node->m_children.rend());
    }
    return m_visible;
}

// The visible rows from node down, in order, appended to out (node itself included).
void TLItemTreeController::appendVisibleSubtree(TLItemTreeNode* node, QList<TLItemTreeNode*>& out) const {
    // Uses the same reversed push as visibleNodes, so its rows can be spliced into that list as
    // they are. It sets no indexes; insertIntoVisibleOrder numbers the rows after the splice.
    std::vector<TLItemTreeNode*> stack{node};
    while (!stack.empty()) {
        TLItemTreeNode* current = stack.back();
        stack.pop_back();
        out << current;
        if (!current->m_children.empty() && isNodeExpanded(current))
            stack.insert(stack.end(), current->m_children.rbegin(), current->m_children.rend());
    }
}

// A new node (at childIndex among its parent's children) goes into the visible order in place: typing Return in a
// long outline must not walk every shown row. Where its place cannot be told, the order is made again when asked.
void TLItemTreeController::insertIntoVisibleOrder(TLItemTreeNode* child, size_t childIndex) {
    // If the order is already stale, the next visibleNodes call finds the child by itself.
    // Otherwise the child must already stand at childIndex in its parent's list with its subtree
    // built, because the search below reads that list.
    if (m_visibleDirty || !m_root)
        return;
    // The root has no index of its own but counts as shown, since its children are in the order.
    const auto shown = [this](const TLItemTreeNode* node) {
        return node == m_root.get() || node->m_visibleGeneration == m_visibleGeneration;
    };
    TLItemTreeNode* parent = child->m_parent;
    if (!parent || !shown(parent)) {
        invalidateVisibleOrder();
        return;
    }
    if (!isNodeExpanded(parent))
        return; // a closed row's new child is not shown: the order stays
    // The new rows stand before the first shown row after the parent's earlier children: the next sibling, else the
    // next sibling of the nearest ancestor that has one, else the end.
    qsizetype position = m_visible.size();
    // Suppose the root holds A and B, A is open with A1, and A2 was put at index 1. The order is A
    // 0, A1 1, B 2. The next index, 2, is past A's children, so the walk climbs: A stands at 0 in
    // the root, which makes the next index 1, and B answers with position 2. A2 then takes 2 and B
    // moves to 3.
    const TLItemTreeNode* level = parent;
    size_t next = childIndex + 1;
    for (;;) {
        if (next < level->m_children.size()) {
            const TLItemTreeNode* following = level->m_children[next];
            if (!shown(following)) {
                invalidateVisibleOrder();
                return;
            }
            position = following->m_visibleIndex;
            break;
        }
        const TLItemTreeNode* up = level->m_parent;
        // Nothing follows on any level up to the root, so position stays at the size and the new
        // rows go to the end.
        if (!up || level == m_root.get())
            break;
        const auto& siblings = up->m_children;
        next = size_t(std::find(siblings.begin(), siblings.end(), level) - siblings.begin()) + 1;
        level = up;
    }
    QList<TLItemTreeNode*> inserted;
    appendVisibleSubtree(child, inserted);
    // A new buffer: views tell a changed order by it.
    QList<TLItemTreeNode*> visible;
    visible.reserve(m_visible.size() + inserted.size());
    visible.append(m_visible.sliced(0, position));
    visible.append(inserted);
    visible.append(m_visible.sliced(position));
    m_visible = std::move(visible);
    // The rows before keep their index; the new ones join the current order, and those after move down.
    for (qsizetype i = position; i < m_visible.size(); ++i) {
        TLItemTreeNode* node = m_visible.at(i);
        node->m_visibleGeneration = m_visibleGeneration;
        node->m_visibleIndex = int(i);
    }
}

int TLItemTreeController::visibleIndexOfNode(const TLItemTreeNode* node) const {
    // Brings the order up to date first; otherwise a node numbered in the last generation could
    // answer with an outdated index.
    visibleNodes();
    // Asked of live nodes only: a node of another controller, or one not shown now, has no index here.
    if (!node || node->m_controller != this || node->m_visibleGeneration != m_visibleGeneration)
        return -1;
    return node->m_visibleIndex;
}

TLItemTreeNode* TLItemTreeController::firstSelectableNode() const {
    const auto& visible = visibleNodes();
    return visible.isEmpty() ? nullptr : visible.first();
}

bool TLItemTreeController::isNodeExpanded(const TLItemTreeNode* node) const {
    if (!node)
        return false;
    // The root itself is not displayed, so it has no state to ask for and its children are
    // reachable at all times.
    if (node == m_root.get())
        return true;
    // A flat list or a filtered tree shows what matches: groups are open.
    if (isFiltering())
        return true;
    return isItemExpanded(node->m_item);
}

bool TLItemTreeController::isItemExpanded(const TLItem* item) const {
    return m_editorState && item && m_editorState->itemWithIDExpanded(item->identifier());
}

void TLItemTreeController::setItemExpanded(const TLItem* item, bool expanded) {
    if (m_editorState && item)
        m_editorState->setItemWithIDExpanded(item->identifier(), expanded);
}

void TLItemTreeController::setItemsExpanded(const QList<const TLItem*>& items, bool expanded) {
    // Collects the identifiers and hands them over in one call, so a large subtree changes the
    // editor state once and not row by row. Null rows are skipped.
    if (!m_editorState)
        return;
    QStringList identifiers;
    identifiers.reserve(items.size());
    for (const TLItem* item : items)
        if (item)
            identifiers << item->identifier();
    m_editorState->setItemsWithIDsExpanded(identifiers, expanded);
}

void TLItemTreeController::setNodeExpanded(TLItemTreeNode* node, bool expanded, bool recursively) {
    if (!node)
        return;
    // A single row can be opened even when it has no children yet. The root is left out because
    // isNodeExpanded takes it as open whatever is stored.
    if (!recursively) {
        if (node != m_root.get())
            setItemExpanded(node->m_item, expanded);
        invalidateVisibleOrder();
        return;
    }
    setNodesExpanded({node}, expanded, recursively);
}

// Recursive expansion of P with a leaf L and a group G stores P and G. Recursive collapse takes L
// as well, so a state stored for a row that has since lost its children is also cleared. The
// identifiers of all given nodes go to the editor state together.
void TLItemTreeController::setNodesExpanded(const QList<TLItemTreeNode*>& nodes, bool expanded, bool recursively) {
    QList<const TLItem*> items;
    for (TLItemTreeNode* node : nodes) {
        if (!node)
            continue;
        // Expanding a whole subtree skips the rows without children: they have nothing to show, and would only
        // fill the saved state.
        const auto wanted = [&](const TLItemTreeNode* n) {
            return !recursively || !expanded || (n->m_item && n->m_item->hasChildren());
        };
        if (node != m_root.get() && wanted(node))
            items << node->m_item;
        if (recursively)
            for (const TLItemTreeNode* descendant : node->descendants())
                if (wanted(descendant))
                    items << descendant->m_item;
    }
    setItemsExpanded(items, expanded);
    invalidateVisibleOrder();
}

void TLItemTreeController::revealNode(TLItemTreeNode* node) {
    // Opens the closed ancestors but leaves the node's own state alone. With a filter on, all
    // nodes count as expanded, so nothing is written.
    for (TLItemTreeNode* p = node ? node->m_parent : nullptr; p && p != m_root.get(); p = p->m_parent)
        if (!isNodeExpanded(p))
            setNodeExpanded(p, true);
}

// --- Selection

void TLItemTreeController::selectionChanged() {
    // The cache is marked stale before anything is announced, so an observer that asks for
    // selectedNodes gets nodes for the new rows.
    m_selectionDirty = true;
    willChange(TLTreeControllerSelectedNodesBinding);
    didChange(TLTreeControllerSelectedNodesBinding);
    selectedNodesDidChange();
}

const QList<TLItemTreeNode*>& TLItemTreeController::selectedNodes() const {
    if (m_selectionDirty) {
        // A selected row without a node is missing from this list but stays in m_selectedItems, so
        // a row hidden by a filter is selected again once it is shown.
        m_selectedNodesCache = nodesForObjects(m_selectedItems);
        m_selectionDirty = false;
    }
    return m_selectedNodesCache;
}

// Takes the nodes in the given order, skipping null, the root, nodes of other controllers and
// repeats. The selection is announced even when the rows are the same as before.
void TLItemTreeController::setSelectedNodes(const QList<TLItemTreeNode*>& nodes) {
    QList<TLItem*> items;
    QSet<const TLItem*> seen; // selecting every row of a large outline must stay linear
    seen.reserve(nodes.size());
    for (TLItemTreeNode* node : nodes)
        if (node && node->m_controller == this && node != m_root.get() && !seen.contains(node->m_item)) {
            seen.insert(node->m_item);
            items << node->m_item;
        }
    m_selectedItems = items;
    selectionChanged();
}

QList<TLItemTreeNode*> TLItemTreeController::sortedSelectedNodes() const {
    QList<TLItemTreeNode*> nodes = selectedNodes();
    if (nodes.size() < 2 || !m_root)
        return nodes;
    // A few rows (every key press asks): their index paths, without walking the whole tree.
    constexpr qsizetype pathSortLimit = 32;
    if (nodes.size() <= pathSortLimit) {
        // Index paths compare element by element, which gives tree order: [0] comes before [0, 2],
        // and that before [1]. They are worked out once per node, ahead of the sort.
        std::vector<std::pair<QList<int>, TLItemTreeNode*>> keyed;
        keyed.reserve(size_t(nodes.size()));
        for (TLItemTreeNode* node : nodes)
            keyed.emplace_back(node->indexPath(), node);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            nodes[qsizetype(i)] = keyed[i].second;
        return nodes;
    }
    // Many: one pre-order walk, taking the selected nodes as it meets them.
    QSet<const TLItemTreeNode*> wanted(nodes.cbegin(), nodes.cend());
    QList<TLItemTreeNode*> sorted;
    sorted.reserve(nodes.size());
    std::vector<TLItemTreeNode*> stack(m_root->m_children.rbegin(), m_root->m_children.rend());
    // Stops as soon as all wanted nodes have been met, without walking the rest of the tree.
    while (!stack.empty() && sorted.size() < wanted.size()) {
        TLItemTreeNode* node = stack.back();
        stack.pop_back();
        if (wanted.contains(node))
            sorted << node;
        stack.insert(stack.end(), node->m_children.rbegin(), node->m_children.rend());
    }
    if (sorted.size() < nodes.size()) { // a node outside the arranged tree goes last, as it came
        const QSet<const TLItemTreeNode*> found(sorted.cbegin(), sorted.cend());
        for (TLItemTreeNode* node : nodes)
            if (!found.contains(node))
                sorted << node;
    }
    return sorted;
}

// Keeps the selected nodes that have no selected ancestor, in tree order. With A, its child A1 and
// B selected, the answer is A and B, so an action on A does not handle A1 twice.
QList<TLItemTreeNode*> TLItemTreeController::topSelectedNodes() const {
    const QList<TLItemTreeNode*> sorted = sortedSelectedNodes();
    QSet<const TLItemTreeNode*> set(sorted.begin(), sorted.end());
    QList<TLItemTreeNode*> tops;
    for (TLItemTreeNode* node : sorted) {
        bool covered = false;
        for (const TLItemTreeNode* p = node->m_parent; p && !covered; p = p->m_parent)
            covered = set.contains(p);
        if (!covered)
            tops << node;
    }
    return tops;
}

bool TLItemTreeController::isNodeSelected(const TLItemTreeNode* node) const {
    // Compares rows and not nodes, so the answer does not depend on the node cache.
    return node && m_selectedItems.contains(node->m_item);
}

void TLItemTreeController::selectAndRevealItems(const QList<TLItem*>& items) {
    // Rows without a node are dropped here. The ancestors are opened before the selection is
    // announced, so listeners can find the rows in the visible order.
    QList<TLItemTreeNode*> nodes = nodesForObjects(items);
    for (TLItemTreeNode* node : nodes)
        revealNode(node);
    setSelectedNodes(nodes);
}

// --- Focus

void TLItemTreeController::focusOnItems(const QList<TLItem*>& items) {
    // When the rows change, the set's callback rebuilds the tree before this returns, so the node
    // lookups further down already see the new focus.
    m_focus.focusOnItems(items);
    if (m_editorState && writesFocusToEditorState()) {
        QStringList identifiers;
        for (TLItem* item : m_focus.focusedItems())
            identifiers << item->identifier();
        // If the change comes back as a notification, adoptEditorStateFocus compares the rows and
        // leaves an equal focus alone, so the two do not chase each other.
        m_editorState->setFocusedItemIDs(identifiers);
    }
    // Rows outside the new tree lose their selection here, unlike setting a filter, which leaves
    // m_selectedItems as it is.
    m_selectedItems.removeIf([this](TLItem* item) { return !nodeForObject(item); });
    selectionChanged();
}

bool TLItemTreeController::adoptEditorStateFocus() {
    // Answers true only when the focus was actually changed. An invalidated controller, or one
    // that keeps a focus of its own, leaves the editor state's list alone.
    if (!m_outline || !m_editorState || m_invalidated || !followsEditorStateFocus())
        return false;
    const QList<TLItem*> items = m_outline->itemsForIdentifiers(m_editorState->focusedItemIDs());
    // Compared as sets, so the same rows in another order do not cause a rebuild.
    const QSet<TLItem*> wanted(items.cbegin(), items.cend());
    const QSet<TLItem*> current(m_focus.focusedItems().cbegin(), m_focus.focusedItems().cend());
    if (wanted == current)
        return false;
    if (items.isEmpty())
        m_focus.unfocus();
    else
        m_focus.focusOnItems(items);
    m_selectedItems.removeIf([this](TLItem* item) { return !nodeForObject(item); });
    selectionChanged();
    return true;
}

void TLItemTreeController::unfocus() {
    // Runs the rebuild callback only if something was focused; the stored identifiers are emptied
    // in either case.
    m_focus.unfocus();
    if (m_editorState && writesFocusToEditorState())
        m_editorState->setFocusedItemIDs({});
}

// --- Filtering

void TLItemTreeController::setOutlineFilter(const TLOutlineFilter::Ptr& filter) {
    m_filters.outlineFilter = filter;
    arrangeTree();
}

void TLItemTreeController::setSearchFilter(const TLOutlineFilter::Ptr& filter) {
    m_filters.searchFilter = filter;
    arrangeTree();
}

int TLItemTreeController::visibilityForNode(const TLItemTreeNode* node) const {
    return node ? visibilityForItem(node->m_item) : 0;
}

// Answers 1 for any row while there is no filter. With one, 1 is a match, 2 a row kept for a match
// below it and 0 a hidden row.
int TLItemTreeController::visibilityForItem(const TLItem* item) const {
    if (!isFiltering())
        return 1;
    return m_filterVisibility.value(item, 0);
}

// --- Sorting

bool TLItemTreeController::updateSortDescriptors() {
    // Collects the shown columns that have a sort order, by column rank: the first decides and
    // later ones break its ties. A column with no stored state does not sort. The answer is true
    // when the descriptors changed.
    QList<TLSortDescriptor> descriptors;
    if (m_outline && m_editorState) {
        for (TLColumn* column : m_outline->baseSchema()->columnsSortedByRankInEditorState(m_editorState, true)) {
            const TLColumnEditorState* state =
                m_editorState->existingEditorStateForColumnIdentifier(column->identifier());
            if (state && state->sortOrder() != 0 && !state->hidden())
                descriptors << TLSortDescriptor{column, state->sortOrder()};
        }
    }
    if (descriptors == m_sortDescriptors)
        return false;
    m_sortDescriptors = descriptors;
    // isArrangementCurrent does not compare descriptors, so without this flag arrangeTree would
    // return early and leave the old order on screen.
    m_needsArrangement = true;
    arrangeTree();
    return true;
}

bool TLItemTreeController::isSortColumn(const TLColumn* column) const {
    for (const TLSortDescriptor& d : m_sortDescriptors)
        if (d.column == column)
            return true;
    return false;
}

void TLItemTreeController::sortNodes(std::vector<TLItemTreeNode*>& nodes) const {
    if (m_sortDescriptors.isEmpty() || nodes.size() < 2)
        return;
    // Keys once per node: a comparison reads no values.
    const size_t keyCount = size_t(m_sortDescriptors.size());
    // One flat table with the keys of a node side by side. With two sort columns, node 3 has its
    // keys at 6 and 7.
    std::vector<TLSortKey> keys(nodes.size() * keyCount);
    for (size_t i = 0; i < nodes.size(); ++i) {
        TLItem* item = nodes[i]->m_item;
        for (size_t k = 0; k < keyCount; ++k) {
            // Check box columns are sorted by the state the row answers, not by valueForColumn.
            const TLColumn* column = m_sortDescriptors[qsizetype(k)].column;
            QVariant value = column->valueClass() == TLValueClass::Population
                                 ? QVariant(int(item->stateInColumn(column)))
                                 : item->valueForColumn(column);
            keys[i * keyCount + k] = column->type()->sortKey(value);
        }
    }
    // Positions are sorted instead of nodes, so an entry keeps pointing at its own keys while it
    // moves.
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keyCount; ++k) {
            const TLSortKey& ka = keys[a * keyCount + k];
            const TLSortKey& kb = keys[b * keyCount + k];
            int c = ka.compare(kb);
            // An ordering below zero puts the smaller key first and one above zero the larger: 2
            // and 5 come out as 2, 5 or as 5, 2. If either key is empty the ordering is ignored,
            // so empty values stay at the same end in both directions.
            if (c != 0)
                return (ka.empty || kb.empty || m_sortDescriptors[qsizetype(k)].ordering < 0) ? c < 0 : c > 0;
        }
        // Rows equal in all sort columns keep the order they came in, thanks to the stable sort.
        // After a fresh listing that is the order childItemsForNode gave.
        return false;
    });
    std::vector<TLItemTreeNode*> sorted;
    sorted.reserve(nodes.size());
    for (size_t i : order)
        sorted.push_back(nodes[i]);
    nodes = std::move(sorted);
}

bool TLItemTreeController::shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode*) const {
    // While this holds, applyChange notes the parent in m_delayedParents instead of sorting, so a
    // row does not jump away as its value is typed. clearDelayedSorting does the postponed work.
    return m_delaySorting && !m_allowSortingWhileEditing;
}

int TLItemTreeInsertionLocation::effectiveChildIndex() const {
    // With four children an index of 9 becomes 4 and -1 becomes 0.
    return parentNode ? std::clamp(childIndex, 0, parentNode->countOfChildNodes()) : 0;
}

TLItemTreeInsertionLocation TLItemTreeController::insertionLocation() const {
    // The parent is stored as a row and looked up now, so no node pointer is kept. A parent
    // without a node gives the empty location.
    TLItemTreeNode* parent = m_insertionParent ? nodeForObject(m_insertionParent) : nullptr;
    return parent ? TLItemTreeInsertionLocation{parent, m_insertionIndex} : TLItemTreeInsertionLocation{};
}

void TLItemTreeController::setInsertionLocation(const TLItemTreeInsertionLocation& location) {
    m_insertionParent = location.parentNode ? location.parentNode->transitivelyRepresentedObject() : nullptr;
    m_insertionIndex = location.childIndex;
}

TLItemTreeInsertionLocation
TLItemTreeController::modelLocationFromViewLocation(const TLItemTreeInsertionLocation& location) const {
    // Translates a drop position on screen to one among the model's children. If the model has A,
    // B, C and the sorted view shows C, A, B, view index 1 stands before A and becomes model index
    // 0.
    TLItemTreeNode* parent = location.parentNode;
    TLItem* parentItem = parent ? parent->transitivelyRepresentedObject() : nullptr;
    if (!parentItem)
        return {};
    // Before the node shown at the index; past the last shown node, at the end of the row's children (sorted or
    // filtered children are not in the model's order).
    const int index = location.childIndex;
    if (index >= 0 && index < parent->countOfChildNodes()) {
        const TLItem* before = parent->childNodes()[size_t(index)]->transitivelyRepresentedObject();
        // In a flat or focused list the node shown there may belong to another parent in the
        // model. Its index would mean nothing here, so the end of the children is used.
        if (before && before->parent() == parentItem)
            return {parent, before->indexInParent()};
    }
    return {parent, index < 0 ? 0 : parentItem->countOfChildren()};
}

int TLItemTreeController::initialIndexForChildNode(const TLItemTreeNode* child, const TLItemTreeNode* parent) const {
    // A result of -1 leaves the place to the sort order. While sorting waits, the user's insertion
    // location wins if it names this parent; otherwise the model's index is used, clamped because
    // the parent may show fewer children than the model has.
    if (!child || !parent || !shouldDelaySortingOfChildrenOfNode(parent))
        return -1;
    const TLItemTreeInsertionLocation location = insertionLocation();
    if (location.parentNode == parent)
        return location.effectiveChildIndex();
    const TLItem* item = child->transitivelyRepresentedObject();
    return std::clamp(item ? item->indexInParent() : 0, 0, parent->countOfChildNodes());
}

void TLItemTreeController::clearDelayedSorting() {
    m_insertionParent = nullptr;
    // The set is emptied before any parent is arranged, so the loop works on its own copy and the
    // tree no longer counts as waiting.
    const QSet<TLItem*> parents = std::exchange(m_delayedParents, {});
    for (TLItem* parent : parents)
        if (TLItemTreeNode* node = nodeForObject(parent))
            arrangeChildren(node);
}

// --- Outline changes

void TLItemTreeController::removeItemSubtreeReferences(TLItem* item) {
    // Forgets the row and its descendants in the selection, the waiting parents, the insertion
    // location and the text counts. It walks the rows themselves, so it has to run while they
    // still exist.
    const bool selectionHit = !m_selectedItems.isEmpty();
    item->apply([&](TLItem* row) {
        m_selectedItems.removeAll(row);
        m_delayedParents.remove(row);
        if (row == m_insertionParent)
            m_insertionParent = nullptr;
        m_textCounts.remove(row); // its address may come back as another row
        return true;
    });
    if (selectionHit)
        m_selectionDirty = true;
}

void TLItemTreeController::outlineDidChange(const TLOutlineChange& change) {
    applyChange(change);
}

void TLItemTreeController::outlineWillGoAway() {
    m_batchToken = 0; // the outline's batch observers go with it
    // Set to null ahead of invalidate, which then skips its removeObserver calls on an outline
    // that is going away.
    m_outline = nullptr;
    invalidate();
}

void TLItemTreeController::applyChange(const TLOutlineChange& change) {
    if (m_invalidated || !m_outline)
        return;
    using Kind = TLOutlineChange::Kind;
    // Rows and values are followed below as they change; column and list changes may reorder what is sorted.
    if (change.kind == Kind::ColumnsChanged || change.kind == Kind::ColumnChanging ||
        change.kind == Kind::MemberChanging)
        m_needsArrangement = true;
    // A new value affects the counts of one row. A column change can alter which columns hold
    // text, so all counts are taken again.
    if (change.kind == Kind::ValueChanged)
        m_textCounts.remove(change.item);
    else if (change.kind == Kind::ColumnsChanged || change.kind == Kind::ColumnChanging)
        m_textCounts.clear();
    switch (change.kind) {
    case Kind::ItemRemoved: {
        // The size before the removal shows whether selected rows went with it. The announcement
        // waits until the nodes are detached, so listeners do not see the old ones.
        const int selectedBefore = int(m_selectedItems.size());
        removeItemSubtreeReferences(change.item);
        // Nodes of the removed rows go at once: the rows themselves may not outlive this call.
        if (TLItemTreeNode* node = m_nodes.value(change.item))
            detachNode(node);
        invalidateVisibleOrder();
        if (m_focus.isFocused() && m_focus.removeItemsNotInOutline())
            break; // the focus set rebuilt the tree
        if (change.item == m_content) {
            m_content = nullptr;
            clearNodes();
        }
        if (int(m_selectedItems.size()) != selectedBefore)
            selectionChanged();
        if (isFiltering())
            didChangeArrangementCriteria(); // the change may show or hide rows
        break;
    }
    case Kind::ItemInserted:
    case Kind::ChildrenReordered: {
        if (m_queueDepth > 0 || isFiltering() || (m_focus.isFocused() && m_filters.isFlat())) {
            didChangeArrangementCriteria(); // the change may show or hide rows
            break;
        }
        // A parent without a node has none of its children shown, so nothing needs to be patched.
        TLItemTreeNode* node = nodeForObject(change.parent);
        if (node && node->m_inTree) {
            if (change.kind == Kind::ChildrenReordered && !m_sortDescriptors.isEmpty())
                break; // the shown order is the sort order, whatever the model's order
            // Unsorted and unfiltered, a node's children are its row's children in order: the new row's node goes
            // at the row's index, without re-listing its siblings (pasting many rows stays linear).
            const bool plain = change.kind == Kind::ItemInserted && m_sortDescriptors.isEmpty() &&
                               (node != m_root.get() || !m_focus.isFocused()) &&
                               change.index <= node->countOfChildNodes() && !m_nodes.contains(change.item);
            // Sorted, a new row's node goes where initialIndexForChildNode says (while sorting waits, where the
            // user put it), else by the sort order.
            const bool sortedInsert = change.kind == Kind::ItemInserted && !m_sortDescriptors.isEmpty() &&
                                      (node != m_root.get() || !m_focus.isFocused()) &&
                                      !m_nodes.contains(change.item);
            if (plain) {
                // The order of steps matters: the subtree is built, then the child is linked at
                // its index, and only then can insertIntoVisibleOrder look up the sibling after
                // it.
                TLItemTreeNode* child = makeNode(change.item, node);
                buildSubtree(child);
                node->m_children.insert(node->m_children.begin() + change.index, child);
                insertIntoVisibleOrder(child, size_t(change.index));
                m_selectionDirty = true;
            } else if (sortedInsert) {
                TLItemTreeNode* child = makeNode(change.item, node);
                buildSubtree(child);
                // Asked before the child is linked, so the parent's count covers the older
                // siblings and an index equal to it means the end.
                const int index = initialIndexForChildNode(child, node);
                if (index >= 0) {
                    node->m_children.insert(node->m_children.begin() + std::min(index, node->countOfChildNodes()),
                                            child);
                    if (shouldDelaySortingOfChildrenOfNode(node))
                        m_delayedParents.insert(node->m_item);
                } else {
                    // Appended first and then sorted with its siblings, since a negative index
                    // left the place to the sort order.
                    node->m_children.push_back(child);
                    sortNodes(node->m_children);
                }
                invalidateVisibleOrder();
                m_selectionDirty = true;
            } else {
                // Takes what the two quick ways leave: reordered children, rows put directly under
                // a focused root, and rows that already have a node.
                arrangeChildren(node);
            }
        }
        break;
    }
    case Kind::ValueChanged: {
        if (isFiltering()) {
            didChangeArrangementCriteria(); // the change may show or hide rows
            break;
        }
        // A value outside the sort columns moves no row. While changes are queued, a sort column's
        // change is remembered for the flush instead of being sorted now.
        if (!isSortColumn(change.column) || m_queueDepth > 0) {
            if (m_queueDepth > 0 && isSortColumn(change.column))
                m_queuedRebuild = true;
            break;
        }
        // The row's place among its siblings may change; for a computed check box column its ancestors' too.
        const bool computed =
            change.column->valueClass() == TLValueClass::Population && change.column->computesStateFromChildren();
        // With a computed column and C inside B inside A, the siblings of C, then of B, then of A
        // are sorted; otherwise just those of C. A row without a node is skipped, but the loop
        // still moves on to its parent.
        for (TLItem* row = change.item; row && row != m_content; row = computed ? row->parent() : nullptr) {
            TLItemTreeNode* node = m_nodes.value(row);
            TLItemTreeNode* parent = node ? node->m_parent : nullptr;
            if (!parent)
                continue;
            if (shouldDelaySortingOfChildrenOfNode(parent))
                m_delayedParents.insert(parent->m_item);
            else
                sortNodes(parent->m_children);
        }
        invalidateVisibleOrder();
        break;
    }
    case Kind::ColumnsChanged: {
        // The hook hears of the removed columns while their tree columns still exist. The tokens
        // then go before the columns they point to, and observeColumns makes tree columns for the
        // new ones before itemTreeColumnsDidChange is called.
        QList<TLItemTreeColumn*> removed;
        for (const auto& column : m_treeColumns)
            if (column->m_column && !m_outline->baseSchema()->containsColumn(column->m_column))
                removed << column.get();
        if (!removed.isEmpty())
            itemTreeColumnsWillRemove(removed);
        m_columnTokens.clear();
        m_treeColumns.erase(std::remove_if(m_treeColumns.begin(), m_treeColumns.end(),
                                           [&](const auto& c) { return removed.contains(c.get()); }),
                            m_treeColumns.end());
        observeColumns();
        updateSortDescriptors();
        itemTreeColumnsDidChange();
        break;
    }
    case Kind::ColumnChanging:
        // Other keys of a column are ignored here. The hook gets both the call before the change
        // and the one after.
        if (change.key == TLColumnTypeBinding)
            itemTreeColumnChangingType(itemTreeColumnForColumn(change.column), change.isBefore);
        break;
    case Kind::MemberChanging: {
        TLItemTreeColumn* column = itemTreeColumnForColumn(change.column);
        if (change.key == TLEnumerationMemberRankBinding)
            itemTreeColumnEnumerationMemberChangingRank(column, change.member, change.isBefore);
        else
            itemTreeColumnEnumerationMemberChangingName(column, change.member, change.isBefore);
        break;
    }
    }
}

// --- Hooks (base behaviour)

void TLItemTreeController::itemTreeColumnsWillRemove(const QList<TLItemTreeColumn*>&) {}
void TLItemTreeController::itemTreeColumnsDidChange() {}
// A hidden column does not sort, so hiding or showing one can change the descriptors. The call
// before the change is ignored because the old value would still be read.
void TLItemTreeController::itemTreeColumnChangingHidden(TLItemTreeColumn*, bool before) {
    if (!before)
        updateSortDescriptors();
}
// Rank decides which sort column counts first, so a moved column can change the order of the rows.
void TLItemTreeController::itemTreeColumnChangingRank(TLItemTreeColumn*, bool before) {
    if (!before)
        updateSortDescriptors();
}
void TLItemTreeController::itemTreeColumnChangingWidth(TLItemTreeColumn*, bool) {}
// A new type leaves the descriptors equal, so updateSortDescriptors would notice nothing. The call
// to arrangeTree gets through because applyChange has set m_needsArrangement.
void TLItemTreeController::itemTreeColumnChangingType(TLItemTreeColumn* column, bool before) {
    if (!before && column && isSortColumn(column->column()))
        arrangeTree();
}
void TLItemTreeController::itemTreeColumnChangingSummary(TLItemTreeColumn*, bool) {}
void TLItemTreeController::itemTreeColumnChangingSortOrder(TLItemTreeColumn*, bool before) {
    if (!before)
        updateSortDescriptors();
}
// Works like a type change: the same descriptors, but possibly other sort keys, with
// m_needsArrangement already set by applyChange.
void TLItemTreeController::itemTreeColumnEnumerationMemberChangingRank(TLItemTreeColumn* column, TLEnumerationMember*,
                                                                       bool before) {
    if (!before && column && isSortColumn(column->column()))
        arrangeTree();
}
void TLItemTreeController::itemTreeColumnEnumerationMemberChangingName(TLItemTreeColumn*, TLEnumerationMember*, bool) {}

// --- Columns

TLItemTreeColumn* TLItemTreeController::treeColumnForColumn(const TLColumn* column) const {
    for (const auto& treeColumn : m_treeColumns)
        if (treeColumn->m_column == column)
            return treeColumn.get();
    return nullptr;
}

// Finds the column's tree column or makes one, so repeated calls give the same pointer until the
// column is removed or the controller invalidated. A null column gives null.
TLItemTreeColumn* TLItemTreeController::itemTreeColumnForColumn(const TLColumn* column) {
    if (!column)
        return nullptr;
    if (TLItemTreeColumn* existing = treeColumnForColumn(column))
        return existing;
    m_treeColumns.push_back(
        std::make_unique<TLItemTreeColumn>(const_cast<TLColumn*>(column), m_editorState, valueKeyForColumn(column)));
    return m_treeColumns.back().get();
}

QString TLItemTreeController::valueKeyForColumn(const TLColumn* column) const {
    return column ? column->valueKey() : QString();
}

QList<TLItemTreeColumn*> TLItemTreeController::searchSortedVisibleItemTreeColumns() {
    QList<TLItemTreeColumn*> columns;
    if (!m_outline)
        return columns;
    for (TLColumn* column : m_outline->baseSchema()->columnsSortedByRankInEditorState(m_editorState, true)) {
        const TLColumnEditorState* state =
            m_editorState ? m_editorState->existingEditorStateForColumnIdentifier(column->identifier()) : nullptr;
        // A column without stored state counts as shown here, whereas updateSortDescriptors passes
        // over it.
        if (!state || !state->hidden())
            columns << itemTreeColumnForColumn(column);
    }
    return columns;
}

// --- Structure edits

namespace {

// The nodes without an ancestor among them, in tree order.
QList<TLItemTreeNode*> topNodesInTreeOrder(const QList<TLItemTreeNode*>& nodes, const TLItemTreeNode* root) {
    // Walking the tree from the root gives the order and also drops null, repeated nodes and nodes
    // outside the tree. The root itself is not among its descendants, so it cannot be returned.
    QSet<const TLItemTreeNode*> set(nodes.begin(), nodes.end());
    QList<TLItemTreeNode*> tops;
    if (!root)
        return tops;
    for (TLItemTreeNode* node : root->descendants()) {
        if (!set.contains(node))
            continue;
        bool covered = false;
        for (const TLItemTreeNode* p = node->parentNode(); p && !covered; p = p->parentNode())
            covered = set.contains(p);
        if (!covered)
            tops << node;
    }
    return tops;
}

kit::Error structureError(int code, const char* text) {
    return kit::Error::make(TLModelErrorDomain, code, tlLocalized(text));
}

} // namespace

// Moves the top nodes under the nearest sibling shown above them that is not moving too. With
// siblings A, B, C, D and C and D given, D passes over C and both go to B, as C then D. If A is
// among the nodes it has nothing above it, and the whole call fails before any row moves.
bool TLItemTreeController::indentNodes(const QList<TLItemTreeNode*>& nodes, QObject*, kit::Error* error) {
    const QList<TLItemTreeNode*> tops = topNodesInTreeOrder(nodes, m_root.get());
    if (tops.isEmpty() || !m_outline || !m_outline->isEditable()) {
        kit::Error::assign(error, structureError(2, "The rows can\u2019t be indented."));
        return false;
    }
    const QSet<const TLItemTreeNode*> moving(tops.begin(), tops.end());
    // Plan first, so that a row that cannot move leaves everything as it was.
    QList<std::pair<TLItem*, TLItem*>> moves; // row, new parent
    for (TLItemTreeNode* node : tops) {
        const auto& siblings = node->parentNode()->childNodes();
        int index = node->indexInParent() - 1;
        while (index >= 0 && moving.contains(siblings[size_t(index)]))
            --index;
        if (index < 0) {
            kit::Error::assign(error, structureError(2, "The rows can\u2019t be indented."));
            return false;
        }
        // The plan holds rows, which stay usable whatever the moves do to the nodes.
        moves.append(std::make_pair(node->m_item, siblings[size_t(index)]->m_item));
    }
    TLOutline::ChangeBatch batch(m_outline);
    for (const auto& [item, parent] : moves) {
        // Appending in tree order keeps the moved rows in sequence, and opening the new parent
        // keeps them in view.
        parent->moveExistingItem(item, parent->countOfChildren());
        if (m_editorState)
            m_editorState->setItemWithIDExpanded(parent->identifier(), true);
    }
    invalidateVisibleOrder();
    return true;
}

bool TLItemTreeController::outdentNodes(const QList<TLItemTreeNode*>& nodes, QObject*, kit::Error* error) {
    const QList<TLItemTreeNode*> tops = topNodesInTreeOrder(nodes, m_root.get());
    if (tops.isEmpty() || !m_outline || !m_outline->isEditable()) {
        kit::Error::assign(error, structureError(3, "The rows can\u2019t be outdented."));
        return false;
    }
    // All rows are checked before the first move, so one that cannot go further out leaves the
    // outline unchanged. Rows directly under the shown root are refused, as they would leave the
    // visible tree.
    for (TLItemTreeNode* node : tops) {
        if (node->parentNode() == m_root.get() || !node->m_item->parent() || !node->m_item->parent()->parent()) {
            kit::Error::assign(error, structureError(3, "The rows can\u2019t be outdented."));
            return false;
        }
    }
    TLOutline::ChangeBatch batch(m_outline);
    // From the last: each goes right after its parent, so the rows keep their order.
    for (auto it = tops.crbegin(); it != tops.crend(); ++it) {
        // With P holding X and Y, Y moves first and gives P, Y; then X goes right after P and
        // gives P, X, Y. Starting with X would end as P, Y, X.
        TLItem* item = (*it)->m_item;
        TLItem* parent = item->parent();
        TLItem* grandparent = parent->parent();
        grandparent->moveExistingItem(item, grandparent->indexOfChild(parent) + 1);
    }
    invalidateVisibleOrder();
    return true;
}

// --- Values

QVariant TLItemTreeController::valueForColumnInNode(const TLItemTreeNode* node, const TLColumn* column) const {
    if (!node || !column || !node->m_item)
        return {};
    TLItem* item = node->m_item;
    // A check box column answers the row's state, ahead of and apart from any summary.
    if (column->valueClass() == TLValueClass::Population)
        return TLColumnType::checkboxValue(item->stateInColumn(column));
    const TLColumnEditorState* state =
        m_editorState ? m_editorState->existingEditorStateForColumnIdentifier(column->identifier()) : nullptr;
    const std::shared_ptr<TLSummary> summary = state ? state->summary() : nullptr;
    // The row's own value is used unless the column has a summary that suits its value class and
    // the row has children to summarize.
    if (!summary || !item->hasChildren() || !summary->validForValueClass(column->valueClass()))
        return item->valueForColumn(column);
    // Children's shown values, depth first; iterative over the subtree below this node.
    const bool visibleOnly = m_filters.summariesIncludeVisibleNodesOnly();
    // A row without children gives its own value, and a group gives the summary of what its
    // children gave. For a summary that adds, a group with 2, 3 and an inner group of 4 and 5 gets
    // 2 + 3 + 9 = 14.
    std::function<QVariant(TLItem*, const TLItemTreeNode*)> shown = [&](TLItem* row, const TLItemTreeNode* n) {
        if (!row->hasChildren())
            return row->valueForColumn(column);
        QVariantList values;
        // Goes by the nodes, so filtered rows do not count. Without a node the model's children
        // are taken instead.
        if (visibleOnly && n) {
            for (const TLItemTreeNode* child : n->m_children)
                values << shown(child->m_item, child);
        } else {
            for (const auto& child : row->children())
                values << shown(child.get(), nodeForObject(child.get()));
        }
        return summary->summarize(values);
    };
    return shown(item, node);
}

QVariant TLItemTreeController::valueForKeyInNode(const TLItemTreeNode* node, const QString& valueKey) const {
    if (!m_outline)
        return {};
    return valueForColumnInNode(node, m_outline->baseSchema()->columnForIdentifier(valueKey));
}

bool TLItemTreeController::setValueForKeyInNode(TLItemTreeNode* node, const QVariant& value, const QString& valueKey) {
    const TLColumn* column = m_outline && node ? m_outline->baseSchema()->columnForIdentifier(valueKey) : nullptr;
    // False means that the key names no column or the node has no row of its own; true means the
    // value was passed to the row.
    if (!column || !node->directlyRepresentedObject())
        return false;
    node->directlyRepresentedObject()->setValue(value, column);
    return true;
}

void TLItemTreeController::setStateOnNodes(TLCheckboxState state, const QList<TLItemTreeNode*>& nodes,
                                           const QString& valueKey) {
    if (!m_outline)
        return;
    const TLColumn* column = m_outline->baseSchema()->columnForIdentifier(valueKey);
    // Other kinds of column have no check box state to set, so the call does nothing for them.
    if (!column || column->valueClass() != TLValueClass::Population)
        return;
    // Groups the rows' changes into one batch, which ends when this goes out of scope.
    TLOutline::ChangeBatch batch(m_outline);
    for (TLItemTreeNode* node : nodes)
        if (node && node->m_item)
            node->m_item->setStateInColumn(state, column);
}

// --- Counters

namespace {

// Counts the starts of words, a word being a run of letters and digits. An apostrophe continues a
// word but cannot begin one, so "don't stop" has 2 words, while "3.5" has 2 because the point ends
// the first.
quint64 countWords(const QString& text) {
    quint64 words = 0;
    bool inWord = false;
    for (QChar c : text) {
        // Most characters are ASCII: their class is known without the Unicode tables.
        const char16_t u = c.unicode();
        // Setting bit 0x20 folds capitals onto small letters, so one range test serves both: 'A',
        // 0x41, becomes 0x61. The characters next to the capitals stay outside the range, as '[',
        // 0x5B, becomes 0x7B.
        const bool letterOrNumber = u < 0x80 ? (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z')
                                             : c.isLetterOrNumber();
        const bool wordChar = letterOrNumber || (inWord && (c == u'\'' || c == u'\u2019'));
        if (wordChar && !inWord)
            ++words;
        inWord = wordChar;
    }
    return words;
}

} // namespace

// Counts the rows of the arranged tree, closed groups included and filtered rows left out. Text
// counts are cached by row, and applyChange drops them when values or columns change, so a
// repeated call reads just the rows that lost their entry.
TLItemTreeCounters TLItemTreeController::itemTreeCounters() const {
    TLItemTreeCounters counters;
    if (!m_root || !m_outline)
        return counters;
    QList<const TLColumn*> textColumns;
    for (const auto& column : m_outline->baseSchema()->columns())
        if (column->valueClass() == TLValueClass::TextStorage)
            textColumns << column.get();
    if (m_textCounts.isEmpty())
        m_textCounts.reserve(qsizetype(m_nodes.size())); // the first count (at opening) takes every row
    std::vector<const TLItemTreeNode*> stack(m_root->m_children.begin(), m_root->m_children.end());
    while (!stack.empty()) {
        const TLItemTreeNode* node = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), node->m_children.begin(), node->m_children.end());
        ++counters.rows;
        auto cached = m_textCounts.constFind(node->m_item);
        if (cached == m_textCounts.cend()) {
            TextCounts counts;
            for (const TLColumn* column : textColumns) {
                const QVariant& value = node->m_item->valueRefForColumn(column);
                // Rich text is read in place, without a copy of its string; other values as their plain string.
                QString converted;
                const QString* text = &converted;
                // An empty storage pointer leaves text at the blank converted string, so the
                // column adds nothing.
                if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
                    if (const auto& storage = *static_cast<const TLTextStoragePtr*>(value.constData()))
                        text = &storage->string();
                } else {
                    converted = TLColumnType::plainString(value);
                }
                // Length in UTF-16 units, so a character outside the basic plane counts as 2.
                counts.characters += quint32(text->size());
                counts.words += quint32(countWords(*text));
            }
            cached = m_textCounts.insert(node->m_item, counts);
        }
        counters.characters += cached->characters;
        counters.words += cached->words;
    }
    return counters;
}

QVariant TLItemTreeController::valueForKey(const QString& key) const {
    // The nodes are wrapped as plain pointers, which the reader must cast back. They are valid no
    // longer than the nodes, so they should not be kept past a change of the tree.
    if (key == TLTreeControllerSelectedNodesBinding) {
        QVariantList nodes;
        for (TLItemTreeNode* node : selectedNodes())
            nodes << QVariant::fromValue(static_cast<void*>(node));
        return nodes;
    }
    return kit::Observable::valueForKey(key);
}

// --- Links

QUrl TLItemTreeController::legacyLinkForSelection(kit::Error* error) const {
    if (m_selectedItems.isEmpty()) {
        kit::Error::assign(error, kit::Error::make(TLModelErrorDomain, 1,
                                                   tlLocalized("There is no selected row to link to.")));
        return {};
    }
    QUrlQuery query;
    // The key is repeated for the rows in selection order: rows with the identifiers a and b give
    // row=a&row=b.
    for (const TLItem* item : m_selectedItems)
        query.addQueryItem(QStringLiteral("row"), item->identifier());
    QUrl url(QStringLiteral("tandrel:///open"));
    url.setQuery(query);
    return url;
}

// --- Copying

QList<TLItem*> TLItemTreeController::topItemsOfNodes(const QList<TLItemTreeNode*>& nodes) {
    QList<TLItem*> items;
    for (TLItemTreeNode* node : nodes)
        if (TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr)
            items << item;
    // Reduces the list to rows not inside another one of them, so a child selected along with its
    // parent is not copied twice.
    return TLItem::topItemsFromArray(items);
}

bool TLItemTreeController::copyNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard,
                                                 const QStringList& types, kit::Error* error) const {
    const QList<TLItem*> items = topItemsOfNodes(nodes);
    // Exporters take no rows as the whole outline: copying nothing writes nothing.
    if (items.isEmpty())
        return true;
    // The types are announced before any data is written, including those that may turn out to
    // have no exporter.
    pasteboard.addTypes(types, this);
    kit::Error firstError;
    for (const QString& type : types) {
        const TLItemPasteboardExporterClass* exporterClass = TLItemPasteboardExporter::classForType(type);
        const auto exporter = exporterClass ? exporterClass->make(type, m_outline, items, m_editorState) : nullptr;
        kit::Error exportError;
        const QVariant value = exporter ? exporter->makePasteboardRepresentation(&exportError) : QVariant();
        // A type that fails does not stop the others. The first error is kept and the result is
        // false, yet the types that worked are on the pasteboard.
        if (!exporter || exportError || !value.isValid()) {
            if (!firstError)
                firstError = exportError ? exportError
                                         : TLModelErrors::make(TLModelErrorUnknownFileType,
                                                               tlLocalized("The rows could not be copied."),
                                                               QStringLiteral("no exporter for %1").arg(type));
            continue;
        }
        // Text is stored as a string and any other value as bytes.
        if (value.userType() == QMetaType::QString)
            pasteboard.setString(value.toString(), type);
        else
            pasteboard.setData(value.toByteArray(), type);
    }
    if (firstError) {
        kit::Error::assign(error, firstError);
        return false;
    }
    return true;
}

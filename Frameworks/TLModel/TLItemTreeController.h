#pragma once

#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLFindPattern.h"
#include "Frameworks/TLModel/TLItemSet.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutlineChange.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLSelection.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Pasteboard;
class ScriptCommand;
}

class QObject;
class TLColumn;
namespace kit {
class SpellChecker;
}
class TLEditorState;
class TLEnumerationMember;
class TLItem;
class TLOutline;

// Rows, words and characters of what a tree shows.
struct TLItemTreeCounters {
    quint64 rows = 0;
    quint64 words = 0;
    quint64 characters = 0;
    bool operator==(const TLItemTreeCounters&) const = default;
};

// The controller's outline filter and search filter together; a row passes when it passes both.
struct TLOutlineFilterSet {
    TLOutlineFilter::Ptr outlineFilter;
    TLOutlineFilter::Ptr searchFilter;
    bool isEmpty() const { return !outlineFilter && !searchFilter; }
    bool matches(const TLItem* item) const;
    // Flat when either filter asks for a flat list.
    bool isFlat() const;
    bool summariesIncludeVisibleNodesOnly() const;
};

// One sort key of the arranged tree: a column and its order (-1 ascending, 1 descending).
struct TLSortDescriptor {
    const TLColumn* column = nullptr;
    int ordering = -1;
    bool operator==(const TLSortDescriptor&) const = default;
};

// A place among the nodes as a view shows them: a parent node and an index among its child nodes (or, from
// modelLocationFromViewLocation, among its row's children).
struct TLItemTreeInsertionLocation {
    TLItemTreeNode* parentNode = nullptr;
    int childIndex = 0;
    bool isValid() const { return parentNode != nullptr; }
    // The child index bounded by the parent's child nodes (0 ... count).
    int effectiveChildIndex() const;
};
inline int TLTreeNodeInsertionLocationGetChildIndex(const TLItemTreeInsertionLocation& location) {
    return location.childIndex;
}

// The base of every tree controller that presents an outline (content, sections, printing, export). It arranges
// the rows under its content row into nodes: focused on the focus set's rows, filtered by the combined filter, and
// sorted by the editor state's column sort orders (non-destructively: the model's order is untouched). It keeps
// the nodes in step with the outline as it changes, and holds the selection.
//
// Subclasses override the hooks (virtual, empty or answering the base behaviour here). The item-tree column
// hooks are called with YES before a change of the column's editor state and NO after it.
//
// Ownership: the outline and the editor state are not owned. An outline destroyed first invalidates the controller;
// an editor state must outlive it or be cleared (setEditorState(nullptr), invalidate()).
class TLItemTreeController : public TLOutlineObserver, public kit::Observable {
public:
    TLItemTreeController();
    explicit TLItemTreeController(TLOutline* outline, TLEditorState* editorState = nullptr);
    ~TLItemTreeController() override;
    TLItemTreeController(const TLItemTreeController&) = delete;
    TLItemTreeController& operator=(const TLItemTreeController&) = delete;

    // --- Set-up
    TLOutline* outline() const { return m_outline; }
    void setOutline(TLOutline* outline);
    TLEditorState* editorState() const { return m_editorState; }
    void setEditorState(TLEditorState* editorState);
    // The row whose descendants the tree shows; the outline's root by default.
    TLItem* content() const { return m_content; }
    void setContent(TLItem* content);
    // Drops the outline and editor state and every node.
    void invalidate();
    bool isInvalidated() const { return m_invalidated; }

    // --- Nodes
    TLItemTreeNode* rootNode() const { return m_root.get(); }
    TLItemTreeNode* nodeForObject(const TLItem* item) const;
    QList<TLItemTreeNode*> nodesForObjects(const QList<TLItem*>& items) const; // rows without a node are skipped
    // Nodes in visible order: each node's children follow it when it is expanded.
    const QList<TLItemTreeNode*>& visibleNodes() const;
    int visibleIndexOfNode(const TLItemTreeNode* node) const;
    TLItemTreeNode* firstSelectableNode() const;

    // --- Expansion (kept in the editor state by row identifier)
    bool isNodeExpanded(const TLItemTreeNode* node) const;
    void setNodeExpanded(TLItemTreeNode* node, bool expanded, bool recursively = false);
    // The same for many nodes as one change of the editor state (Expand All, Collapse All).
    void setNodesExpanded(const QList<TLItemTreeNode*>& nodes, bool expanded, bool recursively = false);
    // Expands every ancestor so the node is visible.
    void revealNode(TLItemTreeNode* node);

    // --- Selection
    const QList<TLItemTreeNode*>& selectedNodes() const;
    void setSelectedNodes(const QList<TLItemTreeNode*>& nodes);
    QList<TLItemTreeNode*> sortedSelectedNodes() const; // in tree order
    // Selected nodes that have no selected ancestor, in tree order.
    QList<TLItemTreeNode*> topSelectedNodes() const;
    bool isNodeSelected(const TLItemTreeNode* node) const;
    int selectedNodeCount() const { return int(m_selectedItems.size()); }
    QList<TLItem*> selectedItems() const { return m_selectedItems; }
    // The application scheme's "/open" URL with one "row" value per selected row, in selection order; an empty
    // URL and an error without a selected row.
    QUrl legacyLinkForSelection(kit::Error* error = nullptr) const;
    // Selects the rows' nodes and expands their ancestors.
    void selectAndRevealItems(const QList<TLItem*>& items);

    // --- Focus (follows the editor state's focusedItemIDs, see followsEditorStateFocus: each change notice
    // refocuses the tree, then calls editorStateFocusItemIDsChanged)
    TLItemSet& focusItemSet() { return m_focus; }
    const TLItemSet& focusItemSet() const { return m_focus; }
    void focusOnItems(const QList<TLItem*>& items);
    void unfocus();

    // --- Filtering
    const TLOutlineFilter::Ptr& outlineFilter() const { return m_filters.outlineFilter; }
    void setOutlineFilter(const TLOutlineFilter::Ptr& filter);
    const TLOutlineFilter::Ptr& searchFilter() const { return m_filters.searchFilter; }
    void setSearchFilter(const TLOutlineFilter::Ptr& filter);
    const TLOutlineFilterSet& combinedFilter() const { return m_filters; }
    // 0 hidden by the filter, 1 matching, 2 shown as the ancestor of a match.
    int visibilityForNode(const TLItemTreeNode* node) const;

    // --- Sorting
    // From the editor state: columns with a sort order, in rank order.
    const QList<TLSortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    // Answers whether the descriptors changed (the tree is arranged again then).
    virtual bool updateSortDescriptors();
    bool delaySorting() const { return m_delaySorting; }
    void setDelaySorting(bool delay) { m_delaySorting = delay; }
    bool shouldAllowSortingWhileEditing() const { return m_allowSortingWhileEditing; }
    void setShouldAllowSortingWhileEditing(bool allow) { m_allowSortingWhileEditing = allow; }
    // Whether a value change under the node waits for clearDelayedSorting (default: delaySorting and not
    // shouldAllowSortingWhileEditing).
    virtual bool shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode* node) const;
    // Sorts the children whose sorting was delayed.
    virtual void clearDelayedSorting();
    // Where the view last put a new row (Return, paste) while sorting waits; invalid when none. Dropped when the
    // delayed sorting is cleared or the tree is rebuilt.
    TLItemTreeInsertionLocation insertionLocation() const;
    void setInsertionLocation(const TLItemTreeInsertionLocation& location);
    // The same place in the model: the parent row's node and the index among the row's children.
    TLItemTreeInsertionLocation modelLocationFromViewLocation(const TLItemTreeInsertionLocation& location) const;
    // Where a new row's node goes among its parent's child nodes; -1 lets the sort order place it. While the
    // parent's sorting waits: the insertion location's index when it is under that parent, else the row's index.
    virtual int initialIndexForChildNode(const TLItemTreeNode* child, const TLItemTreeNode* parent) const;

    bool hasDelayedSorting() const { return !m_delayedParents.isEmpty(); }

    // --- Arranging
    // Applies filters and sort order again to the whole tree. The tree follows every outline change as it comes,
    // so this does nothing when nothing it is arranged by changed since (every selection change asks).
    void arrangeTree();
    // Makes every node anew.
    void rebuildTree();
    void didChangeArrangementCriteria() {
        m_needsArrangement = true;
        arrangeTree();
    }
    // Outline changes are collected while queuing and applied together on flush.
    void startQueuingChanges();
    void flushQueuedChanges();
    bool isQueuingChanges() const { return m_queueDepth > 0; }

    // --- Columns
    TLItemTreeColumn* itemTreeColumnForColumn(const TLColumn* column);
    QString valueKeyForColumn(const TLColumn* column) const;
    // The shown columns in rank order (the status column when visible).
    QList<TLItemTreeColumn*> searchSortedVisibleItemTreeColumns();

    // --- Copying
    // Writes the rows of the nodes (their top rows, in the given order) to the pasteboard, one value per type, each
    // made by the pasteboard exporter registered for it, after the types already declared. Fails, with an error, when a
    // type has no exporter or its exporter fails; the other types are written all the same. No nodes: nothing is
    // written.
    bool copyNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard,
                               const QStringList& types, kit::Error* error = nullptr) const;
    // The rows of the nodes without those inside another one's subtree, in the given order.
    static QList<TLItem*> topItemsOfNodes(const QList<TLItemTreeNode*>& nodes);

    // --- Structure edits through nodes (undoable model edits)
    // Indents the rows of the nodes: each goes to the end of the children of the node shown before it among its
    // siblings, which is expanded. Fails with nothing changed, and an error, when a node has no such sibling.
    // The editor (the view editing the tree) is not used by the base class.
    bool indentNodes(const QList<TLItemTreeNode*>& nodes, QObject* editor = nullptr, kit::Error* error = nullptr);
    // Outdents the rows of the nodes: each goes right after its parent row. Fails with nothing changed, and an
    // error, when a node is already at the top of the tree shown.
    bool outdentNodes(const QList<TLItemTreeNode*>& nodes, QObject* editor = nullptr, kit::Error* error = nullptr);

    // --- Paste and drop (TLItemTreeControllerPaste.cpp)
    // The pasteboard types rows can be pasted from at the location, in order of preference: the native item
    // types, those of the registered pasteboard importers, then the links and, where the outline supports
    // attachments, file URLs, images and PDF. None without an outline or a parent row.
    QStringList acceptedPasteboardTypesForTreeNodeInsertionLocation(
        const struct TLItemTreeNodeInsertionLocation& location) const;

    // --- Find
    // The text Find searches in a node's column: the plain text of a text column, else the value's display string.
    QString findStringForColumnInNode(const TLColumn* column, const TLItemTreeNode* node) const;
    static QString findStringForColumnOfItem(const TLColumn* column, const TLItem* item);
    // Every occurrence of the pattern in the arranged tree, in display order (collapsed rows included), per row in
    // column order with the note last. Scope (TLSearchScope): everything, the topic, the status, the notes, or one
    // column named by its position (TLSearchScopeForColumnAtIndex); a scope naming no column finds nothing.
    QList<TLSelection> selectionsMatchingPattern(const TLFindPattern& pattern, int scope) const;
    // Find and spelling over the nodes' cells in order: per node the tree columns' cells, then its note (unless
    // the columns hold the note column). They start at the starting selection's cell (after it when the search
    // started in that cell's text, which the caller searched), else at the first node (the last backwards); with
    // wrap they go on from the other end up to the start. The match: the row, the column and the range in the
    // column's find string.
    enum FindOptions { FindBackwards = 1, FindWrapAround = 2, FindStartedInText = 4 };
    std::optional<TLSelection> findSelectionWithPattern(const TLFindPattern& pattern,
                                                        const QList<TLItemTreeNode*>& nodes,
                                                        const QList<TLItemTreeColumn*>& treeColumns,
                                                        const std::optional<TLSelection>& startingSelection,
                                                        int options) const;
    // The first misspelled word of the text columns and notes, forward and wrapping; the checker is the caller's.
    std::optional<TLSelection> checkSpellingOfNodes(const QList<TLItemTreeNode*>& nodes,
                                                    const QList<TLItemTreeColumn*>& treeColumns,
                                                    const std::optional<TLSelection>& startingSelection,
                                                    bool ignoreStartingSelection, kit::SpellChecker& checker) const;

    // --- Values as the tree shows them
    // The value a node shows in a column: a check box column's (computed) state as a population; for a parent row
    // with a summary in the editor state, the summary of its children's shown values (of the shown children only
    // when the filters say summaries include visible rows only); otherwise the row's value.
    QVariant valueForColumnInNode(const TLItemTreeNode* node, const TLColumn* column) const;
    // The same by value key (the column's identifier); nil for an unknown key.
    QVariant valueForKeyInNode(const TLItemTreeNode* node, const QString& valueKey) const;
    bool setValueForKeyInNode(TLItemTreeNode* node, const QVariant& value, const QString& valueKey);
    // Sets a check box state on the nodes' rows in the column of that value key (parents pass it down).
    void setStateOnNodes(TLCheckboxState state, const QList<TLItemTreeNode*>& nodes, const QString& valueKey);

    // --- Counters
    // Rows shown (filter and focus applied, collapsed rows included), and the words and characters of their text
    // columns and notes.
    TLItemTreeCounters itemTreeCounters() const;
    // Called (at most once per change batch) when the counters may have changed.
    void setCounterObserver(std::function<void()> observer) { m_counterObserver = std::move(observer); }

    // --- Scripting (TLItemTreeControllerScripting.cpp): expansion as scripts see it. A row without a node here
    // answers and takes what the editor state keeps. Controllers that show the rows in a view pass the changes
    // through it.
    virtual bool scriptExpandedForItem(const TLItem* item) const;
    virtual void setScriptExpanded(bool expanded, TLItem* item, bool recursively);
    virtual bool scriptNoteExpandedForItem(const TLItem* item) const;
    virtual void setScriptNoteExpanded(bool expanded, TLItem* item);
    // The nodes of the rows a script command names, in the given order; nullopt, with the command's script error
    // set, when one of them is not shown by this tree (filtered out or outside its content).
    std::optional<QList<TLItemTreeNode*>> collectNodesFromNodesOrObjects(const QList<TLItem*>& nodesOrObjects,
                                                                         kit::ScriptCommand& command) const;

    // Observable: "selectedNodes" (TLTreeControllerSelectedNodesBinding) is announced on every selection change.
    QVariant valueForKey(const QString& key) const override;

protected:
    // Hooks for subclasses.
    virtual void outlineDidChange(const TLOutlineChange& change) override;
    // The controller is invalidated: an outline that goes first leaves no dangling controller.
    void outlineWillGoAway() override;
    virtual void itemTreeColumnsWillRemove(const QList<TLItemTreeColumn*>& columns);
    virtual void itemTreeColumnsDidChange();
    virtual void itemTreeColumnChangingHidden(TLItemTreeColumn* column, bool before);
    virtual void itemTreeColumnChangingRank(TLItemTreeColumn* column, bool before);
    virtual void itemTreeColumnChangingWidth(TLItemTreeColumn* column, bool before);
    virtual void itemTreeColumnChangingType(TLItemTreeColumn* column, bool before);
    virtual void itemTreeColumnChangingSummary(TLItemTreeColumn* column, bool before);
    virtual void itemTreeColumnChangingSortOrder(TLItemTreeColumn* column, bool before);
    virtual void itemTreeColumnEnumerationMemberChangingRank(TLItemTreeColumn* column, TLEnumerationMember* member,
                                                             bool before);
    virtual void itemTreeColumnEnumerationMemberChangingName(TLItemTreeColumn* column, TLEnumerationMember* member,
                                                             bool before);
    virtual void selectedNodesDidChange() {}
    virtual void editorStateFocusItemIDsChanged() {}
    // Whether the tree narrows to the editor state's focused rows (a tree that shows the whole outline beside the
    // focused one answers NO and handles the change notice itself).
    virtual bool followsEditorStateFocus() const { return true; }
    virtual void treeDidRearrange() {}
    // Whether focusing and unfocusing write the editor state's focused rows (a tree of its own answers NO).
    virtual bool writesFocusToEditorState() const { return true; }
    // Where expansion is kept: the editor state by default; a tree of its own keeps it elsewhere.
    virtual bool isItemExpanded(const TLItem* item) const;
    virtual void setItemExpanded(const TLItem* item, bool expanded);
    virtual void setItemsExpanded(const QList<const TLItem*>& items, bool expanded);
    // Whether a row is shown: 0 hidden, 1 matching, 2 shown as the ancestor of a match. Subclasses narrow it.
    virtual int visibilityForItem(const TLItem* item) const;

private:
    void observeColumns();
    // Focuses on the editor state's focused rows; answers whether the focus changed.
    bool adoptEditorStateFocus();
    void applyChange(const TLOutlineChange& change);
    QList<TLItem*> childItemsForNode(const TLItemTreeNode* node) const;
    void buildSubtree(TLItemTreeNode* node);
    TLItemTreeNode* makeNode(TLItem* item, TLItemTreeNode* parent);
    void arrangeChildren(TLItemTreeNode* node);
    void sortNodes(std::vector<TLItemTreeNode*>& nodes) const;
    void destroySubtree(TLItemTreeNode* node);
    void detachNode(TLItemTreeNode* node);
    void removeItemSubtreeReferences(TLItem* item);
    void invalidateVisibleOrder() { m_visibleDirty = true; }
    void insertIntoVisibleOrder(TLItemTreeNode* child, size_t childIndex);
    void appendVisibleSubtree(TLItemTreeNode* node, QList<TLItemTreeNode*>& out) const;
    void computeFilterVisibility();
    bool isFiltering() const { return !m_filters.isEmpty(); }
    bool isArrangementCurrent() const;
    void selectionChanged();
    TLItemTreeColumn* treeColumnForColumn(const TLColumn* column) const;
    bool isSortColumn(const TLColumn* column) const;
    void clearNodes();

    // Words and characters of each row's text columns and note, counted once per value (recounts after every edit
    // burst would otherwise read every row's text again). Dropped with the row's value, the row, or a column change.
    struct TextCounts {
        quint32 words = 0;
        quint32 characters = 0;
    };
    mutable QHash<const TLItem*, TextCounts> m_textCounts;

    // Filter results for the content subtree: 1 matching, 2 shown as the ancestor of a match (absent: hidden).
    QHash<const TLItem*, quint8> m_filterVisibility;

    TLOutline* m_outline = nullptr;
    TLEditorState* m_editorState = nullptr;
    TLItem* m_content = nullptr;
    bool m_invalidated = false;

    std::unique_ptr<TLItemTreeNode> m_root;
    QHash<const TLItem*, TLItemTreeNode*> m_nodes; // owned; the root node is in m_root
    QHash<const TLItem*, TLItemTreeNode*> m_reusableNodes; // the old tree's nodes while rebuildTree runs
    mutable QList<TLItemTreeNode*> m_visible;
    mutable quint32 m_visibleGeneration = 0; // stamped on the nodes with their visible index
    mutable bool m_visibleDirty = true;

    QList<TLItem*> m_selectedItems;
    mutable QList<TLItemTreeNode*> m_selectedNodesCache;
    mutable bool m_selectionDirty = true;
    TLItemSet m_focus;
    TLOutlineFilterSet m_filters;
    QList<TLSortDescriptor> m_sortDescriptors;
    bool m_delaySorting = false;
    bool m_allowSortingWhileEditing = false;
    QSet<TLItem*> m_delayedParents;
    TLItem* m_insertionParent = nullptr;
    int m_insertionIndex = 0;
    int m_queueDepth = 0;
    bool m_queuedRebuild = false;
    // Whether the tree may differ from one arranged anew; the filters (and their revisions) it was arranged by.
    bool m_needsArrangement = true;
    std::pair<const TLOutlineFilter*, quint64> m_arrangedOutlineFilter{nullptr, 0};
    std::pair<const TLOutlineFilter*, quint64> m_arrangedSearchFilter{nullptr, 0};

    std::vector<std::unique_ptr<TLItemTreeColumn>> m_treeColumns;
    std::vector<kit::ObserverToken> m_columnTokens;
    std::function<void()> m_counterObserver;
    int m_batchToken = 0;
    kit::ObserverToken m_expansionToken;
    kit::ObserverToken m_focusToken;
};

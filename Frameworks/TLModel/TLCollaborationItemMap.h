#pragma once

#include "Frameworks/TLModel/TLOutlineChange.h"
#include "Frameworks/VeskCollaboration/CollaborationMap.h"
#include "Frameworks/VeskCollaboration/EditPath.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Text/AttributedString.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Collaboration;
class TLColumn;
class TLEditorState;
class TLItem;
class TLOutline;
class VSStyle;

// Ties an outline's rows, columns and cells to the shared state of a collaboration. Every peer makes it from the
// same outline (the host's document as the session began), so the rows and columns get the same locations
// everywhere: in outline order, as if editor 0 had made them.
//
// While edits are tracked, the outline's own changes become shared edits: rows inserted, removed and moved, and the
// value of each changed cell (a rich-text cell's characters and formatting, another cell's text as shown). Edits of
// the others come back through applyTreeMoves, applyColumnMoves and updateCell, which record nothing.
//
// Paths: the row tree is EditPath::root(), the column list columnsLocation(), a cell ("cell", row, column
// identifier) and a row alone ("row", row), rows named by their location ("editor.sequence").
class TLCollaborationItemMap : public CollaborationMap, private TLOutlineObserver {
public:
    TLCollaborationItemMap(const std::shared_ptr<Collaboration>& collaboration, TLOutline* outline);
    ~TLCollaborationItemMap() override;

    static const EditPath& columnsLocation();

    TLOutline* outline() const { return m_outline; }
    const CollaborationTreeMapping<TLItem>& items() const { return m_items; }
    // Local changes are recorded: the session tracks edits and no untracked step runs.
    bool isEditTracking() const;

    // The path of a cell's text; with no column, a path naming the row alone. None for a row or column the map
    // does not know.
    std::optional<EditPath> editPath(const TLItem* item, const TLColumn* column) const;
    // The row and column a path names (none for either when it names none of this outline's).
    std::pair<TLItem*, TLColumn*> itemAndColumn(const std::optional<EditPath>& path) const;

    // Brings the outline's rows in step with the shared row tree after these moves were taken.
    void applyTreeMoves(const std::vector<CRDTTree::Move>& moves);
    // Ranks the shown columns of the editor state in the shared order of the column list.
    void applyColumnMoves(const std::vector<CRDTTree::Move>& moves, TLEditorState* editorState);
    // Brings the cell's value up to date with its shared text.
    void updateCell(const EditPath& path);
    // The cell's shared text (the stand-in while one is set) with the shared formatting over the base style.
    kit::AttributedString attributedString(const std::shared_ptr<VSStyle>& baseStyle, const EditPath& path);
    // Runs the step at once with tracking off: what it changes is not sent.
    void performUntracked(const std::function<void()>& step);
    // The order of the columns shown in this editor state (a window's) is shared from now on: a local re-ranking
    // becomes moves of the column list, once the ranks have settled.
    void trackColumnOrder(TLEditorState* editorState);

private:
    void outlineDidChange(const TLOutlineChange& change) override;
    void outlineWillGoAway() override;

    static QString locationText(const CRDTLocation& location);
    static std::optional<CRDTLocation> locationFromText(const QString& text);
    std::optional<CRDTLocation> parentLocation(const TLItem* item) const;
    std::optional<CRDTLocation> previousSiblingLocation(const TLItem* parent, int index) const;
    // A cell's value as shared text: rich text as it is, any other value as it shows.
    kit::AttributedString cellText(const TLItem* item, const TLColumn* column) const;
    std::optional<kit::AttributedString> initialText(const EditPath& path) const;
    void trackInsertion(TLItem* item, TLItem* parent, int index);
    void trackNewSubtree(TLItem* item);
    void trackReorder(TLItem* parent);
    void trackValue(TLItem* item, const TLColumn* column);
    void shareColumnOrder();
    // The columns shown in the editor state, in rank order.
    QList<TLColumn*> shownColumns() const;
    TLItem* itemMadeIfNeeded(const CRDTLocation& location);
    // Makes the outline's children of the node the shared tree's, in its order.
    void reconcileChildren(const CRDTLocation& parent, QSet<const TLItem*>& attached);

    TLOutline* m_outline;
    CollaborationTreeMapping<TLItem> m_items;
    CollaborationTreeMapping<TLColumn> m_columns;
    // The cells' values as the session began, read the first time a cell is shared.
    QHash<const TLItem*, std::vector<std::pair<const TLColumn*, QVariant>>> m_initialValues;
    int m_untracked = 0;
    TLEditorState* m_columnEditorState = nullptr;
    std::vector<kit::ObserverToken> m_rankObservations;
    bool m_columnOrderCheckQueued = false;
    // Queued steps hold it weakly: a step for a map that went does nothing.
    std::shared_ptr<TLCollaborationItemMap*> m_self = std::make_shared<TLCollaborationItemMap*>(this);
};

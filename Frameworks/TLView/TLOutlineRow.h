#pragma once

#include <QColor>
#include <QList>

#include <memory>

class TLItem;
class TLItemTreeNode;
class TLOutlineView;
class VSStyle;

// The view's handle on one row: expansion, note expansion and height. Made on demand (rowForNode) and kept while
// its model row is in the outline, so a large outline has rows only for those something asked about. The row keeps
// the model row, not the node: the controller makes new nodes when it rearranges.
//
// Ownership: the view owns its rows; a row is destroyed when its model row leaves the outline.
class TLOutlineRow {
public:
    TLOutlineRow(TLOutlineView* view, TLItem* item)
        : m_view(view)
        , m_item(item) {}
    virtual ~TLOutlineRow() = default;
    TLOutlineRow(const TLOutlineRow&) = delete;
    TLOutlineRow& operator=(const TLOutlineRow&) = delete;

    TLOutlineView* outlineView() const { return m_view; }
    TLItem* item() const { return m_item; }
    // The row's node in the view's tree controller now; null when the controller shows none for it.
    TLItemTreeNode* node() const;

    // The node has children to show.
    bool isExpandable() const;
    bool isExpanded() const;
    void setIsExpanded(bool expanded);
    bool isNoteExpanded() const;
    void setNoteExpanded(bool expanded);
    // Not shown: an ancestor is collapsed.
    bool isHidden() const;
    // The row's cells, its inline note and padding, in view points.
    double heightForAllComponents() const;
    // The rows of the node's children when it is expanded; empty otherwise.
    QList<TLOutlineRow*> childrenIfExpanded() const;

    // The row's style or its values changed: drop its measured height and redraw.
    void styleChanged();
    void layoutChanged();

    // Highlights this row and every row below it whose style uses one of the styles (none: no highlight). Rows
    // answer by their style when drawn, so a row that starts or stops using a style later follows at once.
    void recursivelyUpdateHighlightForSelectedStyles(const QList<std::shared_ptr<VSStyle>>& styles,
                                                     const QColor& highlightColor, TLOutlineView* view);

    // A row that paints no background of its own (no alternate colour): the view's background shows through.
    virtual bool isBackgroundColorDisabled() const { return false; }

private:
    TLOutlineView* m_view;
    TLItem* m_item;
};

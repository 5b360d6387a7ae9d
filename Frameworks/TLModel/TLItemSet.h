#pragma once

#include <QList>

#include <functional>

class TLItem;
class TLOutline;

// The rows a tree is focused on: the top rows shown in place of the whole outline. Posts
// TLItemSetDidUnfocusNotification (object: this set) when it becomes unfocused.
class TLItemSet {
public:
    explicit TLItemSet(std::function<void()> didChange = {})
        : m_didChange(std::move(didChange)) {}

    bool isFocused() const { return !m_items.isEmpty(); }
    // The focused rows, or the root when unfocused (given by the controller's content).
    QList<TLItem*> currentTopItems(TLItem* root) const;
    const QList<TLItem*>& focusedItems() const { return m_items; }
    // Keeps only top rows (none inside another), in outline order.
    void focusOnItems(const QList<TLItem*>& items);
    void unfocus();
    // The row is a focused row or below one (everything when unfocused).
    bool focusContainsItem(const TLItem* item) const;
    // The focused rows in outline order.
    QList<TLItem*> rankPathSortedTopItems() const;
    // Drops rows no longer in an outline; answers whether any was dropped.
    bool removeItemsNotInOutline();

private:
    QList<TLItem*> m_items;
    std::function<void()> m_didChange;
};

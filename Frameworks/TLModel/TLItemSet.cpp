/*
 * Keeps the rows a tree is focused on; an empty list stands for no focus and contains everything.
 * When the list changes, the callback runs first, and if the list became empty the unfocus
 * notification follows, so its observers find the callback's work done.
 */
#include "Frameworks/TLModel/TLItemSet.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

QList<TLItem*> TLItemSet::currentTopItems(TLItem* root) const {
    if (m_items.isEmpty())
        return root ? QList<TLItem*>{root} : QList<TLItem*>{};
    return m_items;
}

void TLItemSet::focusOnItems(const QList<TLItem*>& items) {
    QList<TLItem*> tops;
    // A row without a parent, such as the root, is not kept; if nothing else remains, the call
    // unfocuses instead.
    for (TLItem* item : TLItem::topItemsFromArray(items))
        if (item && item->parent())
            tops << item;
    std::stable_sort(tops.begin(), tops.end(), [](TLItem* a, TLItem* b) { return a->rankPath() < b->rankPath(); });
    if (tops.isEmpty()) {
        unfocus();
        return;
    }
    m_items = tops;
    if (m_didChange)
        m_didChange();
}

void TLItemSet::unfocus() {
    if (m_items.isEmpty())
        return;
    m_items.clear();
    if (m_didChange)
        m_didChange();
    kit::NotificationCenter::defaultCenter().post(TLItemSetDidUnfocusNotification, this);
}

bool TLItemSet::focusContainsItem(const TLItem* item) const {
    if (m_items.isEmpty())
        return true;
    for (const TLItem* p = item; p; p = p->parent())
        if (m_items.contains(const_cast<TLItem*>(p)))
            return true;
    return false;
}

QList<TLItem*> TLItemSet::rankPathSortedTopItems() const {
    // Sorted again on a copy, since moves made after focusOnItems can change the rank paths.
    QList<TLItem*> items = m_items;
    std::stable_sort(items.begin(), items.end(), [](TLItem* a, TLItem* b) { return a->rankPath() < b->rankPath(); });
    return items;
}

bool TLItemSet::removeItemsNotInOutline() {
    const qsizetype before = m_items.size();
    // Asks the stored rows themselves, so it must run while removed rows still exist.
    m_items.removeIf([](TLItem* item) { return !item->isInOutline(); });
    if (m_items.size() == before)
        return false;
    if (m_items.isEmpty()) {
        if (m_didChange)
            m_didChange();
        kit::NotificationCenter::defaultCenter().post(TLItemSetDidUnfocusNotification, this);
    } else if (m_didChange) {
        m_didChange();
    }
    return true;
}

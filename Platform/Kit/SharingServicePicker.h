#pragma once

#include "Platform/Kit/SharingService.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace kit {

// The picker of sharing services for items, shown under a view: a menu of the services that accept the items;
// choosing one performs it. Records where it was last shown, for tests.
class SharingServicePicker {
public:
    explicit SharingServicePicker(QVariantList items);

    const QVariantList& items() const { return m_items; }
    QList<std::shared_ptr<SharingService>> services() const;

    // edge: 0 min X, 1 min Y, 2 max X, 3 max Y (of rect, in view's coordinates).
    void showRelativeToRect(const QRect& rect, QWidget* view, int preferredEdge);
    bool wasShown() const { return m_shown; }
    QRect shownRect() const { return m_rect; }
    QWidget* shownView() const { return m_view.data(); }
    int shownEdge() const { return m_edge; }

    // Performs the chosen service with the items (what a click in the picker's menu does).
    bool choose(SharingService& service);
    // Tests: the menu is not popped up, only recorded.
    static void setPopsUpMenus(bool pops);

private:
    QVariantList m_items;
    bool m_shown = false;
    QRect m_rect;
    QPointer<QWidget> m_view;
    int m_edge = 0;
};

} // namespace kit

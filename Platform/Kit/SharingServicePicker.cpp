/*
 * Records where the picker was asked to appear, then runs a blocking menu with one entry per
 * sharing service that accepts the items; a triggered entry goes through choose, which can also be
 * called directly.
 */
#include "Platform/Kit/SharingServicePicker.h"

#include <QMenu>

namespace kit {

namespace {
bool& popsUpMenus() {
    static bool pops = true;
    return pops;
}
} // namespace

SharingServicePicker::SharingServicePicker(QVariantList items)
    : m_items(std::move(items)) {}

QList<std::shared_ptr<SharingService>> SharingServicePicker::services() const {
    return SharingService::sharingServicesForItems(m_items);
}

void SharingServicePicker::setPopsUpMenus(bool pops) {
    popsUpMenus() = pops;
}

void SharingServicePicker::showRelativeToRect(const QRect& rect, QWidget* view, int preferredEdge) {
    // Recorded before the early return, so the accessors report the request even when menus are
    // switched off or view is null.
    m_shown = true;
    m_rect = rect;
    m_view = view;
    m_edge = preferredEdge;
    if (!popsUpMenus() || !view)
        return;
    QMenu menu(view);
    const auto available = services();
    for (const auto& service : available) {
        QAction* action = menu.addAction(service->menuItemTitle());
        QObject::connect(action, &QAction::triggered, [this, service] { choose(*service); });
    }
    if (menu.isEmpty())
        return;
    QPoint anchor;
    // Edge 1 and unknown values take the default. QRect corners are inclusive: for a 100 by 20
    // rect at (0, 0) it gives (0, 19).
    switch (preferredEdge) {
    case 0:
        anchor = rect.topLeft();
        break;
    case 2:
        anchor = rect.topRight();
        break;
    case 3:
        anchor = rect.topLeft();
        break;
    default:
        anchor = rect.bottomLeft();
        break;
    }
    menu.exec(view->mapToGlobal(anchor));
}

bool SharingServicePicker::choose(SharingService& service) {
    return service.performWithItems(m_items);
}

} // namespace kit

/*
 * Fills the Filters menu from the document in the main window and passes the user's choices to
 * that window's filter chooser delegate. Items carry a filter's identifier, not the filter, and
 * filterOfItem looks it up again when an item is validated or chosen. The window is also found
 * anew on each call, so the menu keeps no state that could go stale when windows or filters
 * change.
 */
#include "App/Filters/FilterMenuController.h"

#include "App/Filters/FilterChooserDelegate.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"

namespace {

// The filter a menu item names by identifier, in the document window's outline; null when any link is missing.
TLOutlineFilter::Ptr filterOfItem(const kit::MenuItem* item, TLWindowController* window) {
    // An item without a string, such as "New Filter…", names no filter and yields null, as does an
    // identifier the outline no longer has.
    if (!item || !window || item->representedObject().metaType() != QMetaType::fromType<QString>())
        return nullptr;
    TLOutline* outline = window->outline();
    return outline ? outline->filterForIdentifier(item->representedObject().toString()) : nullptr;
}

} // namespace

FilterMenuController::FilterMenuController(QObject* parent)
    : QObject(parent) {
    // These names must match the action strings given to the items in menuNeedsUpdate and compared
    // in validateMenuItem.
    Responder::addAction(QStringLiteral("filterUsing:"), [this](QObject* sender) { filterUsing(sender); });
    Responder::addAction(QStringLiteral("addFilter:"), [this](QObject* sender) { addFilter(sender); });
}

TLWindowController* FilterMenuController::documentWindowController() {
    kit::Window* main = kit::Application::shared().mainWindow();
    // A window closed a moment ago may linger until it is deleted.
    return main && main->isVisible() ? qobject_cast<TLWindowController*>(main->windowController()) : nullptr;
}

// Without a document window the menu holds just "New Filter…", with no separator above it.
void FilterMenuController::menuNeedsUpdate(kit::Menu& menu) {
    menu.removeAllItems();
    if (TLWindowController* window = documentWindowController()) {
        TLOutline* outline = window->outline();
        FilterChooserDelegate* delegate = window->filterChooserDelegate();
        const TLOutlineFilter::Ptr current = delegate ? delegate->currentFilter() : nullptr;
        if (outline)
            for (const TLOutlineFilter::Ptr& filter : TLOutlineFilter::sorted(outline->filters().values())) {
                kit::MenuItem* item = menu.addItem(filter->name(), QStringLiteral("filterUsing:"));
                item->setTarget(this);
                item->setRepresentedObject(filter->identifier());
                // Compares identifiers, not pointers: an edit stores a new object under the old
                // identifier, and the check mark should survive that.
                item->setState(current && current->identifier() == filter->identifier() ? kit::ControlState::On
                                                                                          : kit::ControlState::Off);
            }
        menu.addSeparatorItem();
    }
    kit::MenuItem* add = menu.addItem(kit::localized(QStringLiteral("New Filter…")), QStringLiteral("addFilter:"));
    add->setTarget(this);
}

// An outline whose features are unknown or exclude filters disables both actions. A filter item is
// also disabled once its identifier no longer resolves.
bool FilterMenuController::validateMenuItem(kit::MenuItem& item) {
    TLWindowController* window = documentWindowController();
    TLOutline* outline = window ? window->outline() : nullptr;
    if (!outline || !outline->supportedFeatures() || !outline->supportedFeatures()->supportsFilters())
        return false;
    if (item.action() == QStringLiteral("addFilter:"))
        return true;
    if (item.action() == QStringLiteral("filterUsing:"))
        return bool(filterOfItem(&item, window));
    return false;
}

// A sender that is not a menu item, a missing window and a deleted filter all end in the beep.
// Past that point the window is known to exist, because filterOfItem returns null without one.
void FilterMenuController::filterUsing(QObject* sender) {
    TLWindowController* window = documentWindowController();
    TLOutlineFilter::Ptr filter = filterOfItem(qobject_cast<kit::MenuItem*>(sender), window);
    if (!filter) {
        kit::Application::shared().beep();
        return;
    }
    FilterChooserDelegate* delegate = window->filterChooserDelegate();
    if (!delegate)
        return;
    // With no current event there are no modifiers to read, and the filter is applied as in a
    // plain choice.
    const std::optional<Qt::KeyboardModifiers> modifiers = kit::Application::shared().currentEventModifierFlags();
    if (modifiers && modifiers->testFlag(Qt::AltModifier))
        delegate->filterChooserShouldEdit(this, filter);
    else
        delegate->filterChooserDidChoose(this, filter);
}

void FilterMenuController::addFilter(QObject*) {
    TLWindowController* window = documentWindowController();
    if (FilterChooserDelegate* delegate = window ? window->filterChooserDelegate() : nullptr)
        delegate->filterChooserShouldAddFilter(this);
}

// Sharing the selected rows as text: the Share toolbar button's picker and the File > Share submenu.

#include "App/Application/TLController.h"
#include "App/Application/TLMainMenu.h"
#include "App/Content/ContentTreeController.h"
#include "App/Window/TLWindowController.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SharingService.h"
#include "Platform/Kit/SharingServicePicker.h"
#include "Platform/Kit/ToolbarItem.h"

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcWindowSharing, "tandrel.window.sharing")

QVariantList TLWindowController::_sharableItems() {
    ContentTreeController* tree = treeController();
    if (!tree)
        return {};
    // The sorted list is used so that the text does not depend on the order in which rows were
    // selected.
    const QList<TLItemTreeNode*> nodes = tree->sortedSelectedNodes();
    // A pasteboard of its own lets the rows go through the normal copy code while the user's
    // clipboard stays untouched.
    const std::shared_ptr<kit::Pasteboard> pasteboard = kit::Pasteboard::pasteboardWithUniqueName();
    const QString type = kit::PasteboardType::String;
    kit::Error error;
    // A failure is only logged; if no text was written, the check below turns it into an empty
    // result.
    if (!tree->copyNodesToPasteboard(nodes, *pasteboard, {type}, &error))
        qCWarning(lcWindowSharing).noquote()
            << QStringLiteral("Error writing nodes to pasteboard with type %1").arg(type)
            << error.localizedDescription();
    // The text has to be taken out before the pasteboard is cleared and released.
    const QString text = pasteboard->stringForType(type);
    pasteboard->clearContents();
    pasteboard->releaseGlobally();
    // Rows without text write only their line breaks and tabs: nothing to share.
    if (text.trimmed().isEmpty())
        return {};
    // Trimming serves only the test above: the shared text keeps its leading tabs and its line
    // breaks.
    return {text};
}

void TLWindowController::share(QObject* sender) {
    // Cleared first, so that each early return leaves no items from an earlier showing.
    m_lastSharingPickerItems.clear();
    auto* view = qobject_cast<QWidget*>(sender);
    if (!view)
        return;
    const QVariantList items = _sharableItems();
    if (items.isEmpty())
        return;
    kit::SharingServicePicker picker(items);
    picker.showRelativeToRect(view->rect(), view, 1);
    m_lastSharingPickerItems = picker.wasShown() ? items : QVariantList();
}

bool TLWindowController::validateShareToolbarItem(kit::ToolbarItem&) {
    ContentTreeController* tree = treeController();
    // Asks only for a selection; building the text here would write a pasteboard at each
    // validation.
    return tree && !tree->sortedSelectedNodes().isEmpty();
}

void TLWindowController::updateShareMenuItem() {
    TLController* application = TLController::sharedController();
    kit::MenuItem* shareItem = application ? application->mainMenu().shareMenuItem.data() : nullptr;
    kit::Menu* submenu = shareItem ? shareItem->submenu() : nullptr;
    if (!submenu)
        return;
    // Emptied before the items are known, so a selection with nothing to share leaves an empty
    // submenu, not the previous services.
    submenu->removeAllItems();
    const QVariantList items = _sharableItems();
    if (items.isEmpty())
        return;
    for (const std::shared_ptr<kit::SharingService>& service : kit::SharingService::sharingServicesForItems(items)) {
        kit::MenuItem* entry = submenu->addItem(service->menuItemTitle(), QStringLiteral("shareFromMenu:"), QString());
        // The entry carries its service, which shareFromMenu takes back out to perform it.
        entry->setRepresentedObject(QVariant::fromValue(service));
    }
}

void TLWindowController::shareFromMenu(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    const auto service = item ? item->representedObject().value<std::shared_ptr<kit::SharingService>>() : nullptr;
    // The items are gathered again, so what is shared is the selection at the moment of the
    // choice, not when the submenu was filled.
    if (service)
        service->performWithItems(_sharableItems());
}

/*
 * Fills a menu, each time it asks for an update, with the names of the current document's styles.
 * The old items go first, so without a document window, an outline or a style context the menu is
 * left empty. Styles without a name are passed over, as their items would have nothing to show.
 */
#include "App/Application/NamedStyleMenuController.h"

#include "App/Filters/FilterMenuController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Kit/Menu.h"

NamedStyleMenuController::NamedStyleMenuController(QObject* parent)
    : QObject(parent) {}

void NamedStyleMenuController::menuNeedsUpdate(kit::Menu& menu) {
    menu.removeAllItems();
    TLWindowController* window = FilterMenuController::documentWindowController();
    TLOutline* outline = window ? window->outline() : nullptr;
    if (!outline || !outline->styleContext())
        return;
    for (const std::shared_ptr<VSNamedStyle>& style : outline->styleContext()->namedStyleList().styles())
        if (style && !style->name().isEmpty())
            menu.addItem(style->name(), QStringLiteral("updateNamedStyle:"));
}

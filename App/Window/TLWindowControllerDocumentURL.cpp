// Document links: the focus and the rows a link names.
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"

#include <QUrlQuery>

bool TLWindowController::openDocumentURL(const QUrl& url, kit::Error* error) {
    Q_UNUSED(error);
    const QUrlQuery query(url);
    TLOutline* outline = this->outline();
    // The focus first, so that the rows are revealed inside it.
    const QStringList focus = query.allQueryItemValues(QStringLiteral("focus"), QUrl::FullyDecoded);
    const bool keepFocus = focus.size() == 1 && focus.first() == QLatin1String("*");
    if (!keepFocus) {
        const bool clear = focus.isEmpty() || (focus.size() == 1 && focus.first() == QLatin1String("/"));
        setFocusItems(clear || !outline ? QList<TLItem*>() : outline->itemsForIdentifiers(focus));
    }
    const QStringList rows = query.allQueryItemValues(QStringLiteral("row"), QUrl::FullyDecoded);
    ContentTreeController* tree = treeController();
    TLOutlineView* view = tlContentViewController() ? tlContentViewController()->outlineView() : nullptr;
    if (!rows.isEmpty() && outline && tree && view) {
        const QList<TLItemTreeNode*> nodes = tree->nodesForObjects(outline->itemsForIdentifiers(rows));
        // A link to rows that are gone leaves the selection and the scroll position as they are.
        if (nodes.isEmpty())
            return true;
        view->revealNodes(nodes);
        tree->setSelectedNodes(nodes);
        if (view->selectedRow() >= 0)
            view->scrollRowToTop(view->selectedRow());
    }
    return true;
}

// The window and its Styles tab: the palette follows the outline, and the rows that use the chosen styles light up.
#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLView/TLOutlineView.h"

#include <QApplication>

void TLWindowController::stylesOutlineDidChange(TLOutline* outline) {
    TLStylesViewController* styles = stylesViewController();
    if (!styles)
        return;
    styles->outlineDidChangeTo(outline);
    styles->stylePaletteController()->setListener(this);
}

void TLWindowController::stylePaletteSelectionDidChange(const VSStyleList& selectedStyles) {
    TLOutlineView* view = outlineView();
    if (!view)
        return;
    // The outline keeps the keyboard while the user picks styles beside it.
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == view || view->isAncestorOf(focus)))
        focus->setFocus(Qt::OtherFocusReason);
    TLItemTreeController* tree = view->treeController();
    if (TLOutlineRow* root = tree ? view->rowForNode(tree->rootNode(), true) : nullptr)
        root->recursivelyUpdateHighlightForSelectedStyles(selectedStyles, view->newHighlightColorForSelectedStyles(),
                                                          view);
}

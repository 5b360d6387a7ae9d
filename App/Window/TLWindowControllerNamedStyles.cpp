// Named-style menu items: each applies one of the outline's basic named styles to the selected rows.
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Platform/Kit/MenuItem.h"

#include <algorithm>

namespace {
// The fold's start: no style seen yet.
constexpr int kNoStyleSeen = -2;

// The selected rows' styles. Looking only, a row without a style of its own answers its level's: asking it for
// its style would make one.
VSStyleList selectedRowStyles(ContentTreeController* tree, TLOutline* outline, bool forChange) {
    VSStyleList styles;
    if (!tree)
        return styles;
    for (TLItemTreeNode* node : tree->selectedNodes()) {
        TLItem* item = node->transitivelyRepresentedObject();
        if (!item)
            continue;
        if (forChange || item->hasStyle() || !outline)
            styles.append(item->style());
        else
            styles.append(outline->levelStyleForDepth(std::max(1, item->level())));
    }
    return styles;
}
} // namespace

// Folds one row's style into the running answer for the selection: 1 when the styles so far all
// use the named style, 0 when none does, -1 when they differ. The first style sets the answer, and
// once it is -1 it stays there. For uses, uses, does not: -2 becomes 1, stays 1, then turns to -1.
int TLWindowController::_stateForStyle(const VSStyle& style, const VSNamedStyle& namedStyle, int currentState) {
    const bool uses = style.isInfluencedByStyle(&namedStyle);
    switch (currentState) {
    case kNoStyleSeen:
        return uses ? 1 : 0;
    case 1:
        return uses ? 1 : -1;
    case 0:
        return uses ? -1 : 0;
    default:
        return -1;
    }
}

// The state is the answer for the whole selection, not for this style. Only 1 takes the named
// style away; 0 and -1 both add it, so choosing the item on a mixed selection makes it uniform.
// The check of what the style already uses keeps a second addition, or a removal of nothing, from
// reaching it.
void TLWindowController::_updateStyle(VSStyle& style, const std::shared_ptr<VSNamedStyle>& namedStyle,
                                      int currentState) {
    const bool uses = style.isInfluencedByStyle(namedStyle.get());
    if (currentState == 1 && uses)
        style.removeInheritedStyle(namedStyle);
    else if (currentState != 1 && !uses)
        style.addInheritedStyle(namedStyle);
}

bool TLWindowController::validateUpdateNamedStyleMenuItem(kit::MenuItem& item) {
    TLOutline* current = outline();
    if (!current || !current->isEditable())
        return false;
    const TLOutlineSupportedFeatures* features = current->supportedFeatures().get();
    if (!features || !features->supportsStyling())
        return false;
    // The menu item's title is the lookup key, here and in updateNamedStyle, so a title that names
    // no basic style disables the item and clears its image.
    const std::shared_ptr<VSNamedStyle> named = current->basicNamedStyleNamed(item.title());
    item.setImage(named ? named->chitWithSize(VSStyle::bestSingleChitSize(), 1.0) : QImage());
    if (!named)
        return false;
    int state = kNoStyleSeen;
    // False keeps validation from creating styles: opening the menu must not change the document.
    const VSStyleList styles = selectedRowStyles(treeController(), current, false);
    if (!styles.isEmpty()) {
        for (const std::shared_ptr<VSStyle>& style : styles)
            if (style)
                state = _stateForStyle(*style, *named, state);
        // A list holding only null styles leaves the fold at -2, which is no control state, so it
        // is shown as off.
        item.setState(kit::ControlState(state == kNoStyleSeen ? 0 : state));
        return true;
    }
    // With no row selected the item speaks for the outline's base style.
    if (const std::shared_ptr<VSStyle>& base = current->baseStyle())
        state = _stateForStyle(*base, *named, state);
    item.setState(kit::ControlState(state == kNoStyleSeen ? 0 : state));
    return !features->supportsOnlyLimitedStyling();
}

void TLWindowController::updateNamedStyle(QObject* sender) {
    TLOutline* current = outline();
    if (!current)
        return;
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    const std::shared_ptr<VSNamedStyle> named = item ? current->basicNamedStyleNamed(item->title()) : nullptr;
    if (!named)
        return;
    // The state is read once, before any row changes, so that each row is moved in the same
    // direction.
    const int state = item ? int(item->state()) : 0;
    // True asks each selected row for a style of its own, since a level's style would carry the
    // change to other rows.
    const VSStyleList styles = selectedRowStyles(treeController(), current, true);
    if (!styles.isEmpty()) {
        for (const std::shared_ptr<VSStyle>& style : styles)
            if (style)
                _updateStyle(*style, named, state);
        return;
    }
    TLOutlineView* view = m_contentViewController ? m_contentViewController->outlineView() : nullptr;
    if (view && view->canChangeOutlineStyle() && !view->supportsOnlyLimitedStyling() && current->baseStyle())
        _updateStyle(*current->baseStyle(), named, state);
}

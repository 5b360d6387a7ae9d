#pragma once

#include <Qt>

// The operations a paste or drop may use, as the model's paste reads them: copy the data in, link to the files,
// or whatever the data suggests (a menu paste). Converted to and from Qt's drop actions in one place: copy is
// Qt's copy, link its link, and generic stands for a move (from Qt) and for any offered action (to Qt).
enum TLDragOperation : int {
    TLDragOperationNone = 0,
    TLDragOperationCopy = 1,
    TLDragOperationLink = 2,
    TLDragOperationGeneric = 4,
};
using TLDragOperationMask = int;

inline TLDragOperationMask TLDragOperationMaskFromDropActions(Qt::DropActions actions) {
    TLDragOperationMask mask = TLDragOperationNone;
    if (actions & Qt::CopyAction)
        mask |= TLDragOperationCopy;
    if (actions & Qt::LinkAction)
        mask |= TLDragOperationLink;
    if (actions & Qt::MoveAction)
        mask |= TLDragOperationGeneric;
    return mask;
}

inline Qt::DropActions TLDropActionsFromDragOperationMask(TLDragOperationMask mask, Qt::DropActions offered) {
    Qt::DropActions actions;
    if (mask & TLDragOperationCopy)
        actions |= Qt::CopyAction;
    if (mask & TLDragOperationLink)
        actions |= Qt::LinkAction;
    if (mask & TLDragOperationGeneric)
        actions |= offered & (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    return actions;
}

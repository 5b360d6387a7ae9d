#pragma once

#include "Frameworks/TLModel/TLItemTreeController.h"

// The tree controller of a document window's outline: the base of the content and sections controllers, which
// add the window's behaviour through the hooks.
class TLContentItemTreeController : public TLItemTreeController {
public:
    using TLItemTreeController::TLItemTreeController;

    // Writes the rows of the nodes (their top rows) to the pasteboard as Edit > Copy does: the native item type
    // first, then each type a registered pasteboard exporter writes (a type whose exporter fails is left out).
    // False when there is nothing to write.
    virtual bool writeNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard);
};

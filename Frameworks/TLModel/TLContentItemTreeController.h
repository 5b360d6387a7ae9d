#pragma once

#include "Frameworks/TLModel/TLItemTreeController.h"

// The tree controller of a document window's outline: the base of the content and sections controllers, which
// add the window's behaviour through the hooks.
class TLContentItemTreeController : public TLItemTreeController {
public:
    using TLItemTreeController::TLItemTreeController;
};

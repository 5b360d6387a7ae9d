#pragma once

#include "Frameworks/TLModel/TLItemTreeController.h"

// The tree that scripts walk: the outline as one editor state arranges it, without a window.
class TLScriptingItemTreeController : public TLItemTreeController {
public:
    TLScriptingItemTreeController(TLEditorState* editorState, TLOutline* outline)
        : TLItemTreeController(outline, editorState) {}
};

#pragma once

#include "Frameworks/TLModel/TLItemTreeController.h"

// The tree an exporter walks: the rows under a content row, as the editor state shows them (filters and sort
// order of the window given to it).
class TLExportItemTreeController : public TLItemTreeController {
public:
    // initWithContent:; the outline is the content row's.
    explicit TLExportItemTreeController(TLItem* content, TLEditorState* editorState = nullptr);
};

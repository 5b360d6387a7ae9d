/*
 * Hands a content row and its outline to the base controller; a null row sets neither.
 */
#include "Frameworks/TLModel/TLExportItemTreeController.h"

#include "Frameworks/TLModel/TLItem.h"

TLExportItemTreeController::TLExportItemTreeController(TLItem* content, TLEditorState* editorState)
    : TLItemTreeController(content ? content->outline() : nullptr, editorState) {
    if (content)
        setContent(content);
}

#pragma once

#include "Frameworks/TLModel/TLItemLocation.h"
#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ContentTreeController;
class TLColumn;
class TLDocument;
class TLItem;
class TLItemTreeNode;
class TLWindowController;
class VSStyle;
namespace kit {
class ScriptCommand;
}

// Rows as script objects (TLItem-Scriptability.cpp): the scripting face of the model's row. Everything here reads
// the row, its document or the document's front window, and names the undo action after a change.
namespace TLItemScriptability {

// Registers the row, cell and conduit setting domain classes with the scripting core.
void bind();

std::shared_ptr<TLDocument> scriptDocument(const TLItem& item);
TLWindowController* frontWindow(const TLItem& item);
ContentTreeController* contentTreeController(const TLItem& item);

// An index in the parent's "scriptChildren"; the root row answers its document's specifier.
kit::ScriptObjectSpecifier::Ptr objectSpecifier(const TLItem& item);
// The node that shows the row: the window's, else that of the window's scripting tree.
TLItemTreeNode* scriptingValueNode(const TLItem& item);

int scriptIndex(const TLItem& item);
void setScriptIndex(TLItem& item, qint64 index);
quint32 scriptStateInColumn(const TLItem& item, const TLColumn* column);
void setScriptStateInColumn(TLItem& item, quint32 code, const TLColumn* column);

// Descendants depth first, a row before its children (kept per outline change, so reading them all stays linear).
int countOfDescendents(const TLItem& item);
TLItem* valueInDescendentsAtIndex(const TLItem& item, int index);
std::optional<TLItemLocation> convertDescendentIndexToItemLocation(const TLItem& item, int index);

// The document's columns as the front window orders them, without the status column.
QList<TLColumn*> scriptColumns(const TLDocument& document);

// Element accessors, also used by the document for its root row.
void insertInScriptChildren(TLItem& item, const kit::ScriptObject& value, int index);
void replaceInScriptChildren(TLItem& item, const kit::ScriptObject& value, int index);
void removeFromScriptChildrenAtIndex(TLItem& item, int index);
void insertInDescendents(TLItem& item, const kit::ScriptObject& value, int index);
void replaceInDescendents(TLItem& item, const kit::ScriptObject& value, int index);
void removeFromDescendentsAtIndex(TLItem& item, int index);

kit::ScriptValue handleGroupScriptCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleUngroupScriptCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleHoistScriptCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleExpandAllCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleCollapseAllCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleCopyScriptCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handlePasteScriptCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleSelectScriptCommand(TLItem& item, kit::ScriptCommand& command);
kit::ScriptValue handleReplaceScriptCommand(TLItem& item, kit::ScriptCommand& command);

// The scripting object of the row (null for none).
kit::ScriptObject scriptObject(TLItem* item);

} // namespace TLItemScriptability

// The style setter rows, columns, level styles and documents share: missing value drops the style's own values
// and named styles, a style is copied in, anything else raises "Attempt to set %@ style to something that isn't
// a style" with the noun ("a row", "a column's", ...).
void _TLScriptSetStyle(VSStyle& style, const kit::ScriptValue& value, const QString& noun);

#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QString>

#include <memory>

class TLColumn;
class TLDocument;

// Columns as script objects (TLColumn-Scriptability.cpp).
namespace TLColumnScriptability {

void bind();
std::shared_ptr<TLDocument> scriptDocument(const TLColumn& column);
// A unique ID (the column's identifier) in the document's "scriptColumns".
kit::ScriptObjectSpecifier::Ptr objectSpecifier(const TLColumn& column);
QString scriptTitle(const TLColumn& column);
// Text only ("Title must be a string"); names the undo "Change Column Title".
void setScriptTitle(TLColumn& column, const kit::ScriptValue& value);
// scriptName is the title.
inline QString scriptName(const TLColumn& column) { return scriptTitle(column); }
kit::ScriptObject scriptObject(TLColumn* column);

} // namespace TLColumnScriptability

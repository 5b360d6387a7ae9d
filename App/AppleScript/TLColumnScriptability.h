#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QList>
#include <QString>

#include <memory>

class TLColumn;
class TLDocument;
class TLEnumerationMember;
class TLOutline;
class TLSchema;
enum class TLColumnAlignment;

// Columns as script objects (TLColumn-Scriptability.cpp). Summary, sort order, width and visibility act on the
// front window's editor state; everything else on the model column.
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

// 1-based among the document's script columns; TLNotFound without a document.
int scriptIndex(const TLColumn& column);
void setScriptIndex(TLColumn& column, qint64 index);
void setScriptColumnType(TLColumn& column, quint32 code);
// Applies a make or set record, the type first.
void setScriptingProperties(TLColumn& column, const kit::ScriptValue::Record& properties);

// Sort orders: -1 'TLs1', 1 'TLs2', anything else 'TLno'; an unknown code raises "Invalid sort order: %x".
quint32 sortOrderCode(int sortOrder);
int sortOrderForCode(quint32 code);
// Alignments: left 'VTa0', centre 'VTa1', right 'VTa2', justified 'VTa3', natural and above 'VTa4'; an unknown
// code raises "Invalid alignment: %x".
quint32 alignmentCode(TLColumnAlignment alignment);
TLColumnAlignment alignmentForCode(quint32 code);

// A make's placeholder (or a column) as a new column of the schema, not yet in it; none (error 100) for an
// unknown type. A used identifier is replaced by a fresh one.
std::shared_ptr<TLColumn> _TLColumnForPlaceholder(const kit::ScriptObject& object, TLSchema* schema);
// Inserts a made column among the document's script columns (-1: last), first placing it in the front window's
// order.
void insertInScriptColumns(TLDocument& document, const kit::ScriptObject& value, int index);
// Moves the columns before the script column at the index (counted before the move), or last when the index is
// past them (-1 too), in the front window's order. No undo name.
void moveScriptColumns(TLDocument& document, const QList<TLColumn*>& columns, int index);
// Moves the pop-up values to the index of the column's list (counted before the move; -1: last). No undo name.
void moveScriptEnumerations(TLColumn& column, const QList<TLEnumerationMember*>& members, int index);

} // namespace TLColumnScriptability

// Pop-up values as script objects.
namespace TLEnumerationMemberScriptability {
void bind();
kit::ScriptObject scriptObject(TLEnumerationMember* member);
// 1-based in its list; TLNotFound without one.
int scriptIndex(const TLEnumerationMember& member);
void setScriptIndex(TLEnumerationMember& member, qint64 index);
} // namespace TLEnumerationMemberScriptability

// The outline is scripted as its document: the same specifier (its level styles are the document's element).
namespace TLOutlineScriptability {
kit::ScriptObjectSpecifier::Ptr objectSpecifier(const TLOutline& outline);
}

// A make's placeholder or a duplicate's copy as a new pop-up value of the column (not yet in its list).
std::shared_ptr<TLEnumerationMember> _TLEnumerationMemberForPlaceholder(const kit::ScriptObject& object, TLColumn& column);

#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLCell.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <memory>

class TLColumn;
class TLDocument;
class TLItem;
class VFEnumNameTable;

// Check box states as scripts see them: 0 none 'TLno', 1 unchecked 'TLS0', 2 indeterminate 'TLS1', 3 checked
// 'TLS2'. A state above 3 reads 'TLS0'; 'TLS3' is read as none; any other code raises "Invalid state: %x".
quint32 TLCheckboxStateCodeForState(unsigned state);
unsigned TLCheckboxStateForStateCode(quint32 code);
// Names by code ("none", "unchecked", "indeterminate", "checked"); '????' for an unknown name.
const VFEnumNameTable& TLCheckboxStateNameTable();

// The script object of one row's value in one column: as rich text (`text`), as a typed value (`value`) and, in
// check box columns, as a state. Made fresh for each request; it holds the row and column alive, and the one
// storage it last lent to the script text, whose edits it writes back.
class TLScriptCell : public TLCell,
                     public VSScriptTextOwner,
                     public VSTextStorageDelegate,
                     public std::enable_shared_from_this<TLScriptCell> {
public:
    TLScriptCell(std::shared_ptr<TLItem> item, std::shared_ptr<TLColumn> column); // initWithItem:column:
    ~TLScriptCell() override;
    static std::shared_ptr<TLScriptCell> make(TLItem* item, TLColumn* column);
    // Registers the cell, rich text and style classes with the scripting core.
    static void bind();

    kit::ScriptObjectSpecifier::Ptr objectSpecifier() const;
    QString scriptIdentifier() const;
    QString name() const;
    std::shared_ptr<TLDocument> document() const;

    // The script text object (none when the value can't be read).
    std::shared_ptr<VSScriptText> text();
    // nil (missing value) empties; a script text, a string or anything coercible to one.
    void setText(const kit::ScriptValue& value);
    void setAttributedText(const kit::AttributedString& text);

    kit::ScriptValue value();
    void setValue(const kit::ScriptValue& value);
    kit::ScriptValue _plainValue();
    void _setPlainValue(const kit::ScriptValue& value);

    quint32 state() const;
    void setState(quint32 code);

    kit::ScriptValue handleReplaceScriptCommand(kit::ScriptCommand& command);

    // textForProxy: a new storage of the value, lent to the script text; only the latest one writes back.
    TLTextStoragePtr textForProxy();
    const TLTextStoragePtr& lentTextStorage() const { return m_text; }

    // VSScriptTextOwner
    std::shared_ptr<VSStyledTextStorage> newTextStorageForScriptText(const VSScriptText& text,
                                                                     const QByteArray& xmlPasteboardData) const override;
    std::shared_ptr<VSStyledTextStorage> lendScriptTextStorage(const QString& key) override;
    // VSTextStorageDelegate
    void textStorageDidProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                      int changeInLength) override;

private:
    // The value as the window shows it; nullopt when it can't be read (the command's error is set). An empty
    // value is an invalid QVariant.
    std::optional<QVariant> readColumnValue() const;
    bool writeColumnValue(const QVariant& value);
    void checkTextIsAllowed() const;
    void releaseLentText();
    bool writeAndName(const QVariant& value, const char* actionName);

    std::shared_ptr<TLItem> m_itemRef;
    std::shared_ptr<TLColumn> m_columnRef;
    TLTextStoragePtr m_text;
    bool m_writingBack = false;
};

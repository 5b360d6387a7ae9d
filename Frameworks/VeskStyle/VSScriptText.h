#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class VSScriptText;
class VSStyle;
class VSStyledTextStorage;
namespace kit {
class ScriptCommand;
class UndoManager;
} // namespace kit

// An object whose rich text scripts read and edit through a VSScriptText.
class VSScriptTextOwner {
public:
    virtual ~VSScriptTextOwner() = default;
    // textStorageClassForScriptText: a storage of the owner's own class read from pasteboard data.
    virtual std::shared_ptr<VSStyledTextStorage> newTextStorageForScriptText(const VSScriptText& text,
                                                                             const QByteArray& xmlPasteboardData) const = 0;
    // The storage lent under the key: the owner follows its edits. Null when the text can't be read.
    virtual std::shared_ptr<VSStyledTextStorage> lendScriptTextStorage(const QString& key) = 0;
};

// The rich text of one property of an owner as a script object: whole-text formatting (font, size, colour),
// replace, and its plain text when a script asks for text. Every read lends the owner's text anew, so the object
// never holds a stale copy.
class VSScriptText {
public:
    VSScriptText(std::shared_ptr<VSScriptTextOwner> owner, QString key, kit::UndoManager* undoManager,
                 const void* attachmentOwner, std::shared_ptr<VSStyle> baseStyle,
                 kit::ScriptObjectSpecifier::Ptr specifier);

    // The owner's text now; null when the owner is gone or can't lend it.
    std::shared_ptr<VSStyledTextStorage> textStorage() const;
    const std::shared_ptr<VSStyle>& baseStyle() const { return m_baseStyle; }
    const void* attachmentOwner() const { return m_attachmentOwner; }
    kit::UndoManager* undoManager() const { return m_undoManager; }
    const kit::ScriptObjectSpecifier::Ptr& objectSpecifier() const { return m_specifier; }
    const std::shared_ptr<VSScriptTextOwner>& owner() const { return m_owner; }

    QString string() const;
    // The first character's (the base style's for empty text); setting applies to the whole text.
    QString fontName() const;
    void setFontName(const QString& family);
    double fontSize() const;
    void setFontSize(double size);
    QColor color() const;
    void setColor(const QColor& color);

    // "replace" with "Find" (text), "Replace" (text) and "CaseSensitive" (boolean) over the whole text.
    kit::ScriptValue handleReplaceScriptCommand(kit::ScriptCommand& command);
    // The find pattern a replace command names; false (with the command's error set) when it names none.
    struct FindPattern {
        QString findString;
        QString replaceString;
        bool caseSensitive = false;
    };
    static bool findPatternForReplaceCommand(kit::ScriptCommand& command, FindPattern* pattern);

private:
    QVariant firstCharacterValue(const char* attribute) const;
    void setWholeTextValue(const QVariant& value, const char* attribute);

    std::shared_ptr<VSScriptTextOwner> m_owner; // a script holding the text holds its owner
    QString m_key;
    kit::UndoManager* m_undoManager;
    const void* m_attachmentOwner;
    std::shared_ptr<VSStyle> m_baseStyle;
    kit::ScriptObjectSpecifier::Ptr m_specifier;
};

// One script text per owner and key while a script holds it.
class VSPropertyScriptText {
public:
    using Constructor = std::function<std::shared_ptr<VSScriptText>(
        kit::UndoManager* undoManager, const void* attachmentOwner, std::shared_ptr<VSStyle> baseStyle,
        kit::ScriptObjectSpecifier::Ptr specifier)>;
    // Builds the object with the constructor it is handed (null: no text to give).
    using Maker = std::function<std::shared_ptr<VSScriptText>(const Constructor& constructor)>;

    // The owner's script text for the key: the one still held, else a new one from makeWith.
    static std::shared_ptr<VSScriptText> instanceForObject(const std::shared_ptr<VSScriptTextOwner>& object,
                                                           const QString& key, const Maker& makeWith);
};

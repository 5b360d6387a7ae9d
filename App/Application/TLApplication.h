#pragma once

#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Platform/Foundation/Error.h"

#include <memory>

#include "Platform/Scripting/ScriptValue.h"

#include <QList>

namespace kit {
class Document;
class ScriptClassDescription;
class ScriptCommand;
} // namespace kit
class TLColumnType;
class TLDocumentTypeDescription;

// The application object: every action sent, whoever sends it, closes the undo groups it left open when it
// returns. The program makes one before launching.
class TLApplication : public VAApplication {
public:
    TLApplication();
    ~TLApplication() override;

    static TLApplication* sharedApplication();

    bool sendAction(const QString& action, kit::Responder* to = nullptr, QObject* from = nullptr) override;
    void didSendAction(const QString& action) override;

    // A new untitled document of the class, of the document controller's default type; not added to the
    // controller and without windows. Null with the initialiser's error on failure.
    static std::shared_ptr<kit::Document> newScriptingDocumentOfClass(const QString& className,
                                                                      kit::Error* error = nullptr);

    // --- Scripting (App/AppleScript/TLApplicationScripting.cpp) ---
    // The make command's new object for the key: for "orderedDocuments" a new document with the properties applied
    // (null, with the error on the current command, when it can't be made); null for other keys (the core's own).
    kit::ScriptObject newScriptingObjectOfClass(const kit::ScriptClassDescription* objectClass, const QString& key,
                                                const kit::ScriptValue& contentsValue,
                                                const kit::ScriptValue::Record& properties);
    // Built once per process and never refreshed.
    QList<std::shared_ptr<TLDocumentTypeDescription>> scriptDocumentTypes() const;
    QList<std::shared_ptr<TLDocumentTypeDescription>> scriptReadableDocumentTypes() const;
    QList<std::shared_ptr<TLDocumentTypeDescription>> scriptWritableDocumentTypes() const;
    QList<const TLColumnType*> scriptColumnTypes() const;
    kit::ScriptValue handleUnhoistScriptCommand(kit::ScriptCommand& command);
};

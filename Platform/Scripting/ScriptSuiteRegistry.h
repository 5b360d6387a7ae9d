#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Scripting/ScriptClassDescription.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace kit {

class ScriptCommand;

// One argument of a command, from the dictionary.
struct ScriptArgumentDescription {
    QString key;  // the key the command reads ("ToLocation")
    QString term; // the script's word ("to")
    FourCharCode code = 0;
    QString type; // as property types; "specifier" and "location specifier" are not evaluated
    bool optional = true;
};

// A command of the dictionary: its name (the script's term, also its command name), code, command class,
// direct parameter and arguments.
class ScriptCommandDescription {
public:
    const QString& commandName() const { return m_name; }
    quint64 appleEventCode() const { return m_code; } // event class (high word) and ID
    const QString& commandClassName() const { return m_commandClassName; }
    bool hasDirectParameter() const { return m_hasDirectParameter; }
    bool isDirectParameterOptional() const { return m_directOptional; }
    const QString& directParameterType() const { return m_directType; }
    const QList<ScriptArgumentDescription>& arguments() const { return m_arguments; }
    const ScriptArgumentDescription* argumentForKey(const QString& key) const;
    const ScriptArgumentDescription* argumentForTerm(const QString& term) const;
    const QString& resultType() const { return m_resultType; }
    // "handle<Name>ScriptCommand": the name in upper camel case ("bottom rows" gives handleBottomRowsScriptCommand).
    QString defaultHandlerName() const;

private:
    friend class ScriptSuiteRegistry;
    QString m_name;
    quint64 m_code = 0;
    QString m_commandClassName;
    bool m_hasDirectParameter = false;
    bool m_directOptional = true;
    QString m_directType;
    QList<ScriptArgumentDescription> m_arguments;
    QString m_resultType;
};

// An enumeration of the dictionary: its enumerators' terms and codes.
struct ScriptEnumerator {
    QString term;
    FourCharCode code = 0;
};
struct ScriptEnumeration {
    QString name;
    FourCharCode code = 0;
    QList<ScriptEnumerator> enumerators;
    bool containsCode(FourCharCode code) const;
    FourCharCode codeForTerm(const QString& term) const; // 0 when none
};

// The scripting dictionary of the process: the platform's standard suite, the main bundle's dictionary
// ("Resources/Scripting/ScriptingDictionary.json") and any loaded later (tests add fixture suites). Also the
// registry of command classes and the top-level object (the application) that specifiers start from.
// Main thread only; descriptions are never freed.
//
// A dictionary is a JSON object:
//   {"classes": [{"name": "document", "plural": "documents", "code": "docu", "implementation": "TLDocument",
//                 "inherits": "item",
//                 "properties": [{"name": "name", "code": "pnam", "key": "displayName", "type": "text",
//                                 "access": "r"}],
//                 "elements": [{"type": "row", "key": "scriptChildren", "access": "rw"},
//                              {"type": "row", "name": "selected rows", "key": "scriptSelectedRows"}],
//                 "respondsTo": [{"command": "save", "handler": "handleSaveScriptCommand"}]}],
//    "classExtensions": [{"extends": "application", "properties": [...], "elements": [...], "respondsTo": [...]}],
//    "commands": [{"name": "save", "code": "coresave", "class": "kit::ScriptCommand",
//                  "direct": {"type": "specifier", "optional": true},
//                  "arguments": [{"name": "in", "code": "kfil", "key": "File", "type": "file", "optional": true}],
//                  "result": "any"}],
//    "enumerations": [{"name": "note display", "code": "Vndt",
//                      "enumerators": [{"name": "inline", "code": "Vnd1"}]}]}
class ScriptSuiteRegistry {
public:
    static ScriptSuiteRegistry& shared();

    // Adds a dictionary; false with an error naming the fault when it is damaged (nothing of it is kept).
    bool loadDictionary(const QByteArray& json, Error* error = nullptr);
    // Loads the main bundle's dictionary once, when it has one.
    void loadMainBundleDictionary();

    const ScriptClassDescription* classDescriptionWithName(const QString& className) const;
    const ScriptClassDescription* classDescriptionForImplementationClass(const QString& implementationClassName) const;
    const ScriptClassDescription* classDescriptionWithAppleEventCode(FourCharCode code) const;
    const ScriptClassDescription* classDescriptionForType(std::type_index type) const;
    QList<const ScriptClassDescription*> classDescriptions() const { return m_classes; }
    // Binds an implementation type to the class implemented by that name; false when no class names it.
    bool bindImplementationType(const QString& implementationClassName, std::type_index type);

    const ScriptCommandDescription* commandDescriptionWithName(const QString& commandName) const;
    QList<const ScriptCommandDescription*> commandDescriptions() const { return m_commands; }
    const ScriptEnumeration* enumerationWithName(const QString& name) const;

    // Command classes by name ("kit::ScriptGetCommand", "TLTopRowsScriptCommand"), made per command.
    using CommandFactory = std::function<std::unique_ptr<ScriptCommand>(const ScriptCommandDescription& description)>;
    void registerCommandClass(const QString& className, CommandFactory factory);
    bool hasCommandClass(const QString& className) const { return m_commandClasses.contains(className); }
    std::unique_ptr<ScriptCommand> makeCommand(const ScriptCommandDescription& description) const;

    // The object that specifiers without a container start from (the application).
    void setTopLevelObjectProvider(std::function<ScriptObject()> provider);
    ScriptObject topLevelObject() const;

private:
    ScriptSuiteRegistry();
    bool parse(const QByteArray& json, QString* fault);

    QList<const ScriptClassDescription*> m_classes;
    QHash<QString, ScriptClassDescription*> m_classesByName;
    QHash<QString, ScriptClassDescription*> m_classesByImplementation;
    QHash<FourCharCode, ScriptClassDescription*> m_classesByCode;
    std::unordered_map<std::type_index, const ScriptClassDescription*> m_classesByType;
    QList<const ScriptCommandDescription*> m_commands;
    QHash<QString, ScriptCommandDescription*> m_commandsByName;
    QHash<QString, ScriptEnumeration*> m_enumerations;
    QHash<QString, CommandFactory> m_commandClasses;
    std::function<ScriptObject()> m_topLevelObject;
    bool m_loadedMainBundle = false;
};

} // namespace kit

#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Scripting/ScriptCommand.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kit {

namespace {

// The platform's standard suite: the base classes and the standard commands.
constexpr const char* kStandardSuite = R"json({
  "classes": [
    {"name": "item", "plural": "items", "code": "cobj"},
    {"name": "application", "plural": "applications", "code": "capp", "inherits": "item"},
    {"name": "document", "plural": "documents", "code": "docu", "inherits": "item"}
  ],
  "commands": [
    {"name": "get", "code": "coregetd", "class": "kit::ScriptGetCommand",
     "direct": {"type": "specifier", "optional": false},
     "arguments": [{"name": "as", "code": "rtyp", "key": "RequestedType", "type": "any"}], "result": "any"},
    {"name": "set", "code": "coresetd", "class": "kit::ScriptSetCommand",
     "direct": {"type": "specifier", "optional": false},
     "arguments": [{"name": "to", "code": "data", "key": "Value", "type": "any", "optional": false}]},
    {"name": "count", "code": "corecnte", "class": "kit::ScriptCountCommand",
     "direct": {"type": "specifier", "optional": false},
     "arguments": [{"name": "each", "code": "kocl", "key": "ObjectClass", "type": "any"}], "result": "integer"},
    {"name": "exists", "code": "coredoex", "class": "kit::ScriptExistsCommand",
     "direct": {"type": "specifier", "optional": false}, "result": "boolean"},
    {"name": "make", "code": "corecrel", "class": "kit::ScriptCreateCommand",
     "arguments": [{"name": "new", "code": "kocl", "key": "ObjectClass", "type": "any", "optional": false},
                   {"name": "at", "code": "insh", "key": "Location", "type": "location specifier"},
                   {"name": "with properties", "code": "prdt", "key": "KeyDictionary", "type": "record"},
                   {"name": "with data", "code": "data", "key": "ObjectData", "type": "any"}],
     "result": "specifier"},
    {"name": "delete", "code": "coredelo", "class": "kit::ScriptDeleteCommand",
     "direct": {"type": "specifier", "optional": false}},
    {"name": "duplicate", "code": "coreclon", "class": "kit::ScriptCloneCommand",
     "direct": {"type": "specifier", "optional": false},
     "arguments": [{"name": "to", "code": "insh", "key": "ToLocation", "type": "location specifier"},
                   {"name": "with properties", "code": "prdt", "key": "WithProperties", "type": "record"}],
     "result": "specifier"},
    {"name": "save", "code": "coresave", "class": "kit::ScriptCommand",
     "direct": {"type": "specifier", "optional": true},
     "arguments": [{"name": "in", "code": "kfil", "key": "File", "type": "file"},
                   {"name": "as", "code": "fltp", "key": "FileType", "type": "text"}]}
  ]
})json";

bool codeFromJSON(const QJsonValue& value, FourCharCode* code) {
    return value.isString() && fourCharCodeFromString(value.toString(), code);
}

bool eventCodeFromJSON(const QJsonValue& value, quint64* code) {
    const QString text = value.toString();
    FourCharCode eventClass = 0;
    FourCharCode eventID = 0;
    if (text.size() != 8 || !fourCharCodeFromString(text.left(4), &eventClass) ||
        !fourCharCodeFromString(text.mid(4), &eventID))
        return false;
    *code = (quint64(eventClass) << 32) | eventID;
    return true;
}

QString access(const QJsonObject& object) {
    return object.value(QStringLiteral("access")).toString(QStringLiteral("rw"));
}

} // namespace

bool ScriptEnumeration::containsCode(FourCharCode code) const {
    for (const ScriptEnumerator& enumerator : enumerators) {
        if (enumerator.code == code)
            return true;
    }
    return false;
}

FourCharCode ScriptEnumeration::codeForTerm(const QString& term) const {
    for (const ScriptEnumerator& enumerator : enumerators) {
        if (enumerator.term == term)
            return enumerator.code;
    }
    return 0;
}

const ScriptArgumentDescription* ScriptCommandDescription::argumentForKey(const QString& key) const {
    for (const ScriptArgumentDescription& argument : m_arguments) {
        if (argument.key == key)
            return &argument;
    }
    return nullptr;
}

const ScriptArgumentDescription* ScriptCommandDescription::argumentForTerm(const QString& term) const {
    for (const ScriptArgumentDescription& argument : m_arguments) {
        if (argument.term == term)
            return &argument;
    }
    return nullptr;
}

QString ScriptCommandDescription::defaultHandlerName() const {
    QString name;
    for (const QString& word : m_name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        name += word.left(1).toUpper() + word.mid(1);
    return QStringLiteral("handle") + name + QStringLiteral("ScriptCommand");
}

// --- Registry ---

ScriptSuiteRegistry& ScriptSuiteRegistry::shared() {
    static ScriptSuiteRegistry* registry = new ScriptSuiteRegistry; // lives for the process, as its descriptions
    return *registry;
}

ScriptSuiteRegistry::ScriptSuiteRegistry() {
    auto standard = [](const QString& name, auto make) {
        return std::pair<QString, CommandFactory>(name, make);
    };
    const std::pair<QString, CommandFactory> classes[] = {
        standard(QStringLiteral("kit::ScriptCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptGetCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptGetCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptSetCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptSetCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptCountCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptCountCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptExistsCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptExistsCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptCreateCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptCreateCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptDeleteCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptDeleteCommand>(&d); }),
        standard(QStringLiteral("kit::ScriptCloneCommand"),
                 [](const ScriptCommandDescription& d) { return std::make_unique<ScriptCloneCommand>(&d); }),
    };
    for (const auto& [name, factory] : classes)
        m_commandClasses.insert(name, factory);
    QString fault;
    const bool loaded = parse(QByteArray(kStandardSuite), &fault);
    Q_ASSERT_X(loaded, "ScriptSuiteRegistry", qPrintable(fault));
    Q_UNUSED(loaded);
}

bool ScriptSuiteRegistry::loadDictionary(const QByteArray& json, Error* error) {
    QString fault;
    if (parse(json, &fault))
        return true;
    Error::assign(error, Error::make(FoundationErrorDomain, ErrorCode::FileReadCorruptFile,
                                     QStringLiteral("The scripting dictionary is damaged: %1").arg(fault)));
    return false;
}

void ScriptSuiteRegistry::loadMainBundleDictionary() {
    if (m_loadedMainBundle)
        return;
    m_loadedMainBundle = true;
    auto bundle = Bundle::mainBundle();
    if (!bundle)
        return;
    QFile file(bundle->resourcePath() + QStringLiteral("/Scripting/ScriptingDictionary.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    Error error;
    if (!loadDictionary(file.readAll(), &error))
        qWarning("%s", qPrintable(error.localizedDescription()));
}

// All or nothing: the dictionary is checked whole before anything of it is kept.
bool ScriptSuiteRegistry::parse(const QByteArray& json, QString* fault) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *fault = parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not an object");
        return false;
    }
    const QJsonObject root = document.object();
    auto fail = [fault](const QString& text) {
        *fault = text;
        return false;
    };

    std::vector<std::unique_ptr<ScriptClassDescription>> newClasses;
    QHash<QString, ScriptClassDescription*> pendingByName;
    auto findClass = [&](const QString& name) -> ScriptClassDescription* {
        if (ScriptClassDescription* pending = pendingByName.value(name))
            return pending;
        return m_classesByName.value(name);
    };
    auto readKeys = [&](const QJsonObject& object, ScriptClassDescription& into, QHash<QString, QString>* respondsTo) {
        for (const QJsonValue& value : object.value(QStringLiteral("properties")).toArray()) {
            const QJsonObject property = value.toObject();
            ScriptPropertyDescription description;
            description.term = property.value(QStringLiteral("name")).toString();
            description.key = property.value(QStringLiteral("key")).toString(description.term);
            description.type = property.value(QStringLiteral("type")).toString(QStringLiteral("any"));
            description.readOnly = access(property) == QStringLiteral("r");
            if (description.term.isEmpty() || !codeFromJSON(property.value(QStringLiteral("code")), &description.code))
                return fail(QStringLiteral("property \"%1\" of \"%2\" needs a name and a four-character code")
                                .arg(description.term, into.m_className));
            into.m_properties.append(description);
        }
        for (const QJsonValue& value : object.value(QStringLiteral("elements")).toArray()) {
            const QJsonObject element = value.toObject();
            ScriptElementDescription description;
            description.className = element.value(QStringLiteral("type")).toString();
            description.key = element.value(QStringLiteral("key")).toString();
            description.term = element.value(QStringLiteral("name")).toString();
            description.readOnly = access(element) == QStringLiteral("r");
            if (description.className.isEmpty() || description.key.isEmpty())
                return fail(QStringLiteral("an element of \"%1\" needs a type and a key").arg(into.m_className));
            into.m_elements.append(description);
        }
        for (const QJsonValue& value : object.value(QStringLiteral("respondsTo")).toArray()) {
            const QJsonObject entry = value.toObject();
            const QString command = entry.value(QStringLiteral("command")).toString();
            if (command.isEmpty())
                return fail(QStringLiteral("a command \"%1\" responds to has no name").arg(into.m_className));
            respondsTo->insert(command, entry.value(QStringLiteral("handler")).toString());
        }
        return true;
    };

    for (const QJsonValue& value : root.value(QStringLiteral("classes")).toArray()) {
        const QJsonObject object = value.toObject();
        auto description = std::unique_ptr<ScriptClassDescription>(new ScriptClassDescription);
        description->m_className = object.value(QStringLiteral("name")).toString();
        description->m_pluralName =
            object.value(QStringLiteral("plural")).toString(description->m_className + QLatin1Char('s'));
        description->m_implementationClassName = object.value(QStringLiteral("implementation")).toString();
        description->m_superclassName = object.value(QStringLiteral("inherits")).toString();
        if (description->m_className.isEmpty() || !codeFromJSON(object.value(QStringLiteral("code")), &description->m_code))
            return fail(QStringLiteral("a class needs a name and a four-character code"));
        if (findClass(description->m_className))
            return fail(QStringLiteral("class \"%1\" is defined twice").arg(description->m_className));
        if (!readKeys(object, *description, &description->m_respondsTo))
            return false;
        pendingByName.insert(description->m_className, description.get());
        newClasses.push_back(std::move(description));
    }
    for (const auto& description : newClasses) {
        if (description->m_superclassName.isEmpty())
            continue;
        ScriptClassDescription* super = findClass(description->m_superclassName);
        if (!super)
            return fail(QStringLiteral("class \"%1\" inherits an unknown class \"%2\"")
                            .arg(description->m_className, description->m_superclassName));
        for (const ScriptClassDescription* ancestor = super; ancestor; ancestor = ancestor->m_superclass) {
            if (ancestor == description.get())
                return fail(QStringLiteral("class \"%1\" inherits itself").arg(description->m_className));
        }
        description->m_superclass = super;
    }

    struct Extension {
        ScriptClassDescription* target;
        ScriptClassDescription keys;
        QHash<QString, QString> respondsTo;
        QString implementation;
    };
    std::vector<std::unique_ptr<Extension>> extensions;
    for (const QJsonValue& value : root.value(QStringLiteral("classExtensions")).toArray()) {
        const QJsonObject object = value.toObject();
        auto extension = std::make_unique<Extension>();
        extension->target = findClass(object.value(QStringLiteral("extends")).toString());
        if (!extension->target)
            return fail(QStringLiteral("an extension extends an unknown class \"%1\"")
                            .arg(object.value(QStringLiteral("extends")).toString()));
        extension->keys.m_className = extension->target->m_className;
        extension->implementation = object.value(QStringLiteral("implementation")).toString();
        if (!readKeys(object, extension->keys, &extension->respondsTo))
            return false;
        extensions.push_back(std::move(extension));
    }

    std::vector<std::unique_ptr<ScriptCommandDescription>> newCommands;
    for (const QJsonValue& value : root.value(QStringLiteral("commands")).toArray()) {
        const QJsonObject object = value.toObject();
        auto command = std::make_unique<ScriptCommandDescription>();
        command->m_name = object.value(QStringLiteral("name")).toString();
        command->m_commandClassName = object.value(QStringLiteral("class")).toString(QStringLiteral("kit::ScriptCommand"));
        if (command->m_name.isEmpty() || !eventCodeFromJSON(object.value(QStringLiteral("code")), &command->m_code))
            return fail(QStringLiteral("a command needs a name and an eight-character code"));
        if (m_commandsByName.contains(command->m_name))
            return fail(QStringLiteral("command \"%1\" is defined twice").arg(command->m_name));
        if (object.contains(QStringLiteral("direct"))) {
            const QJsonObject direct = object.value(QStringLiteral("direct")).toObject();
            command->m_hasDirectParameter = true;
            command->m_directType = direct.value(QStringLiteral("type")).toString(QStringLiteral("any"));
            command->m_directOptional = direct.value(QStringLiteral("optional")).toBool(true);
        }
        for (const QJsonValue& argumentValue : object.value(QStringLiteral("arguments")).toArray()) {
            const QJsonObject argument = argumentValue.toObject();
            ScriptArgumentDescription description;
            description.term = argument.value(QStringLiteral("name")).toString();
            description.key = argument.value(QStringLiteral("key")).toString();
            description.type = argument.value(QStringLiteral("type")).toString(QStringLiteral("any"));
            description.optional = argument.value(QStringLiteral("optional")).toBool(true);
            if (description.term.isEmpty() || description.key.isEmpty() ||
                !codeFromJSON(argument.value(QStringLiteral("code")), &description.code))
                return fail(QStringLiteral("an argument of \"%1\" needs a name, a key and a four-character code")
                                .arg(command->m_name));
            command->m_arguments.append(description);
        }
        command->m_resultType = object.value(QStringLiteral("result")).toString();
        newCommands.push_back(std::move(command));
    }

    std::vector<std::unique_ptr<ScriptEnumeration>> newEnumerations;
    for (const QJsonValue& value : root.value(QStringLiteral("enumerations")).toArray()) {
        const QJsonObject object = value.toObject();
        auto enumeration = std::make_unique<ScriptEnumeration>();
        enumeration->name = object.value(QStringLiteral("name")).toString();
        if (enumeration->name.isEmpty() || !codeFromJSON(object.value(QStringLiteral("code")), &enumeration->code))
            return fail(QStringLiteral("an enumeration needs a name and a four-character code"));
        for (const QJsonValue& enumeratorValue : object.value(QStringLiteral("enumerators")).toArray()) {
            ScriptEnumerator enumerator;
            enumerator.term = enumeratorValue.toObject().value(QStringLiteral("name")).toString();
            if (!codeFromJSON(enumeratorValue.toObject().value(QStringLiteral("code")), &enumerator.code))
                return fail(QStringLiteral("an enumerator of \"%1\" needs a four-character code").arg(enumeration->name));
            enumeration->enumerators.append(enumerator);
        }
        newEnumerations.push_back(std::move(enumeration));
    }

    // Checked: keep it.
    for (auto& description : newClasses) {
        ScriptClassDescription* kept = description.release();
        m_classes.append(kept);
        m_classesByName.insert(kept->m_className, kept);
        m_classesByCode.insert(kept->m_code, kept);
        if (!kept->m_implementationClassName.isEmpty())
            m_classesByImplementation.insert(kept->m_implementationClassName, kept);
    }
    for (auto& extension : extensions) {
        ScriptClassDescription* target = extension->target;
        target->m_properties.append(extension->keys.m_properties);
        target->m_elements.append(extension->keys.m_elements);
        for (auto it = extension->respondsTo.begin(); it != extension->respondsTo.end(); ++it)
            target->m_respondsTo.insert(it.key(), it.value());
        if (!extension->implementation.isEmpty()) {
            target->m_implementationClassName = extension->implementation;
            m_classesByImplementation.insert(extension->implementation, target);
        }
    }
    for (auto& command : newCommands) {
        ScriptCommandDescription* kept = command.release();
        m_commands.append(kept);
        m_commandsByName.insert(kept->m_name, kept);
    }
    for (auto& enumeration : newEnumerations) {
        ScriptEnumeration* kept = enumeration.release();
        m_enumerations.insert(kept->name, kept);
    }
    return true;
}

const ScriptClassDescription* ScriptSuiteRegistry::classDescriptionWithName(const QString& className) const {
    return m_classesByName.value(className);
}

const ScriptClassDescription*
ScriptSuiteRegistry::classDescriptionForImplementationClass(const QString& implementationClassName) const {
    return m_classesByImplementation.value(implementationClassName);
}

const ScriptClassDescription* ScriptSuiteRegistry::classDescriptionWithAppleEventCode(FourCharCode code) const {
    return m_classesByCode.value(code);
}

const ScriptClassDescription* ScriptSuiteRegistry::classDescriptionForType(std::type_index type) const {
    auto it = m_classesByType.find(type);
    return it == m_classesByType.end() ? nullptr : it->second;
}

bool ScriptSuiteRegistry::bindImplementationType(const QString& implementationClassName, std::type_index type) {
    ScriptClassDescription* description = m_classesByImplementation.value(implementationClassName);
    if (!description)
        return false;
    m_classesByType[type] = description;
    return true;
}

const ScriptCommandDescription* ScriptSuiteRegistry::commandDescriptionWithName(const QString& commandName) const {
    return m_commandsByName.value(commandName);
}

const ScriptEnumeration* ScriptSuiteRegistry::enumerationWithName(const QString& name) const {
    return m_enumerations.value(name);
}

void ScriptSuiteRegistry::registerCommandClass(const QString& className, CommandFactory factory) {
    m_commandClasses.insert(className, std::move(factory));
}

std::unique_ptr<ScriptCommand> ScriptSuiteRegistry::makeCommand(const ScriptCommandDescription& description) const {
    auto it = m_commandClasses.constFind(description.commandClassName());
    if (it == m_commandClasses.constEnd())
        return nullptr;
    return it.value()(description);
}

void ScriptSuiteRegistry::setTopLevelObjectProvider(std::function<ScriptObject()> provider) {
    m_topLevelObject = std::move(provider);
}

ScriptObject ScriptSuiteRegistry::topLevelObject() const {
    return m_topLevelObject ? m_topLevelObject() : ScriptObject();
}

} // namespace kit

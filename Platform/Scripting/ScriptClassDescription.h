#pragma once

#include "Platform/Scripting/ScriptValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

namespace kit {

class ScriptCommand;
class ScriptCommandDescription;

// The kinds of property keys a class description lists.
enum class ScriptPropertyKind { Attribute = 0, ToOneRelationship = 1, ToManyRelationship = 2 };

// A property of a scriptable class, from the scripting dictionary.
struct ScriptPropertyDescription {
    QString key;  // the implementation's key ("scriptTitle")
    QString term; // the script's word ("title")
    FourCharCode code = 0;
    QString type; // "text", "integer", "color", a class or an enumeration name, "list of <type>"
    bool readOnly = false;
};

// A to-many relation of a scriptable class: elements of one class under a key.
struct ScriptElementDescription {
    QString key;       // "scriptChildren"
    QString className; // the elements' class term ("row")
    QString term;      // a word of its own, for a second relation of the same class; empty: the class's words
    bool readOnly = false;
};

// Accessors an implementation class registers for its keys (see ScriptClassBinding); each is optional.
struct ScriptPropertyAccessors {
    std::function<ScriptValue(void* object)> get;
    std::function<void(void* object, const ScriptValue& value)> set;
};
struct ScriptElementAccessors {
    std::function<QList<ScriptObject>(void* container)> valuesFor;                             // required
    std::function<ScriptObject(void* container, int index)> valueInAtIndex;                    // valueIn<Key>AtIndex
    std::function<ScriptObject(void* container, const ScriptValue& uniqueID)> valueInWithUniqueID;
    std::function<ScriptObject(void* container, const QString& name)> valueInWithName;
    // insertIn<Key>(value, index); index -1 when the script gave none (insertIn<Key>(value))
    std::function<void(void* container, const ScriptObject& value, int index)> insertIn;
    std::function<void(void* container, int index)> removeFromAtIndex;                         // removeFrom<Key>AtIndex
    std::function<void(void* container, const ScriptObject& value, int index)> replaceIn;      // replaceIn<Key>(value, index)
    // set<Key>: a "set" of the whole relation (the value as the script gave it, usually a list)
    std::function<void(void* container, const ScriptValue& value)> setAll;
};

// What an implementation class supplies to the core: its type, its accessors and its hooks.
struct ScriptClassImplementation {
    std::type_index type = std::type_index(typeid(void));
    // Converts a pointer of this class to one of the superclass's implementation type.
    std::function<void*(void*)> upcast;
    QHash<QString, ScriptPropertyAccessors> properties;
    QHash<QString, ScriptElementAccessors> elements;
    // handle<Name>ScriptCommand by name
    QHash<QString, std::function<ScriptValue(void* object, ScriptCommand& command)>> handlers;
    std::function<std::shared_ptr<const ScriptObjectSpecifier>(void* object)> objectSpecifier;
    // indicesOfObjectsByEvaluatingObjectSpecifier: indices of the container's elements, or nullopt to let the
    // core evaluate the specifier itself.
    std::function<std::optional<QList<int>>(void* container, const ScriptObjectSpecifier& specifier)>
        indicesOfObjectsByEvaluatingObjectSpecifier;
    // The class's own way to stand for a new object of a make command (its placeholder factory).
    std::function<ScriptObject(const ScriptClassDescription* targetClass)> newPlaceholder;
    // The container's newScriptingObjectOfClass(class, key, contents, properties): the new object, or null to
    // let the core use the class's placeholder.
    std::function<ScriptObject(void* container, const ScriptClassDescription* objectClass, const QString& key,
                               const ScriptValue& contents, const ScriptValue::Record& properties)>
        newScriptingObjectOfClass;
    // copyWithZone: the copy (usually a placeholder) a duplicate command inserts.
    std::function<ScriptObject(void* object)> copy;
    // setScriptingProperties, when the class applies them itself (properties keyed by key).
    std::function<void(void* object, const ScriptValue::Record& properties)> setScriptingProperties;
    // The object as a value of a plain type ("text", ...) for coercion; nullopt when it has no such form.
    std::function<std::optional<ScriptValue>(void* object, const QString& toClass)> coerceToClass;
};

// The description of one scriptable class, from the scripting dictionary, with its implementation's accessors.
// Descriptions live for the process (never freed), so they may key tables by address.
class ScriptClassDescription {
public:
    const QString& className() const { return m_className; } // the script's term: "document"
    const QString& pluralName() const { return m_pluralName; }
    const QString& implementationClassName() const { return m_implementationClassName; }
    FourCharCode appleEventCode() const { return m_code; }
    const ScriptClassDescription* superclassDescription() const { return m_superclass; }
    bool isKindOfScriptClassDescription(const ScriptClassDescription* other) const;

    // By implementation class name, by term, by code, or by the registered implementation type.
    static const ScriptClassDescription* classDescriptionForClass(const QString& implementationClassName);
    static const ScriptClassDescription* classDescriptionWithName(const QString& className);
    static const ScriptClassDescription* classDescriptionWithAppleEventCode(FourCharCode code);
    template <class T>
    static const ScriptClassDescription* forType() {
        return forType(std::type_index(typeid(T)));
    }
    static const ScriptClassDescription* forType(std::type_index type);

    // Keys, this class's and its superclasses'.
    const ScriptPropertyDescription* propertyForKey(const QString& key) const;
    const ScriptElementDescription* elementForKey(const QString& key) const;
    bool isElementKey(const QString& key) const { return elementForKey(key) != nullptr; }
    bool isReadOnlyKey(const QString& key) const;
    QString typeForKey(const QString& key) const;
    // The class of a key's elements or of a to-one property; null for attributes and unknown keys.
    const ScriptClassDescription* classDescriptionForKey(const QString& key) const;
    // A property's key for its term, or an element's key for its class's name or plural name.
    QString keyForTerm(const QString& term) const;
    QString keyWithAppleEventCode(FourCharCode code) const;
    // The key of the first element relation whose class is the given class or one of its superclasses.
    QString elementKeyForClassDescription(const ScriptClassDescription* elementClass) const;
    // The property key holding the objects' unique ID ('ID  ') or name ('pnam'); empty when none.
    QString uniqueIDKey() const;
    QString nameKey() const;

    // Property keys of a kind (inherited first). Computed once per description and kind after the program's
    // start-up installs its memo; before that, a fresh list each call.
    std::shared_ptr<const QStringList> keysForPropertyDescriptionKind(ScriptPropertyKind kind) const;
    // The replaceable implementation of keysForPropertyDescriptionKind and its type encoding. exchange answers the
    // implementation in force and installs the replacement, or answers null and installs nothing when the
    // encodings differ.
    using KeysForPropertyDescriptionKind = std::shared_ptr<const QStringList> (*)(const ScriptClassDescription&,
                                                                                   ScriptPropertyKind);
    static const char* keysForPropertyDescriptionKindTypeEncoding();
    static KeysForPropertyDescriptionKind exchangeKeysForPropertyDescriptionKind(KeysForPropertyDescriptionKind replacement,
                                                                                const char* typeEncoding);

    // Commands: the handler name for a command this class responds to, else empty.
    QString handlerNameForCommand(const ScriptCommandDescription& command) const;

    // The implementation's accessors (filled by ScriptClassBinding). Search walks to the superclasses.
    ScriptClassImplementation& implementation() const { return m_implementation; }
    const ScriptPropertyAccessors* propertyAccessors(const QString& key, const ScriptClassDescription** owner) const;
    const ScriptElementAccessors* elementAccessors(const QString& key, const ScriptClassDescription** owner) const;
    // Converts a pointer of this class's implementation type to the type of `ancestor` (this class or one of
    // its superclasses); null when a link of the chain has no upcast.
    void* upcastTo(void* object, const ScriptClassDescription* ancestor) const;

    QList<ScriptPropertyDescription> ownProperties() const { return m_properties; }
    QList<ScriptElementDescription> ownElements() const { return m_elements; }

private:
    friend class ScriptSuiteRegistry;
    ScriptClassDescription() = default;
    static std::shared_ptr<const QStringList> computeKeysForPropertyDescriptionKind(const ScriptClassDescription& self,
                                                                                    ScriptPropertyKind kind);

    QString m_className;
    QString m_pluralName;
    QString m_implementationClassName;
    QString m_superclassName;
    FourCharCode m_code = 0;
    const ScriptClassDescription* m_superclass = nullptr;
    QList<ScriptPropertyDescription> m_properties;
    QList<ScriptElementDescription> m_elements;
    QHash<QString, QString> m_respondsTo; // command name -> handler name
    mutable ScriptClassImplementation m_implementation;
};

} // namespace kit

#pragma once

#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QString>

#include <optional>

namespace kit {

// Key access on scriptable objects through the accessors their classes registered. A key no accessor serves,
// a read-only key written or a value of the wrong kind raises kit::Exception (OperationNotSupportedForKeyException
// or InvalidArgumentException), which a command answers as a script error.

ScriptValue valueForKey(const ScriptObject& object, const QString& key);
void setValueForKey(const ScriptObject& object, const QString& key, const ScriptValue& value);
QList<ScriptObject> elementsForKey(const ScriptObject& container, const QString& key);
int countOfKey(const ScriptObject& container, const QString& key);
// Null when there is no such element.
ScriptObject valueInKeyAtIndex(const ScriptObject& container, const QString& key, int index);
ScriptObject valueInKeyWithUniqueID(const ScriptObject& container, const QString& key, const ScriptValue& uniqueID);
ScriptObject valueInKeyWithName(const ScriptObject& container, const QString& key, const QString& name);
// index -1: no index given (insertIn<Key> without one; the container appends, or places as it sees fit).
void insertInKey(const ScriptObject& container, const QString& key, const ScriptObject& value, int index = -1);
void removeFromKeyAtIndex(const ScriptObject& container, const QString& key, int index);
void replaceInKey(const ScriptObject& container, const QString& key, const ScriptObject& value, int index);
// Each entry (keyed by key or term) coerced to its property's type and set, unless the class applies them itself.
void setScriptingProperties(const ScriptObject& object, const ScriptValue::Record& properties);
// The properties record keyed by the class's keys (terms translated); unknown names raise.
ScriptValue::Record scriptingPropertiesByKey(const ScriptClassDescription* description,
                                             const ScriptValue::Record& properties);
ScriptObjectSpecifier::Ptr objectSpecifier(const ScriptObject& object);
std::optional<QList<int>> indicesOfObjectsByEvaluatingObjectSpecifier(const ScriptObject& container,
                                                                      const ScriptObjectSpecifier& specifier);

// A stand-in for an object a make or duplicate command has not made yet: the class to make, the properties the
// script gave (keyed by key) and, once the container has made the real object, that object.
class ScriptPlaceholder {
public:
    explicit ScriptPlaceholder(const ScriptClassDescription* targetClass)
        : m_targetClass(targetClass) {}
    virtual ~ScriptPlaceholder() = default;

    const ScriptClassDescription* targetClass() const { return m_targetClass; }
    const ScriptValue::Record& scriptingProperties() const { return m_properties; }
    void setScriptingProperties(const ScriptValue::Record& properties) { m_properties = properties; }
    const ScriptObject& target() const { return m_target; }
    void setTarget(const ScriptObject& target) { m_target = target; }

private:
    const ScriptClassDescription* m_targetClass;
    ScriptValue::Record m_properties;
    ScriptObject m_target;
};

// Registers the accessors of implementation class T under the dictionary's implementation class name:
//
//     kit::ScriptClassBinding<Box>("FixtureBox")
//         .inherits<Thing>()
//         .property("name", [](Box& b) { return kit::ScriptValue(b.name); }, [](Box& b, const kit::ScriptValue& v) {...})
//         .elements("boxes", {.valuesFor = ..., .insertIn = ...})
//         .handler("handleOpenScriptCommand", [](Box& b, kit::ScriptCommand& c) { return kit::ScriptValue(); });
//
// Typed element accessors get T&; see ScriptElementAccessors for the untyped ones.
template <class T>
class ScriptClassBinding {
public:
    explicit ScriptClassBinding(const QString& implementationClassName)
        : m_description(ScriptSuiteRegistry::shared().classDescriptionForImplementationClass(implementationClassName)) {
        if (m_description) {
            ScriptSuiteRegistry::shared().bindImplementationType(implementationClassName, std::type_index(typeid(T)));
            m_description->implementation().type = std::type_index(typeid(T));
        }
    }
    bool isBound() const { return m_description != nullptr; }
    const ScriptClassDescription* classDescription() const { return m_description; }

    template <class Super>
    ScriptClassBinding& inherits() {
        static_assert(std::is_base_of_v<Super, T>);
        if (m_description)
            impl().upcast = [](void* object) -> void* { return static_cast<Super*>(static_cast<T*>(object)); };
        return *this;
    }
    template <class Get>
    ScriptClassBinding& property(const QString& key, Get get) {
        if (m_description)
            impl().properties[key].get = [get](void* object) { return ScriptValue(get(*static_cast<T*>(object))); };
        return *this;
    }
    template <class Get, class Set>
    ScriptClassBinding& property(const QString& key, Get get, Set set) {
        property(key, get);
        if (m_description)
            impl().properties[key].set = [set](void* object, const ScriptValue& value) {
                set(*static_cast<T*>(object), value);
            };
        return *this;
    }
    ScriptClassBinding& elements(const QString& key, ScriptElementAccessors accessors) {
        if (m_description)
            impl().elements[key] = std::move(accessors);
        return *this;
    }
    template <class Handle>
    ScriptClassBinding& handler(const QString& name, Handle handle) {
        if (m_description)
            impl().handlers[name] = [handle](void* object, ScriptCommand& command) {
                return ScriptValue(handle(*static_cast<T*>(object), command));
            };
        return *this;
    }
    template <class Specify>
    ScriptClassBinding& objectSpecifier(Specify specify) {
        if (m_description)
            impl().objectSpecifier = [specify](void* object) -> ScriptObjectSpecifier::Ptr {
                return specify(*static_cast<T*>(object));
            };
        return *this;
    }
    ScriptClassBinding& newPlaceholder(std::function<ScriptObject(const ScriptClassDescription*)> factory) {
        if (m_description)
            impl().newPlaceholder = std::move(factory);
        return *this;
    }
    template <class Copy>
    ScriptClassBinding& copy(Copy copy) {
        if (m_description)
            impl().copy = [copy](void* object) { return ScriptObject(copy(*static_cast<T*>(object))); };
        return *this;
    }
    ScriptClassImplementation& impl() const { return m_description->implementation(); }

    // The untyped object as T (the accessors are only ever called with this class's objects).
    static T& self(void* object) { return *static_cast<T*>(object); }

private:
    const ScriptClassDescription* m_description;
};

} // namespace kit

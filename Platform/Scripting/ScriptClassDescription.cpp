/*
 * Answers lookups on a scriptable class: the keys it has, what a term or four-character code
 * stands for, and which handler or accessors serve it. Lookups start at the description itself and
 * climb m_superclass, so the nearest entry hides an inherited one of the same key. Class names are
 * resolved through ScriptSuiteRegistry::shared(), so answers about element classes and
 * relationships depend on what is registered there. Listing keys by kind goes through a
 * replaceable function, with computeKeysForPropertyDescriptionKind as the built-in one. Returned
 * pointers lead into the descriptions' own containers and last only as long as those stay
 * unchanged.
 */
#include "Platform/Scripting/ScriptClassDescription.h"

#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <cstring>

namespace kit {

namespace {

// exchangeKeysForPropertyDescriptionKind compares the caller's text with this one in full;
// changing it here turns away callers that still pass the old text.
constexpr const char* kKeysForPropertyDescriptionKindEncoding = "@24@0:8q16";

// One slot for the whole process. Null means that no replacement is installed and the built-in
// function answers.
ScriptClassDescription::KeysForPropertyDescriptionKind& keysImplementation() {
    static ScriptClassDescription::KeysForPropertyDescriptionKind implementation = nullptr;
    return implementation;
}

} // namespace

// A class counts as a kind of itself. A null argument gives false, since the loop ends before it
// could compare null.
bool ScriptClassDescription::isKindOfScriptClassDescription(const ScriptClassDescription* other) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        if (description == other)
            return true;
    }
    return false;
}

const ScriptClassDescription* ScriptClassDescription::classDescriptionForClass(const QString& implementationClassName) {
    return ScriptSuiteRegistry::shared().classDescriptionForImplementationClass(implementationClassName);
}

const ScriptClassDescription* ScriptClassDescription::classDescriptionWithName(const QString& className) {
    return ScriptSuiteRegistry::shared().classDescriptionWithName(className);
}

const ScriptClassDescription* ScriptClassDescription::classDescriptionWithAppleEventCode(FourCharCode code) {
    return ScriptSuiteRegistry::shared().classDescriptionWithAppleEventCode(code);
}

const ScriptClassDescription* ScriptClassDescription::forType(std::type_index type) {
    return ScriptSuiteRegistry::shared().classDescriptionForType(type);
}

const ScriptPropertyDescription* ScriptClassDescription::propertyForKey(const QString& key) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        for (const ScriptPropertyDescription& property : description->m_properties) {
            if (property.key == key)
                return &property;
        }
    }
    return nullptr;
}

const ScriptElementDescription* ScriptClassDescription::elementForKey(const QString& key) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        for (const ScriptElementDescription& element : description->m_elements) {
            if (element.key == key)
                return &element;
        }
    }
    return nullptr;
}

// A property wins over an element of the same key, even an inherited property over the class's own
// element, because propertyForKey climbs the whole chain first. An unknown key counts as
// read-only.
bool ScriptClassDescription::isReadOnlyKey(const QString& key) const {
    if (const ScriptPropertyDescription* property = propertyForKey(key))
        return property->readOnly;
    if (const ScriptElementDescription* element = elementForKey(key))
        return element->readOnly;
    return true;
}

// For an element this is the class of a single item. An unknown key gives an empty string.
QString ScriptClassDescription::typeForKey(const QString& key) const {
    if (const ScriptPropertyDescription* property = propertyForKey(key))
        return property->type;
    if (const ScriptElementDescription* element = elementForKey(key))
        return element->className;
    return {};
}

// Elements are asked before properties here, the reverse of typeForKey. A property whose type is
// not the name of a registered class gives null.
const ScriptClassDescription* ScriptClassDescription::classDescriptionForKey(const QString& key) const {
    if (const ScriptElementDescription* element = elementForKey(key))
        return classDescriptionWithName(element->className);
    if (const ScriptPropertyDescription* property = propertyForKey(key))
        return classDescriptionWithName(property->type);
    return nullptr;
}

// The three passes run at one level before the search climbs, so a subclass's element wins over a
// superclass's property with the same term. Within a level, properties come first, then elements
// with a term of their own, then elements named by their class.
QString ScriptClassDescription::keyForTerm(const QString& term) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        for (const ScriptPropertyDescription& property : description->m_properties) {
            if (property.term == term)
                return property.key;
        }
        for (const ScriptElementDescription& element : description->m_elements) {
            // The check for an empty term keeps an empty search term from matching an element that
            // has none.
            if (!element.term.isEmpty() && element.term == term)
                return element.key;
        }
        for (const ScriptElementDescription& element : description->m_elements) {
            const ScriptClassDescription* elementClass = classDescriptionWithName(element.className);
            // An element of class "word" without a term answers to "word" and, if that class is
            // registered with the plural "words", to "words" as well. Without a registered class
            // only the singular matches.
            if (element.term.isEmpty() &&
                (element.className == term || (elementClass && elementClass->pluralName() == term)))
                return element.key;
        }
    }
    return {};
}

QString ScriptClassDescription::keyWithAppleEventCode(FourCharCode code) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        for (const ScriptPropertyDescription& property : description->m_properties) {
            if (property.code == code)
                return property.key;
        }
        for (const ScriptElementDescription& element : description->m_elements) {
            // An element is found by the code of its class; if that class is not registered, the
            // element cannot be found this way.
            const ScriptClassDescription* elementClass = classDescriptionWithName(element.className);
            if (elementClass && elementClass->appleEventCode() == code)
                return element.key;
        }
    }
    return {};
}

// Finds the element relation that can hold objects of the given class, including subclasses of the
// declared one: a relation to "item" also accepts a class derived from "item". The nearest level
// wins, and within a level the first match in declared order, not the closest class.
QString ScriptClassDescription::elementKeyForClassDescription(const ScriptClassDescription* elementClass) const {
    if (!elementClass)
        return {};
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        // A relation with a word of its own is named by that word only.
        for (const ScriptElementDescription& element : description->m_elements) {
            if (element.term.isEmpty() &&
                elementClass->isKindOfScriptClassDescription(classDescriptionWithName(element.className)))
                return element.key;
        }
    }
    return {};
}

QString ScriptClassDescription::uniqueIDKey() const {
    // The two trailing spaces belong to the code, which needs four characters.
    return keyWithAppleEventCode(fourCharCode("ID  "));
}

QString ScriptClassDescription::nameKey() const {
    return keyWithAppleEventCode(fourCharCode("pnam"));
}

std::shared_ptr<const QStringList> ScriptClassDescription::keysForPropertyDescriptionKind(ScriptPropertyKind kind) const {
    KeysForPropertyDescriptionKind implementation = keysImplementation();
    return implementation ? implementation(*this, kind) : computeKeysForPropertyDescriptionKind(*this, kind);
}

std::shared_ptr<const QStringList>
ScriptClassDescription::computeKeysForPropertyDescriptionKind(const ScriptClassDescription& self, ScriptPropertyKind kind) {
    QStringList keys;
    QList<const ScriptClassDescription*> chain;
    // Puts the root class first, so inherited keys lead the list and a redeclared key keeps its
    // first position: a base with name, id and a subclass with name, color give name, id, color.
    for (const ScriptClassDescription* description = &self; description; description = description->m_superclass)
        chain.prepend(description);
    for (const ScriptClassDescription* description : chain) {
        if (kind == ScriptPropertyKind::ToManyRelationship) {
            for (const ScriptElementDescription& element : description->m_elements) {
                if (!keys.contains(element.key))
                    keys.append(element.key);
            }
            // To-many keys come from elements alone; the other kinds are drawn from properties
            // below.
            continue;
        }
        for (const ScriptPropertyDescription& property : description->m_properties) {
            const bool toOne = classDescriptionWithName(property.type) != nullptr;
            // A property whose type is a registered class is listed for ToOneRelationship only,
            // and one of another type for the remaining kinds only: the two sides must agree, both
            // true or both false.
            if (toOne == (kind == ScriptPropertyKind::ToOneRelationship) && !keys.contains(property.key))
                keys.append(property.key);
        }
    }
    return std::make_shared<const QStringList>(keys);
}

const char* ScriptClassDescription::keysForPropertyDescriptionKindTypeEncoding() {
    return kKeysForPropertyDescriptionKindEncoding;
}

// Installs a replacement and returns the function that answered before, so that the replacement
// can call on to it. Null means refusal, with nothing changed.
ScriptClassDescription::KeysForPropertyDescriptionKind
ScriptClassDescription::exchangeKeysForPropertyDescriptionKind(KeysForPropertyDescriptionKind replacement,
                                                               const char* typeEncoding) {
    if (!replacement || !typeEncoding || std::strcmp(typeEncoding, kKeysForPropertyDescriptionKindEncoding) != 0)
        return nullptr;
    KeysForPropertyDescriptionKind previous = keysImplementation();
    keysImplementation() = replacement;
    // The slot is null at the first exchange; returning the built-in function keeps null free to
    // mean refusal. Passing the returned pointer in again restores the earlier behaviour.
    return previous ? previous : &ScriptClassDescription::computeKeysForPropertyDescriptionKind;
}

// Declared responses are searched through the whole chain before registered handlers, so an
// inherited declaration wins over a handler that the class itself registered under the default
// name. An empty result means that the class does not handle the command.
QString ScriptClassDescription::handlerNameForCommand(const ScriptCommandDescription& command) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        auto it = description->m_respondsTo.constFind(command.commandName());
        // An empty entry declares the command without naming a handler, so the command's default
        // name is used.
        if (it != description->m_respondsTo.constEnd())
            return it.value().isEmpty() ? command.defaultHandlerName() : it.value();
    }
    // A registered handler of the default name answers too.
    const QString name = command.defaultHandlerName();
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        if (description->m_implementation.handlers.contains(name))
            return name;
    }
    return {};
}

// Accessors may come from an ancestor implemented by another C++ type. The owner tells the caller
// which one, and upcastTo can then turn the object pointer into the matching one. It may be null
// and is written only when accessors are found.
const ScriptPropertyAccessors* ScriptClassDescription::propertyAccessors(const QString& key,
                                                                         const ScriptClassDescription** owner) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        auto it = description->m_implementation.properties.constFind(key);
        if (it != description->m_implementation.properties.constEnd()) {
            if (owner)
                *owner = description;
            return &it.value();
        }
    }
    return nullptr;
}

// Works as propertyAccessors does, with the same rule for owner.
const ScriptElementAccessors* ScriptClassDescription::elementAccessors(const QString& key,
                                                                       const ScriptClassDescription** owner) const {
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        auto it = description->m_implementation.elements.constFind(key);
        if (it != description->m_implementation.elements.constEnd()) {
            if (owner)
                *owner = description;
            return &it.value();
        }
    }
    return nullptr;
}

// The object must point to this class's own implementing type: a void pointer carries no type to
// check. Casts are applied level by level, because with multiple inheritance a base can lie at
// another address: an object at 0x1000 whose base sits 16 bytes in continues as 0x1010. An
// ancestor equal to this class returns the pointer as it came.
void* ScriptClassDescription::upcastTo(void* object, const ScriptClassDescription* ancestor) const {
    void* pointer = object;
    for (const ScriptClassDescription* description = this; description; description = description->m_superclass) {
        if (description == ancestor)
            return pointer;
        // A superclass implemented by the same type shares the pointer; another type needs the registered cast.
        const ScriptClassDescription* super = description->m_superclass;
        if (super && super->m_implementation.type == description->m_implementation.type)
            continue;
        // Without a cast the climb ends here. The pointer is returned unchanged if the superclass
        // has void as its type, so there is no other type to convert to; otherwise the result is
        // null.
        if (!description->m_implementation.upcast)
            return super && super->m_implementation.type == std::type_index(typeid(void)) ? pointer : nullptr;
        pointer = description->m_implementation.upcast(pointer);
    }
    // The chain ended without meeting the ancestor.
    return nullptr;
}

} // namespace kit

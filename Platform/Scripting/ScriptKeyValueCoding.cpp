/*
 * Reads and writes properties and elements of script objects by key, going through accessor
 * functions that the objects' class descriptions hold. A call looks the key up in the description,
 * casts the object's pointer up to the class that owns the accessors, then invokes the accessor
 * with that pointer. Element functions share one lookup helper, and a key without the needed
 * accessor ends in an exception. The last functions work on whole objects: they walk from the
 * object's class up through its superclasses for a custom hook, so a subclass's hook wins over an
 * inherited one.
 */
#include "Platform/Scripting/ScriptKeyValueCoding.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"

namespace kit {

namespace {

// Never returns, so callers may use the accessors and pointers they tested right after calling it.
// The three-argument arg() fills all places in one pass, so a key that itself contains "%3" stays
// as it is. With no class description the text reads like: Setting "title" of an object is not
// supported.
[[noreturn]] void unsupported(const ScriptObject& object, const QString& key, const char* what) {
    const ScriptClassDescription* description = object.classDescription();
    throw Exception(OperationNotSupportedForKeyException,
                    QStringLiteral("%1 \"%2\" of %3 is not supported.")
                        .arg(QString::fromLatin1(what), key,
                             description ? description->className() : QStringLiteral("an object")));
}

// Answers the accessors for an element key and stores in self the pointer they must be called
// with. On return the description, accessors and self are all non-null, which is why callers
// dereference classDescription() without a test.
const ScriptElementAccessors& elementAccess(const ScriptObject& container, const QString& key, void** self,
                                            const char* what) {
    const ScriptClassDescription* description = container.classDescription();
    const ScriptClassDescription* owner = nullptr;
    const ScriptElementAccessors* accessors = description ? description->elementAccessors(key, &owner) : nullptr;
    // The accessors take an untyped pointer and belong to the class that declared the key, perhaps
    // a superclass, so the pointer has to be converted to that class first.
    void* pointer = accessors && container.pointer() ? description->upcastTo(container.pointer().get(), owner) : nullptr;
    // valuesFor is required even for inserting or removing; the other accessors are optional, and
    // callers test for them or fall back on valuesFor.
    if (!accessors || !pointer || !accessors->valuesFor)
        unsupported(container, key, what);
    *self = pointer;
    return *accessors;
}

} // namespace

ScriptValue valueForKey(const ScriptObject& object, const QString& key) {
    const ScriptClassDescription* description = object.classDescription();
    // Element keys are answered before properties, as a list of objects; a key with no elements
    // gives an empty list, not an exception.
    if (description && description->isElementKey(key)) {
        ScriptValue::List list;
        for (const ScriptObject& element : elementsForKey(object, key))
            list.append(element);
        return list;
    }
    const ScriptClassDescription* owner = nullptr;
    const ScriptPropertyAccessors* accessors = description ? description->propertyAccessors(key, &owner) : nullptr;
    void* pointer = accessors && object.pointer() ? description->upcastTo(object.pointer().get(), owner) : nullptr;
    if (!accessors || !accessors->get || !pointer)
        unsupported(object, key, "Getting");
    return accessors->get(pointer);
}

void setValueForKey(const ScriptObject& object, const QString& key, const ScriptValue& value) {
    const ScriptClassDescription* description = object.classDescription();
    if (description && description->isElementKey(key)) {
        void* self = nullptr;
        const ScriptElementAccessors& access = elementAccess(object, key, &self, "Setting");
        if (!access.setAll)
            unsupported(object, key, "Setting");
        // The elements are replaced as a whole, and the value goes to the accessor without
        // coercion here.
        access.setAll(self, value);
        return;
    }
    const ScriptClassDescription* owner = nullptr;
    const ScriptPropertyAccessors* accessors = description ? description->propertyAccessors(key, &owner) : nullptr;
    void* pointer = accessors && object.pointer() ? description->upcastTo(object.pointer().get(), owner) : nullptr;
    // The order matters: description is dereferenced last, and non-null accessors imply that it
    // exists.
    if (!accessors || !accessors->set || !pointer || description->isReadOnlyKey(key))
        unsupported(object, key, "Setting");
    ScriptValue coerced = value;
    // The value is coerced to the property's declared type before the setter runs, so a failed
    // coercion throws with the property untouched. Without a property description the value is
    // passed as given.
    if (const ScriptPropertyDescription* property = description->propertyForKey(key)) {
        std::optional<ScriptValue> converted = coerceValue(value, property->type);
        if (!converted)
            throw Exception::invalidArgument(QStringLiteral("Can't make %1 into a %2 for \"%3\".")
                                                 .arg(value.debugDescription(), property->type, property->term));
        coerced = *converted;
    }
    accessors->set(pointer, coerced);
}

QList<ScriptObject> elementsForKey(const ScriptObject& container, const QString& key) {
    void* self = nullptr;
    return elementAccess(container, key, &self, "Getting elements").valuesFor(self);
}

int countOfKey(const ScriptObject& container, const QString& key) {
    // Builds the full element list just to take its size, so the cost grows with the number of
    // elements.
    return int(elementsForKey(container, key).size());
}

ScriptObject valueInKeyAtIndex(const ScriptObject& container, const QString& key, int index) {
    void* self = nullptr;
    const ScriptElementAccessors& access = elementAccess(container, key, &self, "Getting elements");
    if (access.valueInAtIndex)
        return access.valueInAtIndex(self, index);
    const QList<ScriptObject> all = access.valuesFor(self);
    // Without an index accessor, an index out of range gives an empty object: with three elements,
    // 0 to 2 find one, while -1 and 3 don't. A class's own accessor gets the index unchecked.
    return index >= 0 && index < all.size() ? all.at(index) : ScriptObject();
}

ScriptObject valueInKeyWithUniqueID(const ScriptObject& container, const QString& key, const ScriptValue& uniqueID) {
    void* self = nullptr;
    const ScriptElementAccessors& access = elementAccess(container, key, &self, "Getting elements");
    if (access.valueInWithUniqueID)
        return access.valueInWithUniqueID(self, uniqueID);
    for (const ScriptObject& element : access.valuesFor(self)) {
        // The key is asked of each element's own class, since elements in one list may differ in
        // class. Elements whose class has no unique ID key are skipped, and the first match wins.
        const QString idKey = element.classDescription() ? element.classDescription()->uniqueIDKey() : QString();
        if (!idKey.isEmpty() && valueForKey(element, idKey) == uniqueID)
            return element;
    }
    return {};
}

ScriptObject valueInKeyWithName(const ScriptObject& container, const QString& key, const QString& name) {
    void* self = nullptr;
    const ScriptElementAccessors& access = elementAccess(container, key, &self, "Getting elements");
    if (access.valueInWithName)
        return access.valueInWithName(self, name);
    for (const ScriptObject& element : access.valuesFor(self)) {
        const QString nameKey = element.classDescription() ? element.classDescription()->nameKey() : QString();
        // Names are compared as text, exactly and with case, so "Layer" doesn't find "layer".
        if (!nameKey.isEmpty() && valueForKey(element, nameKey).toText() == name)
            return element;
    }
    return {};
}

void insertInKey(const ScriptObject& container, const QString& key, const ScriptObject& value, int index) {
    void* self = nullptr;
    const ScriptElementAccessors& access = elementAccess(container, key, &self, "Inserting");
    if (!access.insertIn || container.classDescription()->isReadOnlyKey(key))
        unsupported(container, key, "Inserting");
    // Any negative index becomes -1, so accessors have a single negative value to handle: -5
    // arrives as -1, while 0 and 4 arrive unchanged.
    access.insertIn(self, value, index < 0 ? -1 : index);
}

void removeFromKeyAtIndex(const ScriptObject& container, const QString& key, int index) {
    void* self = nullptr;
    const ScriptElementAccessors& access = elementAccess(container, key, &self, "Removing");
    if (!access.removeFromAtIndex || container.classDescription()->isReadOnlyKey(key))
        unsupported(container, key, "Removing");
    access.removeFromAtIndex(self, index);
}

void replaceInKey(const ScriptObject& container, const QString& key, const ScriptObject& value, int index) {
    void* self = nullptr;
    const ScriptElementAccessors& access = elementAccess(container, key, &self, "Replacing");
    if (!access.replaceIn || container.classDescription()->isReadOnlyKey(key))
        unsupported(container, key, "Replacing");
    access.replaceIn(self, value, index);
}

ScriptValue::Record scriptingPropertiesByKey(const ScriptClassDescription* description,
                                             const ScriptValue::Record& properties) {
    ScriptValue::Record byKey;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        QString key = it.key();
        // A name that is already a property key is kept; otherwise it is taken as a script term.
        // Without a description the names pass through untranslated.
        if (description && !description->propertyForKey(key)) {
            key = description->keyForTerm(it.key());
            // The translated key is checked again because a term may resolve to a key that isn't a
            // property.
            if (key.isEmpty() || !description->propertyForKey(key))
                throw Exception(OperationNotSupportedForKeyException,
                                QStringLiteral("%1 has no property \"%2\".").arg(description->className(), it.key()));
        }
        byKey.insert(key, it.value());
    }
    return byKey;
}

void setScriptingProperties(const ScriptObject& object, const ScriptValue::Record& properties) {
    const ScriptClassDescription* description = object.classDescription();
    // All names are resolved before anything is set, so an unknown one throws while the object is
    // still unchanged.
    const ScriptValue::Record byKey = scriptingPropertiesByKey(description, properties);
    for (const ScriptClassDescription* ancestor = description; ancestor; ancestor = ancestor->superclassDescription()) {
        if (ancestor->implementation().setScriptingProperties && object.pointer()) {
            if (void* pointer = description->upcastTo(object.pointer().get(), ancestor)) {
                ancestor->implementation().setScriptingProperties(pointer, byKey);
                // A class's hook takes over the whole record; the key-by-key setting below runs
                // just when no hook was called.
                return;
            }
        }
    }
    for (auto it = byKey.begin(); it != byKey.end(); ++it)
        setValueForKey(object, it.key(), it.value());
}

ScriptObjectSpecifier::Ptr objectSpecifier(const ScriptObject& object) {
    if (object.placeholder())
        return object.placeholder()->target() ? objectSpecifier(object.placeholder()->target()) : nullptr;
    const ScriptClassDescription* description = object.classDescription();
    for (const ScriptClassDescription* ancestor = description; ancestor; ancestor = ancestor->superclassDescription()) {
        if (ancestor->implementation().objectSpecifier && object.pointer()) {
            if (void* pointer = description->upcastTo(object.pointer().get(), ancestor))
                return ancestor->implementation().objectSpecifier(pointer);
        }
    }
    return nullptr;
}

// Lets a container class resolve a specifier itself. Nullopt means that no class in the chain
// offered to, which differs from an empty list of indices.
std::optional<QList<int>> indicesOfObjectsByEvaluatingObjectSpecifier(const ScriptObject& container,
                                                                      const ScriptObjectSpecifier& specifier) {
    const ScriptClassDescription* description = container.classDescription();
    for (const ScriptClassDescription* ancestor = description; ancestor; ancestor = ancestor->superclassDescription()) {
        if (ancestor->implementation().indicesOfObjectsByEvaluatingObjectSpecifier && container.pointer()) {
            if (void* pointer = description->upcastTo(container.pointer().get(), ancestor))
                return ancestor->implementation().indicesOfObjectsByEvaluatingObjectSpecifier(pointer, specifier);
        }
    }
    return std::nullopt;
}

} // namespace kit

/*
 * Resolves descriptions such as "row 2 of document 1" into live objects, indices or insertion
 * places. Specifiers form a chain through their container: evaluation recurses to the outermost
 * one, which starts at the registry's top-level object, and each level then applies its own key
 * and selector to what the level before it returned. Look-ups go through the key-value functions,
 * and a container that resolves specifiers itself is asked before its elements are fetched.
 * Failures come back as nullopt, with the reason kept in the specifier whose evaluation failed.
 * Positional specifiers build on the same evaluation to turn "before", "after", "beginning" or
 * "end" into a container, key and index.
 */
#include "Platform/Scripting/ScriptObjectSpecifier.h"

#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <algorithm>

namespace kit {

// Shared by the public factories, which add the selector fields afterwards and then hand the
// object out as a pointer to const.
std::shared_ptr<ScriptObjectSpecifier> ScriptObjectSpecifier::make(Kind kind, const ScriptClassDescription* containerClass,
                                                                   Ptr container, const QString& key) {
    // The constructor is private, so std::make_shared could not call it.
    auto specifier = std::shared_ptr<ScriptObjectSpecifier>(new ScriptObjectSpecifier);
    specifier->m_kind = kind;
    // The class has to be worked out before the container is moved into the specifier below. It
    // can still end up null, for instance when the container names a plain attribute, so the other
    // methods test it before use.
    if (!containerClass) {
        if (container) {
            containerClass = container->keyClassDescription();
        } else {
            const ScriptObject top = ScriptSuiteRegistry::shared().topLevelObject();
            containerClass = top.classDescription();
        }
    }
    specifier->m_containerClass = containerClass;
    specifier->m_container = std::move(container);
    specifier->m_key = key;
    return specifier;
}

ScriptObjectSpecifier::Ptr ScriptObjectSpecifier::index(const ScriptClassDescription* containerClass, Ptr container,
                                                        const QString& key, int index) {
    auto specifier = make(Kind::Index, containerClass, std::move(container), key);
    specifier->m_index = index;
    return specifier;
}

ScriptObjectSpecifier::Ptr ScriptObjectSpecifier::uniqueID(const ScriptClassDescription* containerClass, Ptr container,
                                                           const QString& key, const ScriptValue& uniqueID) {
    // The ID is kept as a script value, not as text, so the container's look-up receives it as it
    // was given.
    auto specifier = make(Kind::UniqueID, containerClass, std::move(container), key);
    specifier->m_uniqueID = uniqueID;
    return specifier;
}

ScriptObjectSpecifier::Ptr ScriptObjectSpecifier::name(const ScriptClassDescription* containerClass, Ptr container,
                                                       const QString& key, const QString& name) {
    auto specifier = make(Kind::Name, containerClass, std::move(container), key);
    specifier->m_name = name;
    return specifier;
}

ScriptObjectSpecifier::Ptr ScriptObjectSpecifier::property(const ScriptClassDescription* containerClass, Ptr container,
                                                           const QString& key) {
    return make(Kind::Property, containerClass, std::move(container), key);
}

ScriptObjectSpecifier::Ptr ScriptObjectSpecifier::range(const ScriptClassDescription* containerClass, Ptr container,
                                                        const QString& key, Ptr start, Ptr end) {
    auto specifier = make(Kind::Range, containerClass, std::move(container), key);
    specifier->m_start = std::move(start);
    specifier->m_end = std::move(end);
    return specifier;
}

// The term is tried first as a key term of the container's class, then as the name of a class
// whose elements the container holds. On failure the result is null and the message goes to fault,
// if one was passed. Nothing is evaluated here, so an element that does not exist is noticed only
// later.
ScriptObjectSpecifier::Ptr ScriptObjectSpecifier::elementByTerm(Ptr container, const QString& classTerm, Kind kind,
                                                                const ScriptValue& selector, QString* fault) {
    const ScriptClassDescription* containerClass =
        container ? container->keyClassDescription() : ScriptSuiteRegistry::shared().topLevelObject().classDescription();
    // This happens when the container names a value without a class, such as a text property, or
    // when there is no described top-level object.
    if (!containerClass) {
        if (fault)
            *fault = QStringLiteral("The container of \"%1\" is not an object.").arg(classTerm);
        return nullptr;
    }
    QString key = containerClass->keyForTerm(classTerm);
    // A class name differs from a key term: the class is looked up by name, and the container's
    // class then says which of its element keys holds objects of that class.
    if (key.isEmpty()) {
        if (const ScriptClassDescription* elementClass = ScriptClassDescription::classDescriptionWithName(classTerm))
            key = containerClass->elementKeyForClassDescription(elementClass);
    }
    if (key.isEmpty()) {
        if (fault)
            *fault = QStringLiteral("%1 has no \"%2\".").arg(containerClass->className(), classTerm);
        return nullptr;
    }
    switch (kind) {
    case Kind::Index:
        // The selector is used as it stands, counting from 0 and negative from the end: 2 names
        // the third element and -1 the last.
        return index(containerClass, std::move(container), key, int(selector.toInteger()));
    case Kind::UniqueID:
        return uniqueID(containerClass, std::move(container), key, selector);
    case Kind::Name:
        return name(containerClass, std::move(container), key, selector.toText());
    case Kind::Property:
        return property(containerClass, std::move(container), key);
    case Kind::Range: {
        const ScriptValue::List bounds = selector.toList();
        // The selector of a range is a list of exactly two indices, so a single number or a longer
        // list is refused.
        if (bounds.size() != 2) {
            if (fault)
                *fault = QStringLiteral("A range needs a first and a last index.");
            return nullptr;
        }
        // The container is copied here, not moved, because three specifiers share it and the order
        // in which the arguments are evaluated is not fixed.
        return range(containerClass, container, key, index(containerClass, container, key, int(bounds[0].toInteger())),
                     index(containerClass, container, key, int(bounds[1].toInteger())));
    }
    }
    return nullptr;
}

// Gives the class of what this specifier names, which becomes the container class of a specifier
// nested in it.
const ScriptClassDescription* ScriptObjectSpecifier::keyClassDescription() const {
    return m_containerClass ? m_containerClass->classDescriptionForKey(m_key) : nullptr;
}

// Each evaluation starts by clearing the error, so evaluationErrorNumber() speaks only for the
// latest one. Because that field is written from const methods, a specifier shared between callers
// holds just the last result.
std::optional<ScriptValue> ScriptObjectSpecifier::objectsByEvaluatingSpecifier() const {
    m_error = ScriptSpecifierError::None;
    if (!m_container) {
        const ScriptObject top = ScriptSuiteRegistry::shared().topLevelObject();
        if (top.isNull()) {
            fail(ScriptSpecifierError::NoTopLevelContainers);
            return std::nullopt;
        }
        return objectsByEvaluatingWithContainers(top);
    }
    std::optional<ScriptValue> containers = m_container->objectsByEvaluatingSpecifier();
    if (!containers) {
        // This specifier reports only that its container failed; the precise reason stays in the
        // container specifier's own error.
        fail(ScriptSpecifierError::Container);
        return std::nullopt;
    }
    return objectsByEvaluatingWithContainers(*containers);
}

std::optional<ScriptValue> ScriptObjectSpecifier::objectsByEvaluatingWithContainers(const ScriptValue& containers) const {
    m_error = ScriptSpecifierError::None;
    // With several containers the key is applied to each in turn, and the result has one entry per
    // container in the same order. An empty list of containers gives an empty list, not a failure.
    if (containers.type() == ScriptValue::Type::List) {
        ScriptValue::List results;
        for (const ScriptValue& container : containers.toList()) {
            std::optional<ScriptValue> result = objectsByEvaluatingWithContainers(container);
            // One failing container fails the whole evaluation. The nested call ran on this same
            // specifier, so the error is already set.
            if (!result)
                return std::nullopt;
            results.append(*result);
        }
        return ScriptValue(results);
    }
    const ScriptObject container = containers.toObject();
    // The container specifier may have evaluated properly but to something that is no object, such
    // as a number.
    if (container.isNull()) {
        fail(ScriptSpecifierError::Container);
        return std::nullopt;
    }
    return evaluateInContainer(container);
}

std::optional<ScriptValue> ScriptObjectSpecifier::evaluateInContainer(const ScriptObject& container) const {
    const ScriptClassDescription* description = container.classDescription();
    // The key is checked against the actual object's class, which need not be the class the
    // specifier was made with.
    if (!description || (!description->propertyForKey(m_key) && !description->isElementKey(m_key))) {
        fail(ScriptSpecifierError::UnknownKey);
        return std::nullopt;
    }
    // A property takes the value as it is; for an element key this asks for the key's value as a
    // whole, with no selection.
    if (m_kind == Kind::Property)
        return valueForKey(container, m_key);
    // Past this point the kinds select among elements, which makes no sense for a key that holds a
    // single value.
    if (!description->isElementKey(m_key)) {
        fail(ScriptSpecifierError::OperationNotSupportedForKey);
        return std::nullopt;
    }
    // Fast paths through the container's own look-ups.
    if (m_kind == Kind::UniqueID || m_kind == Kind::Name || m_kind == Kind::Index) {
        // Nullopt here means the container leaves the work to the look-ups below. If it does
        // answer, its indices are used instead, further down.
        if (!indicesOfObjectsByEvaluatingObjectSpecifier(container, *this)) {
            ScriptObject found;
            if (m_kind == Kind::UniqueID) {
                found = valueInKeyWithUniqueID(container, m_key, m_uniqueID);
            } else if (m_kind == Kind::Name) {
                found = valueInKeyWithName(container, m_key, m_name);
            } else {
                int index = m_index;
                // With 3 elements, -1 becomes 2, while -4 becomes -1 and names nothing. The count
                // is asked for only when the index is negative.
                if (index < 0)
                    index += countOfKey(container, m_key);
                found = index >= 0 ? valueInKeyAtIndex(container, m_key, index) : ScriptObject();
            }
            if (found.isNull()) {
                fail(ScriptSpecifierError::InvalidIndex);
                return std::nullopt;
            }
            return ScriptValue(found);
        }
    }
    int count = 0;
    std::optional<QList<int>> indices = indicesOfObjectsByEvaluatingWithContainer(container, &count);
    // The call has already recorded its error, so it is passed on unchanged.
    if (!indices)
        return std::nullopt;
    const QList<ScriptObject> elements = elementsForKey(container, m_key);
    ScriptValue::List objects;
    for (int index : *indices) {
        // The indices may come from the container itself, so they are checked against the elements
        // actually fetched.
        if (index < 0 || index >= elements.size()) {
            fail(ScriptSpecifierError::InvalidIndex);
            return std::nullopt;
        }
        objects.append(elements.at(index));
    }
    // A range yields a list even when it covers one element or none; the other kinds that get here
    // yield a bare object.
    if (m_kind == Kind::Range)
        return ScriptValue(objects);
    // An index, name or ID must name exactly one element, even if the container answered with
    // several indices or none.
    if (objects.size() != 1) {
        fail(ScriptSpecifierError::InvalidIndex);
        return std::nullopt;
    }
    return objects.first();
}

// Finds the position of a single element in a list the caller has already fetched. It is also
// called on the bounds of a range, with the range's container, which is why a bound's own
// container plays no part. It records no error; the caller does that on its own specifier.
std::optional<int> ScriptObjectSpecifier::indexInElements(const ScriptObject& container,
                                                          const QList<ScriptObject>& elements) const {
    const int count = int(elements.size());
    switch (m_kind) {
    case Kind::Index: {
        const int index = m_index < 0 ? m_index + count : m_index;
        if (index >= 0 && index < count)
            return index;
        return std::nullopt;
    }
    case Kind::UniqueID: {
        const ScriptObject found = valueInKeyWithUniqueID(container, m_key, m_uniqueID);
        // The look-up returns an object, so its position is found by comparing it with the fetched
        // elements; an object not among them counts as not found.
        const int index = found ? int(elements.indexOf(found)) : -1;
        return index >= 0 ? std::optional<int>(index) : std::nullopt;
    }
    case Kind::Name: {
        const ScriptObject found = valueInKeyWithName(container, m_key, m_name);
        const int index = found ? int(elements.indexOf(found)) : -1;
        return index >= 0 ? std::optional<int>(index) : std::nullopt;
    }
    // Neither kind names one single position, so neither can serve as the bound of a range.
    case Kind::Property:
    case Kind::Range:
        break;
    }
    return std::nullopt;
}

std::optional<QList<int>> ScriptObjectSpecifier::indicesOfObjectsByEvaluatingWithContainer(const ScriptObject& container,
                                                                                           int* count) const {
    m_error = ScriptSpecifierError::None;
    const ScriptClassDescription* description = container.classDescription();
    if (!description || !description->isElementKey(m_key)) {
        fail(ScriptSpecifierError::UnknownKey);
        return std::nullopt;
    }
    if (std::optional<QList<int>> answered = kit::indicesOfObjectsByEvaluatingObjectSpecifier(container, *this)) {
        // The container answered without its elements being fetched, so the number is asked for
        // separately.
        if (count)
            *count = countOfKey(container, m_key);
        return answered;
    }
    const QList<ScriptObject> elements = elementsForKey(container, m_key);
    const int total = int(elements.size());
    if (count)
        *count = total;
    QList<int> indices;
    switch (m_kind) {
    case Kind::Property:
        for (int i = 0; i < total; ++i)
            indices.append(i);
        return indices;
    case Kind::Index:
    case Kind::UniqueID:
    case Kind::Name: {
        std::optional<int> index = indexInElements(container, elements);
        if (!index) {
            fail(ScriptSpecifierError::InvalidIndex);
            return std::nullopt;
        }
        indices.append(*index);
        return indices;
    }
    case Kind::Range: {
        // An open start is the first element and an open end the last: with 5 elements, a start at
        // 2 and no end gives 2, 3 and 4.
        std::optional<int> first = m_start ? m_start->indexInElements(container, elements) : std::optional<int>(0);
        std::optional<int> last = m_end ? m_end->indexInElements(container, elements) : std::optional<int>(total - 1);
        // Without this, an empty relation with both ends open would have bounds 0 and -1, and the
        // loop below would return the indices -1 and 0.
        if (total == 0 && !m_start && !m_end)
            return indices;
        if (!first || !last) {
            fail(ScriptSpecifierError::InvalidIndex);
            return std::nullopt;
        }
        // A range given last to first names the same elements.
        for (int i = std::min(*first, *last); i <= std::max(*first, *last); ++i)
            indices.append(i);
        return indices;
    }
    }
    return std::nullopt;
}

// Compares descriptions, not the objects they lead to: "row -1" and "row 3" differ even where they
// name the same row. The last evaluation error is left out.
bool ScriptObjectSpecifier::operator==(const ScriptObjectSpecifier& other) const {
    if (m_kind != other.m_kind || m_containerClass != other.m_containerClass || m_key != other.m_key)
        return false;
    // Containers are compared by content, link by link up the chain, so separately built
    // specifiers can be equal.
    if (bool(m_container) != bool(other.m_container) || (m_container && !(*m_container == *other.m_container)))
        return false;
    // Two open bounds are equal, but an open one never equals a given one.
    auto same = [](const Ptr& a, const Ptr& b) { return a ? (b && *a == *b) : !b; };
    switch (m_kind) {
    case Kind::Index:
        return m_index == other.m_index;
    case Kind::UniqueID:
        return m_uniqueID == other.m_uniqueID;
    case Kind::Name:
        return m_name == other.m_name;
    case Kind::Property:
        return true;
    case Kind::Range:
        return same(m_start, other.m_start) && same(m_end, other.m_end);
    }
    return false;
}

QString ScriptObjectSpecifier::debugDescription() const {
    const ScriptClassDescription* keyClass = keyClassDescription();
    const QString className = keyClass ? keyClass->className() : m_key;
    QString text;
    switch (m_kind) {
    case Kind::Index:
        // Scripts count from 1, so index 1 reads as 2, while negative indices are shown as they
        // are. The sum is done in 64 bits so that the largest int does not overflow.
        text = QStringLiteral("%1 %2").arg(className).arg(m_index >= 0 ? qint64(m_index) + 1 : qint64(m_index));
        break;
    case Kind::UniqueID:
        text = QStringLiteral("%1 id %2").arg(className, m_uniqueID.debugDescription());
        break;
    case Kind::Name:
        // Both texts go into one arg() call, so a "%2" inside the class name is not taken for a
        // placeholder.
        text = QStringLiteral("%1 \"%2\"").arg(className, m_name);
        break;
    case Kind::Property: {
        const ScriptPropertyDescription* property = m_containerClass ? m_containerClass->propertyForKey(m_key) : nullptr;
        // A property reads as its own term, an element key as the plural of its class, and the
        // bare key is the last resort.
        text = property ? property->term : (keyClass ? keyClass->pluralName() : m_key);
        break;
    }
    case Kind::Range:
        text = QStringLiteral("%1 %2 thru %3")
                   .arg(keyClass ? keyClass->pluralName() : m_key,
                        m_start ? QString::number(qint64(m_start->m_index) + 1) : QStringLiteral("first"),
                        m_end ? QString::number(qint64(m_end->m_index) + 1) : QStringLiteral("last"));
        break;
    }
    // Recursion adds the containers from the inside out, and the text ends at the specifier that
    // has no container.
    if (m_container)
        text += QStringLiteral(" of ") + m_container->debugDescription();
    return text;
}

// --- Positions ---

ScriptPositionalSpecifier::Ptr ScriptPositionalSpecifier::make(Position position, ScriptObjectSpecifier::Ptr objectSpecifier) {
    auto specifier = std::make_shared<ScriptPositionalSpecifier>();
    specifier->m_position = position;
    specifier->m_specifier = std::move(objectSpecifier);
    return specifier;
}

// The outputs mean something only when the result is true, since the container and key may already
// be overwritten when a later check fails.
bool ScriptPositionalSpecifier::evaluate(const ScriptClassDescription* insertionClass, ScriptObject* container,
                                         QString* key, int* index) const {
    if (!m_specifier)
        return false;
    const ScriptObjectSpecifier& specifier = *m_specifier;
    // Tells "end of rows of X", where the key itself says where to insert, from "end of X", where
    // the key must be found from the inserted class.
    const bool isElementRelation =
        specifier.kind() == ScriptObjectSpecifier::Kind::Property && specifier.containerClassDescription() &&
        specifier.containerClassDescription()->isElementKey(specifier.key());
    if (m_position == Position::Beginning || m_position == Position::End) {
        if (isElementRelation) {
            // "end of rows of X": X's rows.
            std::optional<ScriptValue> owner = specifier.containerSpecifier()
                                                   ? specifier.containerSpecifier()->objectsByEvaluatingSpecifier()
                                                   : std::optional<ScriptValue>(ScriptSuiteRegistry::shared().topLevelObject());
            if (!owner || owner->toObject().isNull())
                return false;
            *container = owner->toObject();
            *key = specifier.key();
        } else {
            // "end of X": X's elements of the inserted class.
            std::optional<ScriptValue> owner = specifier.objectsByEvaluatingSpecifier();
            // The class description is needed to look up the element key on the next lines.
            if (!owner || owner->toObject().isNull() || !owner->toObject().classDescription())
                return false;
            *container = owner->toObject();
            *key = container->classDescription()->elementKeyForClassDescription(insertionClass);
            // No element key of this object takes the inserted class.
            if (key->isEmpty())
                return false;
        }
        *index = m_position == Position::Beginning ? 0 : -1;
        return true;
    }
    // Before or after an element: in its container's relation, next to it.
    std::optional<ScriptValue> owner = specifier.containerSpecifier()
                                           ? specifier.containerSpecifier()->objectsByEvaluatingSpecifier()
                                           : std::optional<ScriptValue>(ScriptSuiteRegistry::shared().topLevelObject());
    if (!owner || owner->toObject().isNull())
        return false;
    const ScriptObject ownerObject = owner->toObject();
    // The specifier is evaluated inside the owner found above, to get a position instead of the
    // object.
    std::optional<QList<int>> indices = specifier.indicesOfObjectsByEvaluatingWithContainer(ownerObject);
    // An empty answer is possible, for example for all elements of an empty relation, and leaves
    // nothing to insert next to.
    if (!indices || indices->isEmpty())
        return false;
    *container = ownerObject;
    *key = specifier.key();
    // For elements 2 to 4, "before" gives 2 and "after" gives 5, so the new object lands outside
    // the whole group. For a single element at 2, "replace" gives 2 itself.
    if (m_position == Position::Before)
        *index = *std::min_element(indices->begin(), indices->end());
    else
        *index = *std::max_element(indices->begin(), indices->end()) + (m_position == Position::After ? 1 : 0);
    return true;
}

QString ScriptPositionalSpecifier::debugDescription() const {
    // Indexed by the value of Position, so the order here must follow the enum.
    static const char* const names[] = {"before", "after", "beginning of", "end of", "replacing"};
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(names[int(m_position)]),
                                       m_specifier ? m_specifier->debugDescription() : QStringLiteral("?"));
}

} // namespace kit

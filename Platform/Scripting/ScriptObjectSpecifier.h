#pragma once

#include "Platform/Scripting/ScriptValue.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kit {

class ScriptClassDescription;

// Why a specifier could not be evaluated.
enum class ScriptSpecifierError {
    None = 0,
    NoTopLevelContainers = 1, // no application object to start from
    Container = 2,            // the container specifier failed
    UnknownKey = 3,           // the container class has no such key
    InvalidIndex = 4,         // no element at the index, with the name or the unique ID
    Internal = 5,
    OperationNotSupportedForKey = 6,
};

// Names objects by their place: an element of a container by index (negative from the end), unique ID or name,
// a property (for an element key: all its elements), or a range of elements. The container is another specifier,
// or none for the top-level object. Immutable but for the error its last evaluation left.
class ScriptObjectSpecifier : public std::enable_shared_from_this<ScriptObjectSpecifier> {
public:
    enum class Kind { Index, UniqueID, Name, Property, Range };
    using Ptr = std::shared_ptr<const ScriptObjectSpecifier>;

    // containerClass: the class of the container's objects (null: the container specifier's key class, or the
    // top-level object's class). Indexes count from 0.
    static Ptr index(const ScriptClassDescription* containerClass, Ptr container, const QString& key, int index);
    static Ptr uniqueID(const ScriptClassDescription* containerClass, Ptr container, const QString& key,
                        const ScriptValue& uniqueID);
    static Ptr name(const ScriptClassDescription* containerClass, Ptr container, const QString& key,
                    const QString& name);
    static Ptr property(const ScriptClassDescription* containerClass, Ptr container, const QString& key);
    // start and end are specifiers (index, name or unique ID) of the same key in the same container, their own
    // container ignored; a null one stands for the first or last element.
    static Ptr range(const ScriptClassDescription* containerClass, Ptr container, const QString& key, Ptr start,
                     Ptr end);

    // By the script's words: the element of class `classTerm` (or the property with that term) of the container.
    static Ptr elementByTerm(Ptr container, const QString& classTerm, Kind kind, const ScriptValue& selector,
                             QString* fault = nullptr);

    Kind kind() const { return m_kind; }
    const ScriptClassDescription* containerClassDescription() const { return m_containerClass; }
    const Ptr& containerSpecifier() const { return m_container; }
    const QString& key() const { return m_key; }
    int index() const { return m_index; }
    const ScriptValue& uniqueIDValue() const { return m_uniqueID; }
    const QString& nameValue() const { return m_name; }
    const Ptr& startSpecifier() const { return m_start; }
    const Ptr& endSpecifier() const { return m_end; }
    // The class of the key's elements (or of the to-one property); null for attributes.
    const ScriptClassDescription* keyClassDescription() const;

    // The object, property value or list of objects the specifier names; nullopt when it fails, with the reason
    // in evaluationErrorNumber().
    std::optional<ScriptValue> objectsByEvaluatingSpecifier() const;
    // The same starting from the given container(s) instead of the container specifier.
    std::optional<ScriptValue> objectsByEvaluatingWithContainers(const ScriptValue& containers) const;
    // The indices of the elements named within one container (an element kind or an element property); nullopt
    // when it fails. count is the number of elements.
    std::optional<QList<int>> indicesOfObjectsByEvaluatingWithContainer(const ScriptObject& container,
                                                                        int* count = nullptr) const;
    ScriptSpecifierError evaluationErrorNumber() const { return m_error; }

    bool operator==(const ScriptObjectSpecifier& other) const;
    // "row 2 of document 1" style, for messages and logs.
    QString debugDescription() const;

private:
    ScriptObjectSpecifier() = default;
    static std::shared_ptr<ScriptObjectSpecifier> make(Kind kind, const ScriptClassDescription* containerClass,
                                                       Ptr container, const QString& key);
    std::optional<ScriptValue> evaluateInContainer(const ScriptObject& container) const;
    std::optional<int> indexInElements(const ScriptObject& container, const QList<ScriptObject>& elements) const;
    void fail(ScriptSpecifierError error) const { m_error = error; }

    Kind m_kind = Kind::Property;
    const ScriptClassDescription* m_containerClass = nullptr;
    Ptr m_container;
    QString m_key;
    int m_index = 0;
    ScriptValue m_uniqueID;
    QString m_name;
    Ptr m_start;
    Ptr m_end;
    mutable ScriptSpecifierError m_error = ScriptSpecifierError::None;
};

// A place to insert at: before or after an object, or at the beginning or end of a container's elements.
class ScriptPositionalSpecifier {
public:
    enum class Position { Before, After, Beginning, End, Replace };
    using Ptr = std::shared_ptr<const ScriptPositionalSpecifier>;

    static Ptr make(Position position, ScriptObjectSpecifier::Ptr objectSpecifier);

    Position position() const { return m_position; }
    const ScriptObjectSpecifier::Ptr& objectSpecifier() const { return m_specifier; }

    // Where an object of `insertionClass` goes: the container, the element key and the index (-1: at the end).
    // False when it can't be resolved (the object does not exist, no element key takes the class).
    bool evaluate(const ScriptClassDescription* insertionClass, ScriptObject* container, QString* key,
                  int* index) const;

    QString debugDescription() const;

private:
    Position m_position = Position::End;
    ScriptObjectSpecifier::Ptr m_specifier;
};

} // namespace kit

#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>
#include <typeindex>
#include <variant>

namespace kit {

class ScriptClassDescription;
class ScriptObjectSpecifier;
class ScriptPositionalSpecifier;
class ScriptPlaceholder;

// Four-character codes of the scripting interface: first character in the most significant byte.
using FourCharCode = quint32;
constexpr FourCharCode fourCharCode(const char (&code)[5]) {
    return (FourCharCode(quint8(code[0])) << 24) | (FourCharCode(quint8(code[1])) << 16) |
           (FourCharCode(quint8(code[2])) << 8) | FourCharCode(quint8(code[3]));
}
// Four Latin-1 characters; false for anything else.
bool fourCharCodeFromString(const QString& text, FourCharCode* code);
QString stringFromFourCharCode(FourCharCode code);

// A scriptable object: a shared reference to a model object together with its class description, or a placeholder
// that stands for an object a make or duplicate command has not made yet. Compared by identity.
class ScriptObject {
public:
    ScriptObject() = default;
    ScriptObject(std::shared_ptr<void> object, const ScriptClassDescription* description);
    explicit ScriptObject(std::shared_ptr<ScriptPlaceholder> placeholder);

    // The object with the description registered for its dynamic type (for a polymorphic T), else for T; null
    // when neither is registered.
    template <class T>
    static ScriptObject of(const std::shared_ptr<T>& object);

    bool isNull() const { return !m_object && !m_placeholder; }
    explicit operator bool() const { return !isNull(); }
    const ScriptClassDescription* classDescription() const { return m_description; }
    const void* identity() const;
    const std::shared_ptr<ScriptPlaceholder>& placeholder() const { return m_placeholder; }

    // The object as T when its class or one of its superclasses is implemented by T; null otherwise (and for a
    // placeholder).
    template <class T>
    T* as() const {
        return static_cast<T*>(castTo(std::type_index(typeid(T))));
    }
    template <class T>
    std::shared_ptr<T> shared() const {
        T* object = as<T>();
        return object ? std::shared_ptr<T>(m_object, object) : nullptr;
    }
    void* castTo(std::type_index type) const;
    const std::shared_ptr<void>& pointer() const { return m_object; }

    bool operator==(const ScriptObject& other) const { return identity() == other.identity(); }
    bool operator!=(const ScriptObject& other) const { return !(*this == other); }

private:
    static const ScriptClassDescription* descriptionForType(std::type_index type);
    std::shared_ptr<void> m_object;
    const ScriptClassDescription* m_description = nullptr;
    std::shared_ptr<ScriptPlaceholder> m_placeholder;
};

// A value a script sends or receives: missing value, booleans, integers and reals, text, four-character codes,
// dates, colours (16-bit RGB lists in script form), file URLs, lists, records (keyed by property key or term),
// objects, object specifiers and positional (insertion) specifiers. An immutable value type.
class ScriptValue {
public:
    enum class Type { Missing, Boolean, Integer, Real, Text, Code, Date, Color, File, List, Record, Object, Specifier,
                      Location };
    using List = QList<ScriptValue>;
    using Record = QMap<QString, ScriptValue>;

    ScriptValue() = default; // missing value
    ScriptValue(bool value) : m_value(value) {} // NOLINT(google-explicit-constructor)
    ScriptValue(int value) : m_value(qint64(value)) {} // NOLINT
    ScriptValue(qint64 value) : m_value(value) {} // NOLINT
    ScriptValue(double value) : m_value(value) {} // NOLINT
    ScriptValue(const QString& value) : m_value(value) {} // NOLINT
    ScriptValue(const char* value) : m_value(QString::fromUtf8(value)) {} // NOLINT
    ScriptValue(const QDateTime& value) : m_value(value) {} // NOLINT
    ScriptValue(const QColor& value) : m_value(value) {} // NOLINT
    ScriptValue(const QUrl& value) : m_value(value) {} // NOLINT
    ScriptValue(const List& value) : m_value(std::make_shared<const List>(value)) {} // NOLINT
    ScriptValue(const Record& value) : m_value(std::make_shared<const Record>(value)) {} // NOLINT
    ScriptValue(const ScriptObject& value); // NOLINT; a null object is missing value
    ScriptValue(std::shared_ptr<const ScriptObjectSpecifier> value); // NOLINT
    ScriptValue(std::shared_ptr<const ScriptPositionalSpecifier> value); // NOLINT
    static ScriptValue code(FourCharCode code);
    static ScriptValue missing() { return {}; }

    Type type() const;
    bool isMissing() const { return type() == Type::Missing; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }

    // Each answers its default when the value is of another type (no coercion: see ScriptCoercionHandler).
    bool toBool() const;
    qint64 toInteger() const;
    double toReal() const; // integers too
    QString toText() const;
    FourCharCode toCode() const;
    QDateTime toDate() const;
    QColor toColor() const;
    QUrl toFile() const;
    List toList() const;     // a list's elements; empty for every other type
    Record toRecord() const;
    ScriptObject toObject() const;
    std::shared_ptr<const ScriptObjectSpecifier> toSpecifier() const;
    std::shared_ptr<const ScriptPositionalSpecifier> toLocation() const;

    bool operator==(const ScriptValue& other) const;
    bool operator!=(const ScriptValue& other) const { return !(*this == other); }

    // The script's name of the value's class ("text", "integer", "date", "list", ...; a class's name for objects).
    QString className() const;
    // For log lines and test failures.
    QString debugDescription() const;

private:
    struct CodeBox {
        FourCharCode code;
    };
    std::variant<std::monostate, bool, qint64, double, QString, CodeBox, QDateTime, QColor, QUrl,
                 std::shared_ptr<const List>, std::shared_ptr<const Record>, ScriptObject,
                 std::shared_ptr<const ScriptObjectSpecifier>, std::shared_ptr<const ScriptPositionalSpecifier>>
        m_value;
};

template <class T>
ScriptObject ScriptObject::of(const std::shared_ptr<T>& object) {
    if (!object)
        return {};
    if constexpr (std::is_polymorphic_v<T>) {
        if (const ScriptClassDescription* dynamic = descriptionForType(std::type_index(typeid(*object))))
            return ScriptObject(std::shared_ptr<void>(object, dynamic_cast<void*>(const_cast<std::remove_const_t<T>*>(object.get()))),
                                dynamic);
    }
    const ScriptClassDescription* description = descriptionForType(std::type_index(typeid(T)));
    if (!description)
        return {};
    return ScriptObject(std::shared_ptr<void>(object, const_cast<std::remove_const_t<T>*>(object.get())), description);
}

} // namespace kit

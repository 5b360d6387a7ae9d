/*
 * Carries the values and object references that scripts exchange, and converts four-character
 * codes to and from text. A ScriptValue holds one variant whose active alternative is its type;
 * the accessors read it without coercion, and equality, class names and debug text all switch on
 * that same type. An object value wraps a ScriptObject, which pairs an untyped pointer with a
 * class description, so casting back to a C++ type walks the description's superclass chain.
 * Lookups by C++ type go to the shared ScriptSuiteRegistry, so a type has to be bound there before
 * ScriptObject::of() can wrap an object of it.
 */
#include "Platform/Scripting/ScriptValue.h"

#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

namespace kit {

// Shifts each character in from the right, so the first ends up in the top byte: "docu" gives
// 0x646F6375. On failure *code keeps its old value, and a null code pointer makes this a pure
// check.
bool fourCharCodeFromString(const QString& text, FourCharCode* code) {
    if (text.size() != 4)
        return false;
    FourCharCode value = 0;
    for (QChar character : text) {
        // A character above 0xFF would spill into the byte of the one before it.
        if (character.unicode() > 0xFF)
            return false;
        value = (value << 8) | character.unicode();
    }
    if (code)
        *code = value;
    return true;
}

// Reads the bytes from the top down, the reverse of fourCharCodeFromString(). The result has four
// characters even for code 0, which gives four NUL characters rather than an empty string.
QString stringFromFourCharCode(FourCharCode code) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.append(QChar(char16_t((code >> shift) & 0xFF)));
    return text;
}

// --- ScriptObject ---

ScriptObject::ScriptObject(std::shared_ptr<void> object, const ScriptClassDescription* description)
    : m_object(std::move(object))
    , m_description(m_object ? description : nullptr) {}

// m_description is declared before m_placeholder and so is initialised first; it reads the
// argument before the move empties it. Swapping the two members would leave the description null.
ScriptObject::ScriptObject(std::shared_ptr<ScriptPlaceholder> placeholder)
    : m_description(placeholder ? placeholder->targetClass() : nullptr)
    , m_placeholder(std::move(placeholder)) {}

// A constructor sets either the object or the placeholder, not both, so one address is enough to
// compare by. Two null objects share the null identity and are equal.
const void* ScriptObject::identity() const {
    return m_placeholder ? static_cast<const void*>(m_placeholder.get()) : m_object.get();
}

// Searches from the object's own class up through its superclasses for the one implemented by the
// type. A placeholder has no object behind it and gives null.
void* ScriptObject::castTo(std::type_index type) const {
    if (!m_object || !m_description)
        return nullptr;
    for (const ScriptClassDescription* ancestor = m_description; ancestor; ancestor = ancestor->superclassDescription()) {
        // The stored pointer is untyped, so the description has to convert it; a plain cast could
        // give a wrong address where a base class does not start at the object's beginning.
        if (ancestor->implementation().type == type)
            return m_description->upcastTo(m_object.get(), ancestor);
    }
    return nullptr;
}

const ScriptClassDescription* ScriptObject::descriptionForType(std::type_index type) {
    return ScriptSuiteRegistry::shared().classDescriptionForType(type);
}

// --- ScriptValue ---

ScriptValue::ScriptValue(const ScriptObject& value) {
    if (!value.isNull())
        m_value = value;
}

// A null pointer leaves the value missing, so a value of type Specifier always has a specifier
// behind it. Equality and debugDescription() dereference it on that basis.
ScriptValue::ScriptValue(std::shared_ptr<const ScriptObjectSpecifier> value) {
    if (value)
        m_value = std::move(value);
}

ScriptValue::ScriptValue(std::shared_ptr<const ScriptPositionalSpecifier> value) {
    if (value)
        m_value = std::move(value);
}

// FourCharCode is only an alias of quint32, so the CodeBox is what marks the value as a code and
// not a number.
ScriptValue ScriptValue::code(FourCharCode code) {
    ScriptValue value;
    value.m_value = CodeBox{code};
    return value;
}

// The variant's index is the type, so the enumerators of Type and the alternatives of m_value must
// stay in the same order. A new kind of value needs an entry at the same place in both, and in the
// names of className().
ScriptValue::Type ScriptValue::type() const {
    return Type(m_value.index());
}

bool ScriptValue::toBool() const {
    const bool* value = std::get_if<bool>(&m_value);
    return value && *value;
}

// Reals are not truncated here: a value of 2.5 gives 0, as any other type does.
qint64 ScriptValue::toInteger() const {
    if (const qint64* value = std::get_if<qint64>(&m_value))
        return *value;
    return 0;
}

// Integers are widened, which is exact up to 2^53 in magnitude and may round beyond.
double ScriptValue::toReal() const {
    if (const double* value = std::get_if<double>(&m_value))
        return *value;
    if (const qint64* value = std::get_if<qint64>(&m_value))
        return double(*value);
    return 0;
}

QString ScriptValue::toText() const {
    const QString* value = std::get_if<QString>(&m_value);
    return value ? *value : QString();
}

FourCharCode ScriptValue::toCode() const {
    const CodeBox* value = std::get_if<CodeBox>(&m_value);
    return value ? value->code : 0;
}

QDateTime ScriptValue::toDate() const {
    const QDateTime* value = std::get_if<QDateTime>(&m_value);
    return value ? *value : QDateTime();
}

QColor ScriptValue::toColor() const {
    const QColor* value = std::get_if<QColor>(&m_value);
    return value ? *value : QColor();
}

QUrl ScriptValue::toFile() const {
    const QUrl* value = std::get_if<QUrl>(&m_value);
    return value ? *value : QUrl();
}

// The stored pointer comes from make_shared and is not null, so it can be dereferenced once the
// type matches.
ScriptValue::List ScriptValue::toList() const {
    const auto* value = std::get_if<std::shared_ptr<const List>>(&m_value);
    return value ? **value : List();
}

ScriptValue::Record ScriptValue::toRecord() const {
    const auto* value = std::get_if<std::shared_ptr<const Record>>(&m_value);
    return value ? **value : Record();
}

ScriptObject ScriptValue::toObject() const {
    const ScriptObject* value = std::get_if<ScriptObject>(&m_value);
    return value ? *value : ScriptObject();
}

std::shared_ptr<const ScriptObjectSpecifier> ScriptValue::toSpecifier() const {
    const auto* value = std::get_if<std::shared_ptr<const ScriptObjectSpecifier>>(&m_value);
    return value ? *value : nullptr;
}

std::shared_ptr<const ScriptPositionalSpecifier> ScriptValue::toLocation() const {
    const auto* value = std::get_if<std::shared_ptr<const ScriptPositionalSpecifier>>(&m_value);
    return value ? *value : nullptr;
}

// Types must match before contents are compared, so integer 1 and real 1.0 are unequal although
// toReal() gives the same for both. Lists and records recurse through this operator for their
// elements.
bool ScriptValue::operator==(const ScriptValue& other) const {
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Missing:
        return true;
    case Type::Boolean:
        return toBool() == other.toBool();
    case Type::Integer:
        return toInteger() == other.toInteger();
    case Type::Real:
        return toReal() == other.toReal();
    case Type::Text:
        return toText() == other.toText();
    case Type::Code:
        return toCode() == other.toCode();
    case Type::Date:
        return toDate() == other.toDate();
    case Type::Color:
        return toColor() == other.toColor();
    case Type::File:
        return toFile() == other.toFile();
    case Type::List:
        return toList() == other.toList();
    case Type::Record:
        return toRecord() == other.toRecord();
    case Type::Object:
        return toObject() == other.toObject();
    case Type::Specifier:
        // Compares the specifiers themselves, not their addresses, unlike the locations below,
        // which are equal only when they share one instance.
        return *toSpecifier() == *other.toSpecifier();
    case Type::Location:
        return toLocation() == other.toLocation();
    }
    return false;
}

QString ScriptValue::className() const {
    // Indexed by Type, so the order has to follow the enumeration.
    static const char* const names[] = {"missing value", "boolean", "integer", "real", "text", "type", "date",
                                        "color", "file", "list", "record", "object", "specifier", "location specifier"};
    if (type() == Type::Object && toObject().classDescription())
        return toObject().classDescription()->className();
    return QString::fromLatin1(names[int(type())]);
}

QString ScriptValue::debugDescription() const {
    switch (type()) {
    case Type::Missing:
        return QStringLiteral("missing value");
    case Type::Boolean:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(toInteger());
    case Type::Real:
        // Fifteen significant digits hide binary rounding noise, so 0.1 prints as 0.1.
        return QString::number(toReal(), 'g', 15);
    case Type::Text:
        return QLatin1Char('"') + toText() + QLatin1Char('"');
    case Type::Code:
        return QLatin1Char('\'') + stringFromFourCharCode(toCode()) + QLatin1Char('\'');
    case Type::Date:
        return QStringLiteral("date \"%1\"").arg(toDate().toString(Qt::ISODate));
    case Type::Color: {
        const QColor color = toColor().toRgb();
        // Multiplying by 257 stretches an 8-bit channel to the full 16-bit range: 0 stays 0, 128
        // gives 32896 and 255 gives 65535.
        return QStringLiteral("{%1, %2, %3}").arg(color.red() * 257).arg(color.green() * 257).arg(color.blue() * 257);
    }
    case Type::File:
        return QStringLiteral("file \"%1\"").arg(toFile().toLocalFile());
    case Type::List: {
        QStringList parts;
        for (const ScriptValue& element : toList())
            parts << element.debugDescription();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Type::Record: {
        QStringList parts;
        const Record record = toRecord();
        // QMap iterates in key order, so equal records print alike however they were filled.
        for (auto it = record.begin(); it != record.end(); ++it)
            parts << it.key() + QLatin1Char(':') + it.value().debugDescription();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Type::Object: {
        const ScriptObject object = toObject();
        // Prefers the path that leads to the object; the bare class name is the fallback when no
        // specifier comes back.
        if (auto specifier = objectSpecifier(object))
            return specifier->debugDescription();
        const ScriptClassDescription* description = object.classDescription();
        return QStringLiteral("<%1>").arg(description ? description->className() : QStringLiteral("object"));
    }
    case Type::Specifier:
        return toSpecifier()->debugDescription();
    case Type::Location:
        return toLocation()->debugDescription();
    }
    return {};
}

} // namespace kit

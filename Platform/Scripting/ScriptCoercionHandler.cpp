/*
 * Turns a script value into the dictionary type named by a string, or answers nullopt when no
 * conversion applies. coerceValue tests type names in a fixed order: missing values and "any",
 * then lists and colours, objects with a plain form, the built-in scalar names, and last the
 * registry's enumerations and classes. It calls itself for list elements, for one-element lists
 * and for the plain form that an object's class supplies, while the helpers do the number, text
 * and colour work. The handler holds no state, so its calls need no order.
 */
#include "Platform/Scripting/ScriptCoercionHandler.h"

#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QDir>
#include <QLocale>

#include <cmath>
#include <limits>

namespace kit {

namespace {

using Type = ScriptValue::Type;

// For "number" the source decides the result: an integer stays an integer, and a boolean becomes
// the real 1 or 0.
std::optional<ScriptValue> toNumber(const ScriptValue& value, const QString& toClass) {
    const bool wantsInteger = toClass == QStringLiteral("integer");
    const bool wantsReal = toClass == QStringLiteral("real");
    double number = 0;
    switch (value.type()) {
    case Type::Integer:
        if (!wantsReal)
            return value;
        return ScriptValue(value.toReal());
    case Type::Real:
        number = value.toReal();
        break;
    case Type::Boolean:
        number = value.toBool() ? 1 : 0;
        break;
    case Type::Text: {
        const QString text = value.toText().trimmed();
        bool ok = false;
        // Whole numbers are parsed as 64-bit integers first, because a double would lose digits
        // above 2^53. Text such as "4.5" fails that parse and is read in the C locale, so the
        // decimal mark is a point whatever the user's settings.
        const qint64 integer = text.toLongLong(&ok);
        if (ok)
            return wantsReal ? ScriptValue(double(integer)) : ScriptValue(integer);
        number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // An infinity or NaN has no integer value, and casting one to qint64 would be undefined.
    if (!std::isfinite(number))
        return std::nullopt;
    if (wantsInteger) {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        const double rounded = std::round(number);
        // The bounds differ on purpose: -2^63 is exact as a double and fits, but the largest
        // qint64, 2^63 - 1, becomes 2^63 as a double, which no longer fits, hence >=.
        if (rounded < double(std::numeric_limits<qint64>::min()) || rounded >= double(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return ScriptValue(qint64(rounded));
    }
    return ScriptValue(number);
}

// An object whose class gives it a plain form (rich text as text), coerced on from that form.
std::optional<ScriptValue> objectAsPlainValue(const ScriptObject& object, const QString& toClass) {
    const ScriptClassDescription* description = object.classDescription();
    // The nearest class with a hook decides alone. When its hook answers nullopt, classes further
    // up are not asked.
    for (const ScriptClassDescription* ancestor = description; ancestor; ancestor = ancestor->superclassDescription()) {
        const auto& hook = ancestor->implementation().coerceToClass;
        if (!hook)
            continue;
        // The hook takes a pointer of its own class's type, so the object's pointer is converted
        // up the chain first.
        void* pointer = object.pointer() ? description->upcastTo(object.pointer().get(), ancestor) : nullptr;
        if (!pointer)
            return std::nullopt;
        std::optional<ScriptValue> plain = hook(pointer, toClass);
        // An object as the plain form is refused, since coerceValue would bring it straight back
        // here and could recurse without end.
        if (!plain || plain->type() == Type::Object)
            return std::nullopt;
        // The hook may answer another type than the one asked for. Text "12" given for "integer"
        // becomes 12 in this second pass.
        return ScriptCoercionHandler::sharedCoercionHandler().coerceValue(*plain, toClass);
    }
    return std::nullopt;
}

std::optional<ScriptValue> toText(const ScriptValue& value) {
    switch (value.type()) {
    case Type::Text:
        return value;
    case Type::Integer:
        return ScriptValue(QString::number(value.toInteger()));
    case Type::Real:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3", not
        // "0.30000000000000004".
        return ScriptValue(QString::number(value.toReal(), 'g', 15));
    case Type::Boolean:
        return ScriptValue(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case Type::Code:
        return ScriptValue(stringFromFourCharCode(value.toCode()));
    case Type::Date:
        return ScriptValue(value.toDate().toString(Qt::ISODate));
    case Type::File:
        return ScriptValue(value.toFile().toLocalFile());
    default:
        return std::nullopt;
    }
}

// Colours travel as lists of three 16-bit components.
std::optional<ScriptValue> toColor(const ScriptValue& value) {
    if (value.type() == Type::Color)
        return value;
    const ScriptValue::List components = value.toList();
    if (value.type() != Type::List || components.size() != 3)
        return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        // Components may be text or reals, so "65535" and 65534.6 both give 65535. The range test
        // keeps the casts to quint16 below from wrapping.
        std::optional<ScriptValue> component = toNumber(components[i], QStringLiteral("integer"));
        if (!component || component->toInteger() < 0 || component->toInteger() > 65535)
            return std::nullopt;
        rgb[i] = int(component->toInteger());
    }
    return ScriptValue(QColor::fromRgba64(quint16(rgb[0]), quint16(rgb[1]), quint16(rgb[2])));
}

// The reverse of toColor. Alpha is dropped, so white at any opacity gives {65535, 65535, 65535}.
ScriptValue::List colorComponents(const QColor& color) {
    const QRgba64 rgb = color.toRgb().rgba64();
    return {ScriptValue(int(rgb.red())), ScriptValue(int(rgb.green())), ScriptValue(int(rgb.blue()))};
}

} // namespace

ScriptCoercionHandler& ScriptCoercionHandler::sharedCoercionHandler() {
    static ScriptCoercionHandler handler;
    return handler;
}

std::optional<ScriptValue> ScriptCoercionHandler::coerceValue(const ScriptValue& value, const QString& toClass) const {
    if (value.isMissing() || toClass.isEmpty() || toClass == QStringLiteral("any"))
        return value;
    if (toClass.startsWith(QStringLiteral("list of "))) {
        // "list of " is 8 characters long and the rest names the element type, which may itself be
        // a list: "list of list of text" recurses twice.
        const QString elementClass = toClass.mid(8);
        const ScriptValue::List elements = value.type() == Type::List ? value.toList() : ScriptValue::List{value};
        ScriptValue::List coerced;
        for (const ScriptValue& element : elements) {
            // One element that can't be converted fails the whole list, while missing elements
            // pass through unchanged.
            std::optional<ScriptValue> converted = coerceValue(element, elementClass);
            if (!converted)
                return std::nullopt;
            coerced.append(*converted);
        }
        return ScriptValue(coerced);
    }
    if (toClass == QStringLiteral("list")) {
        if (value.type() == Type::List)
            return value;
        if (value.type() == Type::Color)
            return ScriptValue(colorComponents(value.toColor()));
        return ScriptValue(ScriptValue::List{value});
    }
    // This test comes before the unwrapping of lists below, because a list of three components
    // must reach toColor whole.
    if (toClass == QStringLiteral("color"))
        return toColor(value);
    // A single-element list stands for its element.
    if (value.type() == Type::List) {
        // {5} as "text" gives "5", and {{5}} does too through the recursion. Empty and longer
        // lists have no scalar form.
        const ScriptValue::List elements = value.toList();
        if (elements.size() == 1)
            return coerceValue(elements.first(), toClass);
        return std::nullopt;
    }
    if (value.type() == Type::Object && toClass != QStringLiteral("any") && toClass != QStringLiteral("specifier")) {
        // A failure here is not final: an object without a plain form goes on to the tests below,
        // where its class name may still match.
        if (std::optional<ScriptValue> plain = objectAsPlainValue(value.toObject(), toClass))
            return plain;
    }
    if (toClass == QStringLiteral("text"))
        return toText(value);
    if (toClass == QStringLiteral("integer") || toClass == QStringLiteral("real") || toClass == QStringLiteral("number"))
        return toNumber(value, toClass);
    if (toClass == QStringLiteral("boolean")) {
        if (value.type() == Type::Boolean)
            return value;
        if (value.type() == Type::Integer)
            return ScriptValue(value.toInteger() != 0);
        if (value.type() == Type::Text) {
            const QString text = value.toText().trimmed().toLower();
            if (text == QStringLiteral("true") || text == QStringLiteral("yes"))
                return ScriptValue(true);
            if (text == QStringLiteral("false") || text == QStringLiteral("no"))
                return ScriptValue(false);
        }
        return std::nullopt;
    }
    if (toClass == QStringLiteral("date")) {
        if (value.type() == Type::Date)
            return value;
        if (value.type() == Type::Text) {
            const QDateTime date = QDateTime::fromString(value.toText().trimmed(), Qt::ISODateWithMs);
            if (date.isValid())
                return ScriptValue(date);
        }
        return std::nullopt;
    }
    if (toClass == QStringLiteral("file")) {
        if (value.type() == Type::File)
            return value.toFile().isLocalFile() ? std::optional<ScriptValue>(value) : std::nullopt;
        if (value.type() == Type::Text) {
            const QString text = value.toText();
            // Text is a URL when it starts with "file:", otherwise a path. "/tmp/a.txt" is
            // accepted, but "a.txt" is refused because its meaning would depend on the working
            // directory.
            const QUrl url = text.startsWith(QStringLiteral("file:")) ? QUrl(text) : QUrl::fromLocalFile(text);
            if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()))
                return ScriptValue(url);
        }
        return std::nullopt;
    }
    if (toClass == QStringLiteral("type")) {
        if (value.type() == Type::Code)
            return value;
        FourCharCode code = 0;
        if (value.type() == Type::Text && fourCharCodeFromString(value.toText(), &code))
            return ScriptValue::code(code);
        return std::nullopt;
    }
    if (toClass == QStringLiteral("record"))
        return value.type() == Type::Record ? std::optional<ScriptValue>(value) : std::nullopt;
    if (toClass == QStringLiteral("specifier"))
        return value.type() == Type::Specifier || value.type() == Type::Object ? std::optional<ScriptValue>(value)
                                                                              : std::nullopt;
    if (toClass == QStringLiteral("location specifier"))
        return value.type() == Type::Location ? std::optional<ScriptValue>(value) : std::nullopt;
    // Enumerations are looked up before classes, so a name used by both means the enumeration.
    if (const ScriptEnumeration* enumeration = ScriptSuiteRegistry::shared().enumerationWithName(toClass)) {
        FourCharCode code = value.toCode();
        if (value.type() == Type::Text)
            code = enumeration->codeForTerm(value.toText());
        // A code of 0 counts as no code, whether it came from the value or from a term lookup.
        if (code && enumeration->containsCode(code))
            return ScriptValue::code(code);
        return std::nullopt;
    }
    if (const ScriptClassDescription* description = ScriptSuiteRegistry::shared().classDescriptionWithName(toClass)) {
        const ScriptObject object = value.toObject();
        // An object of a subclass passes too, and keeps its own class.
        if (object.classDescription() && object.classDescription()->isKindOfScriptClassDescription(description))
            return value;
        if (value.type() == Type::Specifier)
            return value; // evaluated by whoever uses it
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kit

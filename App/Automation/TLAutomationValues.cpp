/*
 * Converts values between JSON and two kinds of program value: script values, which scripting
 * works with, and action values, which actions take and answer. Both readers recurse through
 * lists, carry a fault text outwards and stop at the first element that fails, so a caller gets a
 * whole value or nullopt. An object with one "$" key is handed to a tag branch; for script values
 * any other object is a record, while action values have no records. Specifiers nest through "of",
 * so their reader and writer call the general conversions and are called by them. The writers
 * report no fault and fall back to null.
 */
#include "App/Automation/TLAutomationValues.h"

#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Text/HtmlReader.h"

#include <QDir>
#include <QJsonArray>
#include <QRgba64>

#include <cmath>

namespace TLAutomationValues {

namespace {

using kit::ScriptObjectSpecifier;
using kit::ScriptPositionalSpecifier;
using kit::ScriptValue;

// These tags are shared by the readers and the writers, so changing one changes both directions at
// once. Programs that send or keep the JSON see the new spelling too.
const QString specifierTag = QStringLiteral("$specifier");
const QString dateTag = QStringLiteral("$date");
const QString codeTag = QStringLiteral("$code");
const QString colorTag = QStringLiteral("$color");
const QString fileTag = QStringLiteral("$file");
const QString entityTag = QStringLiteral("$entity");
const QString htmlTag = QStringLiteral("$html");

// Searched by name when reading and by position when writing. A position missing from this list
// could not be read, and would be written without its "position" key.
const QList<std::pair<QString, ScriptPositionalSpecifier::Position>> positionNames = {
    {QStringLiteral("before"), ScriptPositionalSpecifier::Position::Before},
    {QStringLiteral("after"), ScriptPositionalSpecifier::Position::After},
    {QStringLiteral("beginning"), ScriptPositionalSpecifier::Position::Beginning},
    {QStringLiteral("end"), ScriptPositionalSpecifier::Position::End},
    {QStringLiteral("replace"), ScriptPositionalSpecifier::Position::Replace},
};

// A tagged object has exactly one key, and that key begins with "$".
QString tagOf(const QJsonObject& object) {
    // An empty result means an ordinary object. {"$date": "x"} gives "$date", but {"$date": "x",
    // "n": 1} has two keys and stays a record, and so does an empty object.
    if (object.size() != 1 || !object.constBegin().key().startsWith(u'$'))
        return {};
    return object.constBegin().key();
}

// Callers may pass a null fault when they only need to know that the conversion failed. The
// callers here ignore the returned false and return nullopt themselves.
bool fail(QString* fault, const QString& text) {
    if (fault)
        *fault = text;
    return false;
}

// An integral JSON number within the exact range of a double is an integer; any other a real.
bool isIntegral(double number) {
    // The limit is 2^53, beyond which a double can no longer hold every whole number. It also
    // keeps the later cast to qint64 in range: 3.0 passes and becomes 3, while 2.5 and 1e300 do
    // not pass.
    return std::isfinite(number) && std::floor(number) == number && std::fabs(number) <= 9007199254740992.0;
}

// Reads the object inside a "$specifier" tag, working from the outside in: first the container
// from "of", then either a position or an element or property within that container. The keys are
// tried in a fixed order, so when several are present the first one tested decides: position,
// index, id, name, range, property.
std::optional<ScriptValue> specifierFromJSON(const QJsonValue& json, QString* fault) {
    if (!json.isObject()) {
        fail(fault, QStringLiteral("A specifier must be an object."));
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    // Stays null when there is no "of"; elementByTerm is then asked to resolve the term without a
    // container.
    ScriptObjectSpecifier::Ptr container;
    if (object.contains(QStringLiteral("of"))) {
        // The container goes through the general reader, so it must carry its own tag, as in
        // {"of": {"$specifier": {…}}}. This recursion is what reads a chain of any depth, the
        // outermost container being built first.
        const std::optional<ScriptValue> of = scriptValueFromJSON(object.value(QStringLiteral("of")), fault);
        if (!of)
            return std::nullopt;
        container = of->toSpecifier();
        if (!container) {
            fail(fault, QStringLiteral("The \"of\" of a specifier must be a specifier."));
            return std::nullopt;
        }
    }
    // A position is tested before the selectors because it makes a location, not an element. Keys
    // such as "index" beside it are ignored.
    if (object.contains(QStringLiteral("position"))) {
        const QString name = object.value(QStringLiteral("position")).toString();
        // A known name ends the function inside the loop, so the code after the loop runs only for
        // names that are not in the list. A "position" that is not a string reads as empty text
        // and ends up there too.
        for (const auto& [positionName, position] : positionNames)
            if (positionName == name) {
                // Unlike an element, a location has no meaning without something to be relative
                // to, so the container is required here.
                if (!container) {
                    fail(fault, QStringLiteral("A position needs the specifier it is \"of\"."));
                    return std::nullopt;
                }
                return ScriptValue(ScriptPositionalSpecifier::make(position, container));
            }
        fail(fault, QStringLiteral("Unknown position \"%1\".").arg(name));
        return std::nullopt;
    }
    using Kind = ScriptObjectSpecifier::Kind;
    QString term = object.value(QStringLiteral("class")).toString();
    // Without a selector the kind stays Property. {"class": "row"} then asks for the term "row" as
    // a whole, the form jsonFromSpecifier writes for an element key that has no selector.
    Kind kind = Kind::Property;
    ScriptValue selector;
    if (object.contains(QStringLiteral("index"))) {
        const QJsonValue index = object.value(QStringLiteral("index"));
        // 2 and 2.0 are the same JSON number and both pass; 2.5 and the text "2" are refused.
        // Negative whole numbers pass on to the specifier.
        if (!index.isDouble() || !isIntegral(index.toDouble())) {
            fail(fault, QStringLiteral("An index must be a whole number."));
            return std::nullopt;
        }
        kind = Kind::Index;
        selector = qint64(index.toDouble());
    } else if (object.contains(QStringLiteral("id"))) {
        // An id can be any script value, tagged ones included, so it is read by the general reader
        // and not taken as text.
        const std::optional<ScriptValue> id = scriptValueFromJSON(object.value(QStringLiteral("id")), fault);
        if (!id)
            return std::nullopt;
        kind = Kind::UniqueID;
        selector = *id;
    } else if (object.contains(QStringLiteral("name"))) {
        kind = Kind::Name;
        selector = object.value(QStringLiteral("name")).toString();
    } else if (object.contains(QStringLiteral("range"))) {
        // Anything but an array reads as an empty one and fails the size test. That test comes
        // first, so both elements exist when they are looked at.
        const QJsonArray range = object.value(QStringLiteral("range")).toArray();
        if (range.size() != 2 || !range[0].isDouble() || !range[1].isDouble()) {
            fail(fault, QStringLiteral("A range must be a first and a last index."));
            return std::nullopt;
        }
        kind = Kind::Range;
        selector = ScriptValue::List{qint64(range[0].toDouble()), qint64(range[1].toDouble())};
    } else if (object.contains(QStringLiteral("property"))) {
        // Replaces a term taken from "class", but only when no selector key was found, since this
        // is the last branch of the chain.
        term = object.value(QStringLiteral("property")).toString();
    }
    if (term.isEmpty()) {
        fail(fault, QStringLiteral("A specifier needs a \"class\" or a \"property\"."));
        return std::nullopt;
    }
    // Collects the reason from elementByTerm apart from fault, so that a general text can stand in
    // when no reason is given.
    QString why;
    ScriptObjectSpecifier::Ptr specifier = ScriptObjectSpecifier::elementByTerm(container, term, kind, selector, &why);
    if (!specifier) {
        fail(fault, why.isEmpty() ? QStringLiteral("The specifier names nothing.") : why);
        return std::nullopt;
    }
    return ScriptValue(specifier);
}

// The counterpart of specifierFromJSON. It returns the bare object, and each caller adds the
// "$specifier" tag around it.
QJsonObject jsonFromSpecifier(const ScriptObjectSpecifier& specifier) {
    QJsonObject object;
    const kit::ScriptClassDescription* containerClass = specifier.containerClassDescription();
    const QString& key = specifier.key();
    // The key is the fallback when the container's class is unknown or describes no such key.
    // Otherwise the term from the class description is written, because specifierFromJSON resolves
    // terms.
    QString term = key;
    bool isElement = false;
    if (containerClass) {
        if (const kit::ScriptElementDescription* element = containerClass->elementForKey(key)) {
            // An element description may have no term of its own; its class name is used then.
            term = element->term.isEmpty() ? element->className : element->term;
            isElement = true;
        } else if (const kit::ScriptPropertyDescription* property = containerClass->propertyForKey(key)) {
            term = property->term;
        }
    }
    using Kind = ScriptObjectSpecifier::Kind;
    switch (specifier.kind()) {
    case Kind::Index:
        object.insert(QStringLiteral("class"), term);
        object.insert(QStringLiteral("index"), specifier.index());
        break;
    case Kind::UniqueID:
        object.insert(QStringLiteral("class"), term);
        object.insert(QStringLiteral("id"), jsonFromScriptValue(specifier.uniqueIDValue()));
        break;
    case Kind::Name:
        object.insert(QStringLiteral("class"), term);
        object.insert(QStringLiteral("name"), specifier.nameValue());
        break;
    case Kind::Property:
        // Both forms read back as Kind::Property. The key name tells the reader's side whether the
        // term is an element's or a property's.
        object.insert(isElement ? QStringLiteral("class") : QStringLiteral("property"), term);
        break;
    case Kind::Range: {
        object.insert(QStringLiteral("class"), term);
        const auto& start = specifier.startSpecifier();
        const auto& end = specifier.endSpecifier();
        // Only index bounds can be written as numbers. A start that is absent or of another kind
        // becomes 0 and such an end becomes -1, so a range from index 2 to an end given by name is
        // written as [2, -1].
        object.insert(QStringLiteral("range"),
                      QJsonArray{start && start->kind() == Kind::Index ? start->index() : 0,
                                 end && end->kind() == Kind::Index ? end->index() : -1});
        break;
    }
    }
    // Recurses towards the outermost container, which has no container itself and so ends the
    // chain without an "of".
    if (const ScriptObjectSpecifier::Ptr& container = specifier.containerSpecifier())
        object.insert(QStringLiteral("of"), QJsonObject{{specifierTag, jsonFromSpecifier(*container)}});
    return object;
}

// Reads the content of a single-key "$" object for script values. The action tags "$entity" and
// "$html" are not known here and fail as unknown kinds.
std::optional<ScriptValue> taggedFromJSON(const QString& tag, const QJsonValue& json, QString* fault) {
    if (tag == specifierTag)
        return specifierFromJSON(json, fault);
    if (tag == dateTag) {
        // Content that is not a string reads as empty text, which is no valid date, so it needs no
        // test of its own.
        const QDateTime date = QDateTime::fromString(json.toString(), Qt::ISODateWithMs);
        if (!date.isValid()) {
            fail(fault, QStringLiteral("\"%1\" is not an ISO 8601 date.").arg(json.toString()));
            return std::nullopt;
        }
        return ScriptValue(date);
    }
    if (tag == codeTag) {
        kit::FourCharCode code = 0;
        if (!kit::fourCharCodeFromString(json.toString(), &code)) {
            fail(fault, QStringLiteral("A code must be four characters."));
            return std::nullopt;
        }
        return ScriptValue::code(code);
    }
    if (tag == colorTag) {
        const QJsonArray components = json.toArray();
        bool valid = components.size() == 3;
        // A value that is not an array gives no components and has already failed the size test.
        // The components are indexed only after this check, and the range test keeps each within a
        // quint16; a fraction is cut off, 100.7 giving 100.
        for (const QJsonValue& component : components)
            valid = valid && component.isDouble() && component.toDouble() >= 0 && component.toDouble() <= 65535;
        if (!valid) {
            fail(fault, QStringLiteral("A colour must be three numbers from 0 to 65535."));
            return std::nullopt;
        }
        return ScriptValue(QColor::fromRgba64(quint16(components[0].toDouble()), quint16(components[1].toDouble()),
                                              quint16(components[2].toDouble())));
    }
    if (tag == fileTag) {
        const QString path = json.toString();
        // A relative path would depend on the working directory of this process, which the sender
        // does not know. A null character is refused because system calls that take C strings
        // would end the path there.
        if (!QDir::isAbsolutePath(path) || path.contains(QChar(0))) {
            fail(fault, QStringLiteral("A file must be an absolute path."));
            return std::nullopt;
        }
        // Cleaning resolves "." and ".." by text alone, so "/a/../b" becomes "/b" and can be
        // written back in a form that differs from what was sent.
        return ScriptValue(QUrl::fromLocalFile(QDir::cleanPath(path)));
    }
    fail(fault, QStringLiteral("Unknown value kind \"%1\".").arg(tag));
    return std::nullopt;
}

// Reads one value for an action. Null is not accepted here: actionParametersFromJSON skips it at
// the top level, so a null reaches this function only inside a list, where it fails the whole
// list.
std::optional<kit::ActionValue> actionValueFromJSON(const QJsonValue& json, QString* fault) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return kit::ActionValue::boolean(json.toBool());
    case QJsonValue::Double:
        // Action integers are int, so the bound is that of 32 bits and not the 2^53 of isIntegral.
        // 2147483647 passes; 3000000000 is whole but fails with the same text as 2.5.
        if (!isIntegral(json.toDouble()) || std::fabs(json.toDouble()) > 2147483647.0) {
            fail(fault, QStringLiteral("Action numbers are whole numbers."));
            return std::nullopt;
        }
        return kit::ActionValue::integer(int(json.toDouble()));
    case QJsonValue::String:
        return kit::ActionValue::text(json.toString());
    case QJsonValue::Array: {
        std::vector<kit::ActionValue> values;
        for (const QJsonValue& element : json.toArray()) {
            std::optional<kit::ActionValue> value = actionValueFromJSON(element, fault);
            if (!value)
                return std::nullopt;
            values.push_back(std::move(*value));
        }
        return kit::ActionValue::list(std::move(values));
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        const QString tag = tagOf(object);
        if (tag == htmlTag)
            return kit::ActionValue::richText(kit::attributedStringFromHtml(object.value(tag).toString()));
        if (tag == entityTag) {
            const QJsonObject entity = object.value(tag).toObject();
            // An id may come as text or as a number but is kept as text, so 42 becomes "42".
            // "document" may be left out and is then empty, and the display title is left empty
            // whatever the sender wrote.
            const QJsonValue id = entity.value(QStringLiteral("id"));
            if (!entity.value(QStringLiteral("kind")).isString() || !(id.isString() || id.isDouble())) {
                fail(fault, QStringLiteral("An entity needs its \"kind\" and \"id\"."));
                return std::nullopt;
            }
            return kit::ActionValue::entity(
                {entity.value(QStringLiteral("kind")).toString(), entity.value(QStringLiteral("document")).toString(),
                 id.isString() ? id.toString() : QString::number(qint64(id.toDouble())), {}});
        }
        // Reached by ordinary objects, whose tag is empty, as well as by tags meant for script
        // values such as "$date".
        fail(fault, QStringLiteral("Action values are text, numbers, booleans, lists, {\"$entity\": …} or "
                                   "{\"$html\": …}."));
        return std::nullopt;
    }
    default:
        fail(fault, QStringLiteral("Not an action value."));
        return std::nullopt;
    }
}

} // namespace

std::optional<ScriptValue> scriptValueFromJSON(const QJsonValue& json, QString* fault) {
    switch (json.type()) {
    case QJsonValue::Null:
        return ScriptValue::missing();
    case QJsonValue::Bool:
        return ScriptValue(json.toBool());
    case QJsonValue::Double: {
        const double number = json.toDouble();
        // JSON has a single number type, so the value decides: 3.0 becomes the integer 3 and 2.5 a
        // real. A real that happens to be whole therefore comes back as an integer after a round
        // trip.
        if (isIntegral(number))
            return ScriptValue(qint64(number));
        return ScriptValue(number);
    }
    case QJsonValue::String:
        return ScriptValue(json.toString());
    case QJsonValue::Array: {
        ScriptValue::List list;
        for (const QJsonValue& element : json.toArray()) {
            std::optional<ScriptValue> value = scriptValueFromJSON(element, fault);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return ScriptValue(list);
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        const QString tag = tagOf(object);
        // Once an object counts as tagged it is never read as a record, so {"$other": 1} fails as
        // an unknown kind.
        if (!tag.isEmpty())
            return taggedFromJSON(tag, object.value(tag), fault);
        ScriptValue::Record record;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            std::optional<ScriptValue> value = scriptValueFromJSON(it.value(), fault);
            if (!value)
                return std::nullopt;
            record.insert(it.key(), *value);
        }
        return ScriptValue(record);
    }
    // Undefined is what Qt gives for a key or element that does not exist; it is a failure, unlike
    // null, which is the missing value.
    case QJsonValue::Undefined:
        break;
    }
    fail(fault, QStringLiteral("Not a value."));
    return std::nullopt;
}

QJsonValue jsonFromScriptValue(const ScriptValue& value) {
    using Type = ScriptValue::Type;
    switch (value.type()) {
    case Type::Missing:
        return QJsonValue::Null;
    case Type::Boolean:
        return value.toBool();
    case Type::Integer:
        return value.toInteger();
    case Type::Real:
        return value.toReal();
    case Type::Text:
        return value.toText();
    case Type::Code:
        return QJsonObject{{codeTag, kit::stringFromFourCharCode(value.toCode())}};
    case Type::Date:
        return QJsonObject{{dateTag, value.toDate().toString(Qt::ISODateWithMs)}};
    case Type::Color: {
        // Only red, green and blue are written, each from 0 to 65535. Alpha is dropped, so a
        // translucent colour reads back opaque.
        const QRgba64 color = value.toColor().rgba64();
        return QJsonObject{{colorTag, QJsonArray{color.red(), color.green(), color.blue()}}};
    }
    case Type::File:
        return QJsonObject{{fileTag, value.toFile().toLocalFile()}};
    case Type::List: {
        QJsonArray array;
        for (const ScriptValue& element : value.toList())
            array.append(jsonFromScriptValue(element));
        return array;
    }
    case Type::Record: {
        QJsonObject object;
        const ScriptValue::Record record = value.toRecord();
        for (auto it = record.begin(); it != record.end(); ++it)
            object.insert(it.key(), jsonFromScriptValue(it.value()));
        return object;
    }
    case Type::Object: {
        // An object is written as a reference, not as its contents. One that gives no specifier
        // becomes null, which reads back as the missing value.
        const ScriptObjectSpecifier::Ptr specifier = kit::objectSpecifier(value.toObject());
        return specifier ? QJsonValue(QJsonObject{{specifierTag, jsonFromSpecifier(*specifier)}})
                         : QJsonValue(QJsonValue::Null);
    }
    case Type::Specifier:
        return QJsonObject{{specifierTag, jsonFromSpecifier(*value.toSpecifier())}};
    case Type::Location: {
        // Written in the form that the position branch of specifierFromJSON reads, such as
        // {"$specifier": {"position": "after", "of": {"$specifier": {…}}}}.
        const auto location = value.toLocation();
        QJsonObject object;
        for (const auto& [name, position] : positionNames)
            if (position == location->position())
                object.insert(QStringLiteral("position"), name);
        if (location->objectSpecifier())
            object.insert(QStringLiteral("of"),
                          QJsonObject{{specifierTag, jsonFromSpecifier(*location->objectSpecifier())}});
        return QJsonObject{{specifierTag, object}};
    }
    }
    return QJsonValue::Null;
}

std::optional<kit::ActionParameters> actionParametersFromJSON(const kit::ActionType& type, const QJsonObject& json,
                                                              QString* fault) {
    kit::ActionParameters parameters;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        // Absent is left out; null says the same.
        if (it.value().isNull())
            continue;
        std::optional<kit::ActionValue> value = actionValueFromJSON(it.value(), fault);
        if (!value)
            return std::nullopt;
        // Null when the action has no parameter of this name. The value is still inserted under
        // that name, so the mistake is left for the registry to report.
        const kit::ActionParameterDescriptor* descriptor = type.parameter(it.key());
        // Only a text that is itself the parameter's value is turned into styled text; texts
        // inside a list stay as they are.
        if (descriptor && descriptor->type == kit::ActionValue::Type::RichText &&
            value->type() == kit::ActionValue::Type::Text)
            value = kit::ActionValue::richText(kit::AttributedString(value->toText()));
        parameters.insert(it.key(), *value);
    }
    return parameters;
}

QJsonValue jsonFromActionValue(const kit::ActionValue& value) {
    using Type = kit::ActionValue::Type;
    switch (value.type()) {
    case Type::Boolean:
        return value.toBool();
    case Type::Integer:
        return value.toInt();
    case Type::Text:
        return value.toText();
    case Type::RichText:
        // The styling is lost here: sent back as a parameter, the text is plain and takes the
        // conversion in actionParametersFromJSON.
        return value.toRichText().string();
    case Type::Entity: {
        const kit::ActionEntity entity = value.toEntity();
        // The title is for the receiver to show. An entity can be sent back in this form, because
        // actionValueFromJSON reads the other three keys and ignores this one.
        return QJsonObject{{entityTag, QJsonObject{{QStringLiteral("kind"), entity.kind},
                                                   {QStringLiteral("document"), entity.document},
                                                   {QStringLiteral("id"), entity.identifier},
                                                   {QStringLiteral("title"), entity.displayTitle}}}};
    }
    case Type::List: {
        QJsonArray array;
        for (const kit::ActionValue& element : value.toList())
            array.append(jsonFromActionValue(element));
        return array;
    }
    }
    return QJsonValue::Null;
}

} // namespace TLAutomationValues

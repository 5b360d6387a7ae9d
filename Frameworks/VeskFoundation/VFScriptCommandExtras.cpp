/*
 * Turns the arguments of script commands into flat lists of objects or file URLs, and finds where
 * an insertion goes. The object collectors share the recursive flatten, which evaluates
 * specifiers, checks classes and stops at the first bad element with the command's error already
 * set; the partly filled list is then dropped. File URLs go through a queue and a coercion
 * instead. requireObjectsInArray only picks a class and reports no error.
 */
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"

namespace {

// Flattens a value into objects; false when an element is not an object of the class or a specifier fails.
bool flatten(kit::ScriptCommand& command, const kit::ScriptValue& value, const kit::ScriptClassDescription* requiredClass,
             QList<kit::ScriptObject>* objects) {
    switch (value.type()) {
    // Elements are taken in order, so {a, {b, c}} appends a, b, c. An empty list appends nothing
    // and still succeeds.
    case kit::ScriptValue::Type::List:
        for (const kit::ScriptValue& element : value.toList()) {
            if (!flatten(command, element, requiredClass, objects))
                return false;
        }
        return true;
    case kit::ScriptValue::Type::Specifier: {
        // No value means the evaluation failed, which is an error; a specifier that evaluates to
        // an empty list is not.
        std::optional<kit::ScriptValue> evaluated = value.toSpecifier()->objectsByEvaluatingSpecifier();
        if (!evaluated) {
            command.setScriptError(kit::ScriptError::ReceiverEvaluation,
                                   kit::localizedFormat(QStringLiteral("Can't get %@."),
                                                        {value.toSpecifier()->debugDescription()}));
            return false;
        }
        // The result can be a single object, a list or a further specifier, so it goes through the
        // same cases again, and the class check is applied to the objects it finally yields.
        return flatten(command, *evaluated, requiredClass, objects);
    }
    case kit::ScriptValue::Type::Object: {
        const kit::ScriptObject object = value.toObject();
        // Without a required class any object passes. With one, an object that has no class
        // description is refused, as its class can't be compared.
        if (requiredClass && !(object.classDescription() &&
                               object.classDescription()->isKindOfScriptClassDescription(requiredClass))) {
            command.setScriptError(kit::ScriptError::ArgumentsWrong,
                                   kit::localizedFormat(QStringLiteral("Expected %@ but got %@."),
                                                        {requiredClass->pluralName(), value.debugDescription()}));
            return false;
        }
        objects->append(object);
        return true;
    }
    default:
        command.setScriptError(kit::ScriptError::ArgumentsWrong,
                               kit::localizedFormat(QStringLiteral("Expected %@ but got %@."),
                                                    {requiredClass ? requiredClass->pluralName() : QStringLiteral("objects"),
                                                     value.debugDescription()}));
        return false;
    }
}

} // namespace

// A nullopt comes with the script error set, while an empty list given as the direct parameter is
// a success with no objects. Callers must keep the two apart.
std::optional<QList<kit::ScriptObject>> collectFlattenedParametersRequiringClass(
    kit::ScriptCommand& command, const kit::ScriptClassDescription* requiredClass) {
    kit::ScriptValue parameter = command.directParameter();
    if (parameter.isMissing() && !command.receiversSpecifier()) {
        command.setScriptError(kit::ScriptError::RequiredArgumentsMissing,
                               kit::localizedFormat(QStringLiteral("The \"%@\" command needs a direct parameter."),
                                                    {command.commandName()}));
        return std::nullopt;
    }
    QList<kit::ScriptObject> objects;
    if (!flatten(command, parameter, requiredClass, &objects))
        return std::nullopt;
    return objects;
}

std::optional<QList<QUrl>> collectFlattenedFileURLParameters(kit::ScriptCommand& command) {
    const kit::ScriptValue parameter = command.directParameter();
    if (parameter.isMissing()) {
        command.setScriptError(kit::ScriptError::RequiredArgumentsMissing,
                               kit::localizedFormat(QStringLiteral("The \"%@\" command needs a direct parameter."),
                                                    {command.commandName()}));
        return std::nullopt;
    }
    QList<QUrl> urls;
    // Values still to be looked at, in script order. A list taken from the front is replaced by
    // its elements, which handles any nesting without recursion.
    QList<kit::ScriptValue> pending{parameter};
    while (!pending.isEmpty()) {
        const kit::ScriptValue value = pending.takeFirst();
        if (value.type() == kit::ScriptValue::Type::List) {
            const kit::ScriptValue::List elements = value.toList();
            // Prepending from last to first keeps the order: with {a, b} taken off and c waiting,
            // the queue becomes b, c and then a, b, c.
            for (qsizetype i = elements.size() - 1; i >= 0; --i)
                pending.prepend(elements.at(i));
            continue;
        }
        // Coercion lets values that aren't files yet, such as paths as text, count as files. The
        // type is checked as well before toFile() is used; one element that fails refuses the
        // whole list.
        const std::optional<kit::ScriptValue> file = kit::coerceValue(value, QStringLiteral("file"));
        if (!file || file->type() != kit::ScriptValue::Type::File) {
            command.setScriptError(kit::ScriptError::ArgumentsWrong,
                                   kit::localizedFormat(QStringLiteral("Expected %@ but got %@."),
                                                        {QStringLiteral("files"), value.debugDescription()}));
            return std::nullopt;
        }
        urls.append(file->toFile());
    }
    return urls;
}

std::optional<QList<kit::ScriptObject>> collectFlattenedObjectsFromArguments(
    kit::ScriptCommand& command, const kit::ScriptValue& argument, const kit::ScriptClassDescription* requiredClass) {
    // A missing argument is no error here, unlike a missing direct parameter: the caller gets an
    // empty list and no script error is set.
    if (argument.isMissing())
        return QList<kit::ScriptObject>();
    QList<kit::ScriptObject> objects;
    if (!flatten(command, argument, requiredClass, &objects))
        return std::nullopt;
    return objects;
}

const kit::ScriptClassDescription* requireObjectsInArray(const QList<kit::ScriptObject>& objects,
                                                         std::initializer_list<const kit::ScriptClassDescription*> classes) {
    // The order of the classes matters, since the first match wins: a subclass must stand before
    // its superclass to be the answer. Null entries are skipped.
    for (const kit::ScriptClassDescription* candidate : classes) {
        if (!candidate)
            continue;
        // all_of is true for an empty range, so with no objects the first class that isn't null is
        // returned.
        const bool all = std::all_of(objects.begin(), objects.end(), [candidate](const kit::ScriptObject& object) {
            return object.classDescription() && object.classDescription()->isKindOfScriptClassDescription(candidate);
        });
        if (all)
            return candidate;
    }
    return nullptr;
}

bool getInsertionContainer(kit::ScriptCommand& command, kit::ScriptObject* container, QString* key, int* index,
                           const QString& locationArgumentKey, const kit::ScriptClassDescription* insertionClass) {
    const kit::ScriptValue location = command.argument(locationArgumentKey);
    if (location.isMissing()) {
        command.setScriptError(kit::ScriptError::RequiredArgumentsMissing,
                               kit::localizedFormat(QStringLiteral("The \"%@\" command needs a location."),
                                                    {command.commandName()}));
        return false;
    }
    // A value that is neither a location nor a specifier leaves this null and is reported as a
    // location that can't be found further down.
    kit::ScriptPositionalSpecifier::Ptr positional = location.toLocation();
    if (!positional && location.toSpecifier())
        positional = kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                          location.toSpecifier());
    // The class of what is inserted: the caller's, else the direct parameter's objects (the receivers, unless the
    // command made them the destination's container, as move does).
    if (!insertionClass) {
        // The first element alone speaks for a whole list. A specifier is asked for the class of
        // its key, so it needn't be evaluated for this.
        const kit::ScriptValue direct = command.directParameter();
        const kit::ScriptValue firstDirect = direct.type() == kit::ScriptValue::Type::List && !direct.toList().isEmpty()
                                                 ? direct.toList().first()
                                                 : direct;
        insertionClass = firstDirect.type() == kit::ScriptValue::Type::Specifier
                             ? firstDirect.toSpecifier()->keyClassDescription()
                             : firstDirect.toObject().classDescription();
    }
    // The receivers are evaluated only when neither the caller nor the direct parameter gave a
    // class.
    if (!insertionClass) {
        const kit::ScriptValue receivers = command.evaluatedReceivers();
        const kit::ScriptValue first = receivers.type() == kit::ScriptValue::Type::List && !receivers.toList().isEmpty()
                                           ? receivers.toList().first()
                                           : receivers;
        insertionClass = first.toObject().classDescription();
    }
    // The class may still be null here, and evaluate gets it as it is. It also fills container,
    // key and index, so callers should read them only after a true result.
    if (!positional || !positional->evaluate(insertionClass, container, key, index)) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong,
                               kit::localizedFormat(QStringLiteral("Can't find the location %@."),
                                                    {location.debugDescription()}));
        return false;
    }
    return true;
}

// The code is passed on as it is, without mapping to a kit::ScriptError value, and the error's
// domain is not carried over.
void setScriptError(kit::ScriptCommand& command, const kit::Error& error) {
    command.setScriptError(error.code(), error.localizedDescription());
}

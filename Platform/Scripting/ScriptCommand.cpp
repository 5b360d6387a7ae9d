/*
 * Runs script commands: it resolves the objects a command is aimed at and its arguments, passes it
 * to the receivers' handlers or to the command's default behaviour, and implements the get, set,
 * count, exists, create, delete and duplicate behaviours. executeCommand puts the command on a
 * per-thread stack, and executeWithoutFrame calls evaluate before it dispatches anything. Failures
 * are reported by setting a script error and returning a missing value. The standard commands find
 * containers through specifiers and change them through the key-value functions. A suspended
 * command gets its result through resumeExecutionWithResult, during the execution or after it.
 */
#include "Platform/Scripting/ScriptCommand.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <algorithm>
#include <vector>

namespace kit {

namespace {

// The commands running on this thread, innermost last, since a handler may execute another
// command. The pointers are not owned; executeCommand removes its entry before it returns.
thread_local std::vector<ScriptCommand*> t_executing;

// Arguments of these types reach the command unevaluated, because it needs the reference itself
// and not the objects found there.
bool isSpecifierType(const QString& type) {
    return type == QStringLiteral("specifier") || type == QStringLiteral("location specifier");
}

QString cantGet(const ScriptObjectSpecifier& specifier) {
    return localizedFormat(QStringLiteral("Can't get %@."), {specifier.debugDescription()});
}

// Evaluates the specifiers inside a value (lists too); false when one fails.
bool evaluateSpecifiers(const ScriptValue& value, ScriptValue* result, ScriptObjectSpecifier::Ptr* failed) {
    if (value.type() == ScriptValue::Type::Specifier) {
        // On failure *failed names the specifier that could not be resolved, for the error
        // message, and *result is left as it was.
        std::optional<ScriptValue> evaluated = value.toSpecifier()->objectsByEvaluatingSpecifier();
        if (!evaluated) {
            *failed = value.toSpecifier();
            return false;
        }
        *result = *evaluated;
        return true;
    }
    if (value.type() == ScriptValue::Type::List) {
        // Elements collect in a local list and *result is written last, so value and *result may
        // be the same variable, as they are for the arguments in evaluate(). Specifiers inside
        // records are not looked for.
        ScriptValue::List elements;
        for (const ScriptValue& element : value.toList()) {
            ScriptValue evaluated;
            if (!evaluateSpecifiers(element, &evaluated, failed))
                return false;
            elements.append(evaluated);
        }
        *result = ScriptValue(elements);
        return true;
    }
    *result = value;
    return true;
}

// Flattens nested lists in order and drops whatever is not an object: {a, {b, 3}} gives a, b.
QList<ScriptObject> objectsIn(const ScriptValue& value) {
    QList<ScriptObject> objects;
    if (value.type() == ScriptValue::Type::List) {
        for (const ScriptValue& element : value.toList())
            objects.append(objectsIn(element));
    } else if (value.type() == ScriptValue::Type::Object) {
        objects.append(value.toObject());
    }
    return objects;
}

// The class hook of the object's class or its nearest superclass that has one, with the pointer cast to it.
template <class Hook>
const Hook* findHook(const ScriptClassDescription* description, const std::shared_ptr<void>& object,
                     Hook ScriptClassImplementation::*member, void** pointer) {
    // The search starts at the object's own class, so a subclass's hook hides its superclass's.
    // The hook is returned even when the pointer can't be converted; *pointer is then null, so
    // callers must test both. With no hook, *pointer is not touched.
    for (const ScriptClassDescription* ancestor = description; ancestor; ancestor = ancestor->superclassDescription()) {
        const Hook& hook = ancestor->implementation().*member;
        if (hook) {
            *pointer = object ? description->upcastTo(object.get(), ancestor) : nullptr;
            return &hook;
        }
    }
    return nullptr;
}

// Null for a value that is neither a code nor text, including a missing argument. The count
// command takes null as "no class given", the create command as an error.
const ScriptClassDescription* classNamedBy(const ScriptValue& value) {
    if (value.type() == ScriptValue::Type::Code)
        return ScriptClassDescription::classDescriptionWithAppleEventCode(value.toCode());
    if (value.type() == ScriptValue::Type::Text)
        return ScriptClassDescription::classDescriptionWithName(value.toText());
    return nullptr;
}

// A new object of the class for the container's key: the container's own factory, else the class's placeholder.
ScriptObject newObjectFor(const ScriptObject& container, const QString& key, const ScriptClassDescription* objectClass,
                          const ScriptValue& contents, const ScriptValue::Record& properties) {
    void* pointer = nullptr;
    if (const auto* factory = findHook(container.classDescription(), container.pointer(),
                                       &ScriptClassImplementation::newScriptingObjectOfClass, &pointer)) {
        if (pointer) {
            // A null answer leaves the choice to the placeholder below. A factory that fails may
            // also set a script error, which the create command checks for before it inserts
            // anything.
            ScriptObject made = (*factory)(pointer, objectClass, key, contents, properties);
            if (made)
                return made;
        }
    }
    ScriptObject placeholder;
    for (const ScriptClassDescription* ancestor = objectClass; ancestor && placeholder.isNull();
         ancestor = ancestor->superclassDescription()) {
        // The factory may belong to a superclass, so it is passed objectClass, the class actually
        // wanted, and not the class it was found on. A null answer moves the search one class up.
        if (ancestor->implementation().newPlaceholder)
            placeholder = ancestor->implementation().newPlaceholder(objectClass);
    }
    // With no factory in the whole chain, a generic placeholder stands for the new object.
    if (placeholder.isNull())
        placeholder = ScriptObject(std::make_shared<ScriptPlaceholder>(objectClass));
    // The properties are stored before the caller inserts the placeholder. The container's own
    // factory, which returned above, was handed them as an argument instead.
    if (placeholder.placeholder())
        placeholder.placeholder()->setScriptingProperties(properties);
    return placeholder;
}

// Both callers ask after insertInKey, so the script is given the placeholder's target as it stands
// once inserted, not the placeholder.
ScriptObject madeObject(const ScriptObject& object) {
    return object.placeholder() ? object.placeholder()->target() : object;
}

} // namespace

ScriptCommand::ScriptCommand(const ScriptCommandDescription* description)
    : m_description(description) {}

// A command made from a name alone has no declared argument types and no handler lookup: its
// arguments pass through as given and performDefaultImplementation does the work.
ScriptCommand::ScriptCommand(QString name, ScriptValue::Record arguments)
    : m_name(std::move(name))
    , m_arguments(std::move(arguments)) {}

ScriptCommand::~ScriptCommand() = default;

quint64 ScriptCommand::nextSerialNumber() {
    // The first number handed out is 1.
    static quint64 next = 0;
    return ++next;
}

QString ScriptCommand::commandName() const {
    return m_description ? m_description->commandName() : m_name;
}

void ScriptCommand::setDirectParameter(const ScriptValue& value) {
    m_directParameter = value;
    // An object specifier as the direct parameter names the receivers.
    if (value.type() == ScriptValue::Type::Specifier)
        m_receiversSpecifier = value.toSpecifier();
}

const ScriptValue::Record& ScriptCommand::evaluatedArguments() const {
    // With a description this is the evaluated record even before evaluate() has run, when it is
    // still empty. Without one, the arguments as given serve, and evaluate() copies them
    // unchanged.
    return m_argumentsEvaluated || m_description ? m_evaluatedArguments : m_arguments;
}

ScriptValue ScriptCommand::evaluatedReceivers() const {
    // After evaluate() the stored result is answered. Before that, each call resolves the
    // specifier again without storing anything, and a failure gives a missing value.
    if (m_receiversEvaluated)
        return m_evaluatedReceivers;
    if (m_receiversSpecifier) {
        std::optional<ScriptValue> receivers = m_receiversSpecifier->objectsByEvaluatingSpecifier();
        return receivers ? *receivers : ScriptValue();
    }
    return ScriptSuiteRegistry::shared().topLevelObject();
}

ScriptCommand* ScriptCommand::currentCommand() {
    return t_executing.empty() ? nullptr : t_executing.back();
}

// Resolves the receivers, then the arguments, and answers false with a script error set at the
// first failure. The flags are raised before the work, so after a failure evaluatedReceivers()
// answers what was stored instead of resolving the specifier again.
bool ScriptCommand::evaluate() {
    // Receivers.
    m_receiversEvaluated = true;
    if (m_receiversSpecifier) {
        std::optional<ScriptValue> receivers = m_receiversSpecifier->objectsByEvaluatingSpecifier();
        if (!receivers) {
            m_evaluatedReceivers = ScriptValue();
            // Only a command that requires receivers fails here. Others go on with a missing
            // value, which the exists command, for one, would answer as false.
            if (requiresReceivers()) {
                setScriptError(ScriptError::ReceiverEvaluation, cantGet(*m_receiversSpecifier));
                return false;
            }
        } else {
            m_evaluatedReceivers = *receivers;
        }
    } else if (m_directParameter.type() == ScriptValue::Type::List) {
        // setDirectParameter takes receivers from a single specifier only, so the specifiers
        // inside a list are resolved here, and items that are not specifiers stay as they are.
        ScriptObjectSpecifier::Ptr failed;
        if (!evaluateSpecifiers(m_directParameter, &m_evaluatedReceivers, &failed)) {
            if (requiresReceivers()) {
                setScriptError(ScriptError::ReceiverEvaluation, cantGet(*failed));
                return false;
            }
            m_evaluatedReceivers = ScriptValue();
        }
    } else {
        // A direct parameter that is neither a specifier nor a list, such as plain text, names no
        // receiver, so the command goes to the top-level object.
        m_evaluatedReceivers = ScriptSuiteRegistry::shared().topLevelObject();
    }

    // Arguments.
    m_argumentsEvaluated = true;
    m_evaluatedArguments.clear();
    if (!m_description) {
        // Without a description no types are known, so specifiers among the arguments are left
        // unevaluated.
        m_evaluatedArguments = m_arguments;
        return true;
    }
    // A receivers specifier also satisfies the need for a direct parameter.
    if (m_description->hasDirectParameter() && !m_description->isDirectParameterOptional() &&
        m_directParameter.isMissing() && !m_receiversSpecifier) {
        setScriptError(ScriptError::RequiredArgumentsMissing,
                       localizedFormat(QStringLiteral("The \"%@\" command needs a direct parameter."), {commandName()}));
        return false;
    }
    for (auto it = m_arguments.begin(); it != m_arguments.end(); ++it) {
        // An argument the description doesn't declare is kept, not refused: as "any" its
        // specifiers are evaluated and the result passes uncoerced.
        const ScriptArgumentDescription* argument = m_description->argumentForKey(it.key());
        const QString type = argument ? argument->type : QStringLiteral("any");
        ScriptValue value = it.value();
        // Locations must stay whole, since the create and duplicate commands ask them for a
        // container, a key and an index.
        if (!isSpecifierType(type)) {
            ScriptObjectSpecifier::Ptr failed;
            if (!evaluateSpecifiers(value, &value, &failed)) {
                setScriptError(ScriptError::ArgumentEvaluation, cantGet(*failed));
                return false;
            }
        }
        std::optional<ScriptValue> coerced = coerceValue(value, type);
        if (!coerced) {
            setScriptError(ScriptError::ArgumentsWrong,
                           localizedFormat(QStringLiteral("The \"%@\" argument of \"%@\" can't be %@."),
                                           {argument ? argument->term : it.key(), commandName(),
                                            it.value().debugDescription()}));
            return false;
        }
        m_evaluatedArguments.insert(it.key(), *coerced);
    }
    // Checked after the loop, against the evaluated record. An argument given as a missing value
    // counts as present, because coercion lets it through.
    for (const ScriptArgumentDescription& argument : m_description->arguments()) {
        if (!argument.optional && !m_evaluatedArguments.contains(argument.key)) {
            setScriptError(ScriptError::RequiredArgumentsMissing,
                           localizedFormat(QStringLiteral("The \"%@\" command needs \"%@\"."),
                                           {commandName(), argument.term}));
            return false;
        }
    }
    return true;
}

ScriptValue ScriptCommand::executeCommand() {
    // Pushed before evaluation, so currentCommand() answers this command while specifiers are
    // resolved as well as in handlers. Pop's destructor takes it off again even when a handler
    // throws.
    t_executing.push_back(this);
    struct Pop {
        ~Pop() { t_executing.pop_back(); }
    } pop;
    return executeWithoutFrame();
}

ScriptValue ScriptCommand::executeWithoutFrame() {
    // While this is set, resumeExecutionWithResult stores its result instead of calling the
    // continuation. Done clears it on every way out, exceptions included.
    m_executing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_executing};
    // The script error is already set here, and neither a handler nor the default implementation
    // runs.
    if (!evaluate())
        return {};

    ScriptValue result;
    bool handled = false;
    if (m_description) {
        const QList<ScriptObject> receivers = objectsIn(m_evaluatedReceivers);
        // The first receiver's class chooses the handler name for the whole list. Each receiver
        // then looks up its own function under that name, so objects of different classes may run
        // different code. An empty name leads to the default implementation.
        const QString handlerName =
            receivers.isEmpty() || !receivers.first().classDescription()
                ? QString()
                : receivers.first().classDescription()->handlerNameForCommand(*m_description);
        if (!handlerName.isEmpty()) {
            ScriptValue::List results;
            for (const ScriptObject& receiver : receivers) {
                const ScriptClassDescription* description = receiver.classDescription();
                const std::function<ScriptValue(void*, ScriptCommand&)>* handler = nullptr;
                const ScriptClassDescription* owner = nullptr;
                // The walk starts at the receiver's own class, so a subclass's handler replaces
                // its superclass's. The owner is kept because the handler expects a pointer of
                // that class's type.
                for (const ScriptClassDescription* ancestor = description; ancestor && !handler;
                     ancestor = ancestor->superclassDescription()) {
                    auto found = ancestor->implementation().handlers.constFind(handlerName);
                    if (found != ancestor->implementation().handlers.constEnd()) {
                        handler = &found.value();
                        owner = ancestor;
                    }
                }
                void* pointer = handler && receiver.pointer() ? description->upcastTo(receiver.pointer().get(), owner)
                                                              : nullptr;
                // Null when no class in the chain has the handler, when the receiver holds no
                // object, or when the pointer can't be converted. Receivers earlier in the list
                // have already run, and their results are dropped.
                if (!pointer) {
                    setScriptError(ScriptError::ReceiversCantHandleCommand,
                                   localizedFormat(QStringLiteral("%@ doesn't understand the \"%@\" message."),
                                                   {ScriptValue(receiver).debugDescription(), commandName()}));
                    return {};
                }
                handled = true;
                results.append((*handler)(pointer, *this));
                // The first handler to report an error ends the loop, so the receivers after it
                // are not touched.
                if (m_errorNumber != 0)
                    break;
            }
            // The result has the shape of the receivers: a list, even of one object, gives a list
            // of results, and a single object gives its bare result.
            result = m_evaluatedReceivers.type() == ScriptValue::Type::List ? ScriptValue(results)
                                                                            : (results.isEmpty() ? ScriptValue()
                                                                                                 : results.first());
        }
    }
    // The default runs only when no handler did, so a handler replaces it entirely.
    if (!handled)
        result = performDefaultImplementation();
    // The handler suspended the command and resumed it before returning, so the result passed to
    // the resume replaces the handler's own. If it suspended without resuming, m_suspended stays
    // set and the real result comes later through m_resume.
    if (m_resumedEarly) {
        m_resumedEarly = false;
        m_suspended = false;
        result = m_resumedResult;
    }
    return result;
}

ScriptValue ScriptCommand::performDefaultImplementation() {
    return {};
}

void ScriptCommand::suspendExecution() {
    // Only marks the command; the thread is not blocked and the handler runs on to its return.
    m_suspended = true;
}

void ScriptCommand::resumeExecutionWithResult(const ScriptValue& result) {
    // Once a result has been delivered the command is no longer suspended, so a second resume does
    // nothing.
    if (!m_suspended)
        return;
    // The handler is still on the stack. Calling the continuation now would run it before
    // executeCommand has returned, so the result is kept for executeWithoutFrame to pick up.
    if (m_executing) {
        m_resumedEarly = true;
        m_resumedResult = result;
        return;
    }
    m_suspended = false;
    // The continuation is moved out and the member cleared before the call, so it runs once even
    // if it comes back to this command. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    if (auto resume = std::move(m_resume)) {
        m_resume = nullptr;
        resume(result);
    }
}

QString ScriptCommand::debugDescription() const {
    QStringList parts{commandName()};
    if (!m_directParameter.isMissing())
        parts << m_directParameter.debugDescription();
    for (auto it = m_arguments.begin(); it != m_arguments.end(); ++it)
        parts << it.key() + QLatin1Char(':') + it.value().debugDescription();
    return parts.join(QLatin1Char(' '));
}

// --- Standard commands ---

ScriptValue ScriptGetCommand::performDefaultImplementation() {
    // Without a specifier the direct parameter is a literal value, and getting it answers the
    // value itself.
    const ScriptValue value = receiversSpecifier() ? evaluatedReceivers() : directParameter();
    const ScriptValue requested = argument(ScriptArgumentKey::RequestedType);
    if (requested.isMissing())
        return value;
    const QString type = requested.type() == ScriptValue::Type::Code ? stringFromFourCharCode(requested.toCode())
                                                                    : requested.toText();
    std::optional<ScriptValue> coerced = coerceValue(value, type);
    if (!coerced) {
        setScriptError(ScriptError::ArgumentsWrong,
                       localizedFormat(QStringLiteral("Can't make %@ into type %@."), {value.debugDescription(), type}));
        return {};
    }
    return *coerced;
}

ScriptValue ScriptSetCommand::performDefaultImplementation() {
    const ScriptObjectSpecifier::Ptr& specifier = receiversSpecifier();
    // The specifier itself is needed, not the evaluated receivers: those are the property's
    // current value, which says nothing about where to store the new one.
    if (!specifier || specifier->kind() != ScriptObjectSpecifier::Kind::Property) {
        setScriptError(ScriptError::ReceiversCantHandleCommand, localized(QStringLiteral("Only properties can be set.")));
        return {};
    }
    // A property with no container specifier belongs to the top-level object.
    std::optional<ScriptValue> containers = specifier->containerSpecifier()
                                                ? specifier->containerSpecifier()->objectsByEvaluatingSpecifier()
                                                : std::optional<ScriptValue>(ScriptSuiteRegistry::shared().topLevelObject());
    if (!containers) {
        setScriptError(ScriptError::ReceiverEvaluation, cantGet(*specifier->containerSpecifier()));
        return {};
    }
    const ScriptValue value = argument(ScriptArgumentKey::Value);
    // The container may resolve to several objects, as in setting the name of every window. Checks
    // and changes alternate, so containers before a failing one keep their new value.
    for (const ScriptObject& container : objectsIn(*containers)) {
        const ScriptClassDescription* description = container.classDescription();
        const ScriptPropertyDescription* property = description ? description->propertyForKey(specifier->key()) : nullptr;
        const ScriptPropertyAccessors* accessors = description ? description->propertyAccessors(specifier->key(), nullptr)
                                                               : nullptr;
        if (!property && description && description->isElementKey(specifier->key())) {
            // A relation that takes a whole new set of elements.
            const ScriptElementAccessors* elements = description->elementAccessors(specifier->key(), nullptr);
            // Replacing a whole relation needs a setAll accessor; being able to insert and remove
            // single elements is not enough.
            if (!elements || !elements->setAll || description->isReadOnlyKey(specifier->key())) {
                setScriptError(ScriptError::OperationNotSupportedForKey,
                               localizedFormat(QStringLiteral("Can't set %@."), {specifier->debugDescription()}));
                return {};
            }
            setValueForKey(container, specifier->key(), value);
            continue;
        }
        if (!property || property->readOnly || !accessors || !accessors->set) {
            setScriptError(ScriptError::OperationNotSupportedForKey,
                           localizedFormat(QStringLiteral("Can't set %@."), {specifier->debugDescription()}));
            return {};
        }
        // The coercion is only a test here, so that a wrong type becomes a script error before
        // anything is stored. Its result is dropped, and setValueForKey gets the value as the
        // script gave it.
        if (!coerceValue(value, property->type)) {
            setScriptError(ScriptError::ArgumentsWrong,
                           localizedFormat(QStringLiteral("Can't make %@ into the type of %@."),
                                           {value.debugDescription(), specifier->debugDescription()}));
            return {};
        }
        setValueForKey(container, specifier->key(), value);
    }
    return {};
}

ScriptValue ScriptCountCommand::performDefaultImplementation() {
    const ScriptValue receivers = evaluatedReceivers();
    const ScriptClassDescription* each = classNamedBy(argument(ScriptArgumentKey::ObjectClass));
    if (receivers.type() == ScriptValue::Type::List) {
        const ScriptValue::List elements = receivers.toList();
        // Without a class every element counts, whatever its type. With one, only objects of that
        // class or a subclass do: for two rows and a number, counting rows gives 2.
        if (!each)
            return ScriptValue(int(elements.size()));
        return ScriptValue(int(std::count_if(elements.begin(), elements.end(), [each](const ScriptValue& element) {
            const ScriptClassDescription* description = element.toObject().classDescription();
            return description && description->isKindOfScriptClassDescription(each);
        })));
    }
    const ScriptObject object = receivers.toObject();
    if (each && object.classDescription()) {
        // For a single object the count is of its elements, not of the object: counting the rows
        // of one document goes through the document's key for rows.
        const QString key = object.classDescription()->elementKeyForClassDescription(each);
        if (key.isEmpty()) {
            setScriptError(ScriptError::ReceiversCantHandleCommand,
                           localizedFormat(QStringLiteral("%@ has no %@."),
                                           {object.classDescription()->className(), each->pluralName()}));
            return {};
        }
        return ScriptValue(countOfKey(object, key));
    }
    // A single value counts as 1 and a missing one as 0.
    return ScriptValue(receivers.isMissing() ? 0 : 1);
}

ScriptValue ScriptExistsCommand::performDefaultImplementation() {
    if (!receiversSpecifier())
        return ScriptValue(!directParameter().isMissing());
    const ScriptValue receivers = evaluatedReceivers();
    // A specifier that resolves to an empty list has found nothing, so the answer is false
    // although the evaluation succeeded.
    if (receivers.type() == ScriptValue::Type::List)
        return ScriptValue(!receivers.toList().isEmpty());
    return ScriptValue(!receivers.isMissing());
}

ScriptValue ScriptCreateCommand::performDefaultImplementation() {
    const ScriptValue classValue = argument(ScriptArgumentKey::ObjectClass);
    const ScriptClassDescription* objectClass = classNamedBy(classValue);
    if (!objectClass) {
        setScriptError(ScriptError::ArgumentsWrong,
                       localizedFormat(QStringLiteral("Can't make a new %@."), {classValue.debugDescription()}));
        return {};
    }
    ScriptObject container;
    QString key;
    // -1 stands for no index given, and insertInKey receives it unchanged when the location sets
    // none or there is no location.
    int index = -1;
    if (auto location = argument(ScriptArgumentKey::Location).toLocation()) {
        if (!location->evaluate(objectClass, &container, &key, &index)) {
            setScriptError(ScriptError::ArgumentEvaluation,
                           localizedFormat(QStringLiteral("Can't make %@ at %@."),
                                           {objectClass->className(), location->debugDescription()}));
            return {};
        }
    } else {
        // With no location the new object goes to the top-level object, under its first relation
        // that takes this class.
        container = ScriptSuiteRegistry::shared().topLevelObject();
        key = container.classDescription() ? container.classDescription()->elementKeyForClassDescription(objectClass)
                                           : QString();
    }
    // The order of the tests matters: a top-level object without a class description leaves the
    // key empty, so the last test, which calls through that description, is not reached.
    if (container.isNull() || key.isEmpty() || container.classDescription()->isReadOnlyKey(key)) {
        setScriptError(ScriptError::ReceiversCantHandleCommand,
                       localizedFormat(QStringLiteral("Can't make a new %@ there."), {objectClass->className()}));
        return {};
    }
    // The script's record is converted to one keyed by the class's keys, the form that factories
    // and placeholders take.
    const ScriptValue::Record properties =
        scriptingPropertiesByKey(objectClass, argument(ScriptArgumentKey::KeyDictionary).toRecord());
    const ScriptObject made =
        newObjectFor(container, key, objectClass, argument(ScriptArgumentKey::ObjectData), properties);
    if (scriptErrorNumber() != 0)
        return {}; // the container could not make it and said why
    // Insertion comes before madeObject, which reads the placeholder's target.
    insertInKey(container, key, made, index);
    return madeObject(made);
}

ScriptValue ScriptDeleteCommand::performDefaultImplementation() {
    QList<ScriptObjectSpecifier::Ptr> specifiers;
    // Deleting works on places, not objects: it needs a container, a key and an index. Receivers
    // that came as objects are therefore turned back into specifiers, and those that have none are
    // left out.
    if (receiversSpecifier()) {
        specifiers.append(receiversSpecifier());
    } else {
        for (const ScriptObject& object : objectsIn(evaluatedReceivers())) {
            if (auto specifier = objectSpecifier(object))
                specifiers.append(specifier);
        }
    }
    if (specifiers.isEmpty()) {
        setScriptError(ScriptError::ReceiversCantHandleCommand, localized(QStringLiteral("Nothing to delete.")));
        return {};
    }
    for (const ScriptObjectSpecifier::Ptr& specifier : specifiers) {
        const ScriptClassDescription* containerClass = specifier->containerClassDescription();
        // Only elements of a to-many relation that isn't read-only can be removed, so a specifier
        // for a property stops here. Specifiers earlier in the list have already been carried out
        // by then.
        if (!containerClass || !containerClass->isElementKey(specifier->key()) ||
            containerClass->isReadOnlyKey(specifier->key())) {
            setScriptError(ScriptError::ReceiversCantHandleCommand,
                           localizedFormat(QStringLiteral("Can't delete %@."), {specifier->debugDescription()}));
            return {};
        }
        std::optional<ScriptValue> containers = specifier->containerSpecifier()
                                                    ? specifier->containerSpecifier()->objectsByEvaluatingSpecifier()
                                                    : std::optional<ScriptValue>(ScriptSuiteRegistry::shared().topLevelObject());
        if (!containers) {
            setScriptError(ScriptError::ReceiverEvaluation, cantGet(*specifier));
            return {};
        }
        for (const ScriptObject& container : objectsIn(*containers)) {
            // Indices are worked out separately for each container, since the first row of every
            // table is a different element in each.
            std::optional<QList<int>> indices = specifier->indicesOfObjectsByEvaluatingWithContainer(container);
            if (!indices) {
                setScriptError(ScriptError::ReceiverEvaluation, cantGet(*specifier));
                return {};
            }
            QList<int> sorted = *indices;
            // std::unique drops only neighbouring duplicates, so it depends on this sort: {1, 3,
            // 1} becomes {3, 1}. A duplicate left in would remove the element that had moved into
            // the freed place.
            std::sort(sorted.begin(), sorted.end(), std::greater<int>());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            // Last first, so the indices still to remove stay valid.
            for (int index : sorted)
                removeFromKeyAtIndex(container, specifier->key(), index);
        }
    }
    return {};
}

ScriptValue ScriptCloneCommand::performDefaultImplementation() {
    const QList<ScriptObject> originals = objectsIn(evaluatedReceivers());
    if (originals.isEmpty()) {
        setScriptError(ScriptError::ReceiversCantHandleCommand, localized(QStringLiteral("Nothing to duplicate.")));
        return {};
    }
    // Null when the script gave no place; each copy then goes next to its own original.
    const auto location = argument(ScriptArgumentKey::ToLocation).toLocation();
    ScriptValue::List copies;
    // Counts the copies made so far. If a given location resolves to index 2 each time, three
    // copies go to 2, 3 and 4, not in reverse order at 2. The offset is not used without a
    // location or without an index.
    int offset = 0;
    for (const ScriptObject& original : originals) {
        const ScriptClassDescription* description = original.classDescription();
        void* pointer = nullptr;
        const auto* copy = findHook(description, original.pointer(), &ScriptClassImplementation::copy, &pointer);
        // Both are tested because findHook can return a hook together with a null pointer.
        if (!copy || !pointer) {
            setScriptError(ScriptError::ReceiversCantHandleCommand,
                           localizedFormat(QStringLiteral("Can't duplicate %@."), {ScriptValue(original).debugDescription()}));
            return {};
        }
        ScriptObject container;
        QString key;
        int index = -1;
        // Reset for each original, because the default place depends on the original at hand.
        auto target = location;
        if (!target) {
            // Right after the original.
            if (auto specifier = objectSpecifier(original))
                target = ScriptPositionalSpecifier::make(ScriptPositionalSpecifier::Position::After, specifier);
        }
        if (!target || !target->evaluate(description, &container, &key, &index) || container.isNull()) {
            setScriptError(ScriptError::ArgumentEvaluation,
                           localizedFormat(QStringLiteral("Can't duplicate %@ there."),
                                           {ScriptValue(original).debugDescription()}));
            return {};
        }
        // The copy is made only once its place is known, so a bad location leaves no stray copy of
        // this original. Copies already inserted for earlier originals remain.
        ScriptObject made = (*copy)(pointer);
        const ScriptValue::Record properties =
            scriptingPropertiesByKey(description, argument(ScriptArgumentKey::WithProperties).toRecord());
        // A placeholder carries its properties into the insertion, so the script's are merged in
        // beforehand and win over the copied ones: a copied name "A" with a given name "B" becomes
        // "B".
        if (made.placeholder()) {
            ScriptValue::Record merged = made.placeholder()->scriptingProperties();
            for (auto it = properties.begin(); it != properties.end(); ++it)
                merged.insert(it.key(), it.value());
            made.placeholder()->setScriptingProperties(merged);
        }
        // Copies given a place keep their order there.
        insertInKey(container, key, made, index < 0 || location == nullptr ? index : index + offset);
        ++offset;
        const ScriptObject result = madeObject(made);
        // A copy that is already a real object has no stored properties to merge with, so the
        // script's are applied to it after it has been inserted.
        if (!made.placeholder() && !properties.isEmpty())
            setScriptingProperties(result, properties);
        copies.append(result);
    }
    // A bare object is answered only for a single receiver that did not come as a list; a list of
    // one original gives a list of one copy.
    return originals.size() == 1 && evaluatedReceivers().type() != ScriptValue::Type::List ? copies.first()
                                                                                          : ScriptValue(copies);
}

} // namespace kit

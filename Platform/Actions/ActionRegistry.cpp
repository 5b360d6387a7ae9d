/*
 * Keeps actions, enumerations and entity queries by name under one mutex, and runs actions across
 * threads. Performing by name looks up the action and checks the values on the caller's thread,
 * queues the action on the main loop, then makes the result and calls the completion on the global
 * thread pool. The overloads taking a type skip the lookup and the check, so their callers must
 * have done both. The perform overloads wrap the same path in a promise and block. The mutex is
 * released before any registered callback is called, so callbacks may use the registry themselves.
 */
#include "Platform/Actions/ActionRegistry.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"

#include <QMutexLocker>
#include <QThreadPool>

#include <future>

namespace kit {

namespace {

Error actionError(ActionErrorCode code, const QString& format, const QVariantList& arguments = {}) {
    return Error::make(ActionErrorDomain, int(code), kit::localizedFormat(format, arguments));
}

// Looks a value up among the given ones first, then falls back to the descriptor's default. An
// unknown name and a parameter without a default both give nullopt. It shares ownership of the
// type, since it is read later, on the main thread.
class GivenParameters final : public ActionParameterSource {
public:
    GivenParameters(std::shared_ptr<const ActionType> type, ActionParameters values)
        : m_type(std::move(type))
        , m_values(std::move(values)) {}
    std::optional<ActionValue> value(const QString& name) const override {
        const auto found = m_values.constFind(name);
        if (found != m_values.constEnd())
            return *found;
        const ActionParameterDescriptor* descriptor = m_type->parameter(name);
        return descriptor ? descriptor->defaultValue : std::nullopt;
    }

private:
    std::shared_ptr<const ActionType> m_type;
    ActionParameters m_values;
};

} // namespace

ActionRegistry& ActionRegistry::shared() {
    static ActionRegistry registry;
    return registry;
}

void ActionRegistry::registerPackage(const ActionPackage& package) {
    {
        QMutexLocker lock(&m_mutex);
        // The name is recorded before the included packages are visited, so packages that include
        // each other do not recurse for ever. A second package of the same name is ignored,
        // contents and all.
        if (m_packages.contains(package.name))
            return;
        m_packages.append(package.name);
    }
    // The lock must be gone by here: QMutex is not recursive by default, and both the recursion
    // and registerContents take it again.
    for (const ActionPackage& included : package.includedPackages)
        registerPackage(included);
    if (package.registerContents)
        package.registerContents(*this);
}

QStringList ActionRegistry::registeredPackageNames() const {
    QMutexLocker lock(&m_mutex);
    return m_packages;
}

void ActionRegistry::registerAction(const ActionType& type) {
    QMutexLocker lock(&m_mutex);
    // Replacing an action keeps its place in the order. Calls already under way hold their own
    // pointer to the former type and finish with it.
    if (!m_actions.contains(type.name))
        m_actionOrder.append(type.name);
    m_actions.insert(type.name, std::make_shared<const ActionType>(type));
}

std::shared_ptr<const ActionType> ActionRegistry::action(const QString& name) const {
    QMutexLocker lock(&m_mutex);
    return m_actions.value(name);
}

QStringList ActionRegistry::actionNames() const {
    QMutexLocker lock(&m_mutex);
    return m_actionOrder;
}

void ActionRegistry::registerEnum(const ActionEnumType& type) {
    QMutexLocker lock(&m_mutex);
    m_enums.insert(type.name, type);
}

std::optional<ActionEnumType> ActionRegistry::enumType(const QString& name) const {
    QMutexLocker lock(&m_mutex);
    const auto found = m_enums.constFind(name);
    if (found == m_enums.constEnd())
        return std::nullopt;
    // A copy, so the caller can go on using it after the lock is released.
    return *found;
}

void ActionRegistry::registerEntityQuery(const QString& kind, EntityQuery query) {
    QMutexLocker lock(&m_mutex);
    m_queries.insert(kind, std::move(query));
}

QList<ActionEntity> ActionRegistry::resolveEntities(const QString& kind, const QList<ActionEntity>& entities) const {
    EntityQuery query;
    {
        QMutexLocker lock(&m_mutex);
        // Copied out so that the query runs unlocked. If this thread waited for the main thread
        // while holding the mutex, a query that used the registry would deadlock.
        query = m_queries.value(kind);
    }
    QList<ActionEntity> wanted;
    for (const ActionEntity& entity : entities)
        if (entity.kind == kind)
            wanted.append(entity);
    // With no query for the kind, or no entity of it, the answer is empty and the main thread is
    // not troubled.
    if (!query || wanted.isEmpty())
        return {};
    QList<ActionEntity> resolved;
    // Capturing locals by reference works only because this call waits until the query has run.
    RunLoop::runOnMainSync([&] { resolved = query(wanted); });
    return resolved;
}

// Returns a null error when all is well, else the first problem found. Given values are judged
// before missing ones, so an unknown parameter is reported ahead of an absent required one.
Error ActionRegistry::check(const ActionType& type, const ActionParameters& parameters) const {
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        const ActionParameterDescriptor* descriptor = type.parameter(it.key());
        if (!descriptor)
            return actionError(ActionErrorCode::UnknownParameter, QStringLiteral("“%@” has no parameter “%@”."),
                               {type.name, it.key()});
        const ActionValue& value = it.value();
        // The entity kind is compared only once the type is known to match.
        if (value.type() != descriptor->type ||
            (descriptor->type == ActionValue::Type::Entity && value.toEntity().kind != descriptor->entityKind))
            return actionError(ActionErrorCode::WrongType, QStringLiteral("The value for “%@” has the wrong type."),
                               {it.key()});
        // The value is a case index: with 3 cases, 0 to 2 pass, and choices of 0 and 2 would then
        // rule out 1. An enumeration that is not registered refuses every value, and empty choices
        // allow all cases.
        if (!descriptor->enumType.isEmpty()) {
            const std::optional<ActionEnumType> cases = enumType(descriptor->enumType);
            const int raw = value.toInt();
            const bool inRange = cases && raw >= 0 && raw < cases->caseCount();
            if (!inRange || (!descriptor->choices.isEmpty() && !descriptor->choices.contains(raw)))
                return actionError(ActionErrorCode::NotAChoice, QStringLiteral("%@ is not a choice for “%@”."),
                                   {raw, it.key()});
        }
    }
    // A parameter with a default may be left out, because GivenParameters supplies it when the
    // action reads it.
    for (const ActionParameterDescriptor& descriptor : type.parameters)
        if (!descriptor.optional && !descriptor.defaultValue && !parameters.contains(descriptor.name))
            return actionError(ActionErrorCode::MissingValue, QStringLiteral("“%@” needs a value for “%@”."),
                               {type.name, descriptor.name});
    return {};
}

std::shared_ptr<const ActionParameterSource>
ActionRegistry::parameterSource(const std::shared_ptr<const ActionType>& type, const ActionParameters& parameters) {
    // Nothing is checked here; values that did not go through check() reach the action as they
    // are.
    return std::make_shared<GivenParameters>(type, parameters);
}

void ActionRegistry::setActivator(Activator activator) {
    QMutexLocker lock(&m_mutex);
    m_activator = std::move(activator);
}

void ActionRegistry::performAsync(const QString& name, const ActionParameters& parameters, Completion completion,
                                  const QString& activationToken) const {
    const std::shared_ptr<const ActionType> type = action(name);
    Error error = type ? check(*type, parameters)
                       : actionError(ActionErrorCode::UnknownAction, QStringLiteral("There is no action “%@”."), {name});
    if (error) {
        // A refused request also completes on a worker thread, so the completion is not called
        // from inside this function.
        QThreadPool::globalInstance()->start([completion = std::move(completion), error] {
            completion({ActionResult::empty(), error});
        });
        return;
    }
    performAsync(type, parameterSource(type, parameters), std::move(completion), activationToken);
}

void ActionRegistry::performAsync(const std::shared_ptr<const ActionType>& type,
                                  const std::shared_ptr<const ActionParameterSource>& parameters,
                                  Completion completion, const QString& activationToken) const {
    Activator activator;
    // The type must not be null. The activator stays empty unless the action asks for the program
    // to be opened, so the later test covers both that case and no activator being set.
    if (type->openAppWhenRun) {
        QMutexLocker lock(&m_mutex);
        activator = m_activator;
    }
    // Queued even from the main thread, so the work never runs inside the caller's turn of the loop.
    RunLoop::runOnMainAsync([type, parameters, completion = std::move(completion), activator,
                             activationToken]() mutable {
        if (activator)
            activator(activationToken);
        Error error;
        // Only this step needs the main thread. Its outcome travels on as a std::any, which
        // makeResult then reads on a worker thread; on an error it is dropped unread.
        std::any performed = type->perform(*parameters, &error);
        QThreadPool::globalInstance()->start(
            [type, performed = std::move(performed), error, completion = std::move(completion)] {
                if (error)
                    completion({ActionResult::empty(), error});
                else
                    completion({type->makeResult ? type->makeResult(performed) : ActionResult::empty(), {}});
            });
    });
}

namespace {
ActionRegistry::Outcome waitForOutcome(const std::function<void(ActionRegistry::Completion)>& start) {
    // The action needs a turn of the main loop, which could not come while the main thread was
    // blocked here.
    if (RunLoop::isMainThread())
        return {ActionResult::empty(),
                actionError(ActionErrorCode::WaitOnMainThread,
                            QStringLiteral("Actions can’t be waited for on the main thread."))};
    // Shared because a std::function must be copyable and a promise is not.
    auto promise = std::make_shared<std::promise<ActionRegistry::Outcome>>();
    std::future<ActionRegistry::Outcome> future = promise->get_future();
    // The completion must be called exactly once: a second set_value would throw, and without a
    // first one get() would wait for ever, as this frame keeps the promise alive.
    start([promise](const ActionRegistry::Outcome& outcome) { promise->set_value(outcome); });
    return future.get();
}
} // namespace

ActionRegistry::Outcome ActionRegistry::perform(const QString& name, const ActionParameters& parameters,
                                                const QString& activationToken) const {
    // Capturing by reference is enough, since waitForOutcome calls the lambda before it returns.
    return waitForOutcome(
        [&](Completion completion) { performAsync(name, parameters, std::move(completion), activationToken); });
}

ActionRegistry::Outcome ActionRegistry::perform(const std::shared_ptr<const ActionType>& type,
                                                const std::shared_ptr<const ActionParameterSource>& parameters,
                                                const QString& activationToken) const {
    return waitForOutcome(
        [&](Completion completion) { performAsync(type, parameters, std::move(completion), activationToken); });
}

// Forgetting the package names lets the same packages be registered again. Actions already queued
// keep their own type and activator and still run.
void ActionRegistry::resetForTesting() {
    QMutexLocker lock(&m_mutex);
    m_actions.clear();
    m_actionOrder.clear();
    m_enums.clear();
    m_queries.clear();
    m_packages.clear();
    m_activator = nullptr;
}

} // namespace kit

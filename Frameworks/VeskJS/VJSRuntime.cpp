/*
 * Presents native objects to a QJSEngine as script objects whose properties are accessors that
 * call back into native getters. The constructor evaluates the bootstrap, numbers the modules'
 * members and publishes the named classes. Converting a native then stores a record and gives its
 * script object that record's index as a handle. A property read travels from the accessor through
 * the bridge to readMember(), which finds the object by handle and the getter by member index.
 * Handles and member indexes are positions in vectors that only grow, so an entry must not be
 * removed or reordered while the runtime lives.
 */
#include "Frameworks/VeskJS/VJSRuntime.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"

#include <QHash>
#include <QJSEngine>

#include <unordered_map>
#include <vector>

namespace VeskJS {

namespace {

// Script objects get their accessors from prototypes made here. The handle of each object is kept in a map only this
// closure can reach, so a script cannot make an object pass for another one.
const char* const BootstrapSource = R"JS(
(function (bridge) {
    'use strict';
    const handles = new WeakMap();
    function accessors(target, members) {
        for (const [index, name] of members) {
            if (Object.prototype.hasOwnProperty.call(target, name))
                continue;
            Object.defineProperty(target, name, {
                get() { return bridge.readMember(handles.get(this), index); },
                enumerable: true,
                configurable: false
            });
        }
    }
    return {
        prototype(base, name, members) {
            const prototype = Object.create(base === null ? Object.prototype : base);
            accessors(prototype, members);
            Object.defineProperty(prototype, Symbol.toStringTag, { value: name });
            return prototype;
        },
        constructor(prototype, name) {
            const constructor = { [name]: function () { throw new TypeError('Illegal constructor'); } }[name];
            Object.defineProperty(constructor, 'prototype', { value: prototype, writable: false });
            Object.defineProperty(prototype, 'constructor', { value: constructor });
            return constructor;
        },
        make(prototype, handle) {
            const object = Object.create(prototype);
            handles.set(object, handle);
            return object;
        },
        adopt(global, handle, members) {
            handles.set(global, handle);
            accessors(global, members);
        },
        handleOf(object) {
            const handle = handles.get(object);
            return handle === undefined ? -1 : handle;
        }
    };
})
)JS";

// Code 1 reports a target that is gone or no longer valid, code 2 an object the compatibility
// checker refused.
kit::Error runtimeError(int code, const QString& description) {
    return kit::Error::make(RuntimeErrorDomain, code, description);
}

} // namespace

// The one native the bootstrap calls into.
class RuntimeBridge : public QObject {
    Q_OBJECT
public:
    // The runtime owns the bridge, so the reference stays good for as long as the bridge exists.
    explicit RuntimeBridge(Runtime& runtime)
        : m_runtime(runtime) {}
    Q_INVOKABLE QJSValue readMember(const QJSValue& handle, int member) { return m_runtime.readMember(handle, member); }

private:
    Runtime& m_runtime;
};

// Ignoring a type also ignores what derives from it: with a base ignored, an object that resolves
// to a subclass is left out too.
bool Runtime::Configuration::isIgnored(const TypeInfo& type) const {
    for (const TypeInfo* ignored : m_ignored)
        if (type.isSameOrDerivedFrom(*ignored))
            return true;
    return false;
}

struct Runtime::Private {
    // Ties the native side of a script object to its script value. Holding the value keeps the
    // script object from being collected, so a later conversion can hand out the same one.
    struct Record {
        // Held by pointer so that its address survives when the vector of records grows;
        // readMember() relies on this.
        std::unique_ptr<ProxyObjectBase> object;
        QJSValue value;
    };
    struct MemberEntry {
        ClassMembers::Member member;
        const TypeInfo* objectType;
    };

    Configuration configuration;
    // Not owned. The script values stored here belong to this engine, so it has to outlive the
    // runtime's use of them.
    QJSEngine* engine = nullptr;
    std::unique_ptr<RuntimeBridge> bridge;
    QJSValue helpers;
    std::vector<Record> records; // by handle
    // Maps an address to its latest handle only. Older records for the same address stay in the
    // vector.
    QHash<const void*, int> handleByIdentity;
    std::unordered_map<std::type_index, QJSValue> prototypes;
    std::vector<MemberEntry> members; // by index
    // Lists the members declared on a type itself; inherited ones are listed under the base.
    std::unordered_map<std::type_index, QList<int>> membersByType;
    QList<const TypeInfo*> knownTypes;
    Proxy global;

    // Adds the type and its bases. Comparing pointers is enough to avoid duplicates, since
    // getTypeInfo() gives one instance for each type.
    void know(const TypeInfo* type) {
        for (; type; type = type->base)
            if (!knownTypes.contains(type))
                knownTypes.append(type);
    }

    // The most specific known type the object is; null when it is gone or none fits.
    const TypeInfo* resolvedType(const Proxy& object) const {
        const TypeInfo* best = nullptr;
        // The depth is compared before the cast, so a type that could not win costs no cast. On
        // equal depth the first type found stays.
        auto consider = [&](const TypeInfo* type) {
            if ((!best || type->depth() > best->depth()) && object.targetOfType(*type))
                best = type;
        };
        // An object is often handed over as a base pointer. Trying the known types lets it resolve
        // to a more derived type that a module or registration mentions.
        for (const TypeInfo* type : knownTypes)
            consider(type);
        // The handed type and its bases are tried as well, since no module or registration need
        // mention them.
        for (const TypeInfo* type = object.typeInfo(); type; type = type->base)
            consider(type);
        return best;
    }

    // Matches the exact type, unlike registrationFor(), which also accepts a registered base of
    // the object's type.
    const ClassRegistration* registrationForType(const TypeInfo& type) const {
        for (const ClassRegistration& registration : configuration.classes())
            if (*registration.targetType == type)
                return &registration;
        return nullptr;
    }

    // Builds the pairs the bootstrap's accessors() iterates over. Members 4 "name" and 5 "items"
    // become [[4, "name"], [5, "items"]], and a type without members gives an empty array.
    QJSValue memberList(const TypeInfo& type) const {
        const auto found = membersByType.find(type.type);
        const QList<int> indexes = found == membersByType.end() ? QList<int>() : found->second;
        QJSValue list = engine->newArray(uint(indexes.size()));
        for (int i = 0; i < indexes.size(); ++i) {
            QJSValue pair = engine->newArray(2);
            pair.setProperty(0, indexes[i]);
            pair.setProperty(1, members[size_t(indexes[i])].member.name);
            list.setProperty(quint32(i), pair);
        }
        return list;
    }

    // Makes the prototype on first use and caches it. The member list is read just once, so the
    // members must be numbered before the first call.
    QJSValue prototypeFor(const TypeInfo& type) {
        const auto found = prototypes.find(type.type);
        if (found != prototypes.end())
            return found->second;
        // The base's prototype comes first because the new one is created from it; inherited
        // members are then found through the prototype chain. A root type passes null, which the
        // bootstrap replaces with Object.prototype.
        const QJSValue base = type.base ? prototypeFor(*type.base) : QJSValue(QJSValue::NullValue);
        const ClassRegistration* registration = registrationForType(type);
        const QString name = registration ? registration->scriptName() : type.name;
        QJSValue prototype = helpers.property(QStringLiteral("prototype")).callWithInstance(
            helpers, {base, name, memberList(type)});
        prototypes.emplace(type.type, prototype);
        return prototype;
    }
};

Runtime::Runtime(Configuration configuration, QJSEngine& engine)
    : d(std::make_unique<Private>()) {
    Q_ASSERT(kit::RunLoop::isMainThread());
    d->configuration = std::move(configuration);
    d->engine = &engine;
    d->bridge = std::make_unique<RuntimeBridge>(*this);
    // The source evaluates to a function and defines no globals. Calling it with the bridge
    // returns the helpers, while the bridge and the handle map stay inside its closure.
    QJSValue bootstrap = engine.evaluate(QString::fromUtf8(BootstrapSource), QStringLiteral("runtime"));
    d->helpers = bootstrap.call({engine.newQObject(d->bridge.get())});
    // The bridge stays ours: the engine must not delete it with the wrapper.
    QJSEngine::setObjectOwnership(d->bridge.get(), QJSEngine::CppOwnership);

    for (const Module& module : d->configuration.modules())
        for (const ClassMembers& set : module.classMembers()) {
            d->know(&set.objectType());
            for (const ClassMembers::Member& member : set.members()) {
                // The index is taken before the entry is pushed: with three members stored, the
                // new one is number 3 and lands at position 3.
                d->membersByType[set.objectType().type].append(int(d->members.size()));
                d->members.push_back({member, &set.objectType()});
            }
        }
    for (const ClassRegistration& registration : d->configuration.classes())
        d->know(registration.targetType);
    // Ignored types must be known too. Otherwise an object handed over as its base would resolve
    // to that base and be wrapped despite being ignored.
    for (const TypeInfo* ignored : d->configuration.ignoredTypes())
        d->know(ignored);

    // Named classes are seen by scripts under their names (for instanceof and the like); none can be constructed.
    for (const ClassRegistration& registration : d->configuration.classes()) {
        if (!registration.name)
            continue;
        // This runs after the loops above because prototypeFor() fixes the member list of the type
        // and its bases.
        const QJSValue constructor = d->helpers.property(QStringLiteral("constructor"))
                                         .callWithInstance(d->helpers, {d->prototypeFor(*registration.targetType),
                                                                        *registration.name});
        engine.globalObject().setProperty(*registration.name, constructor);
    }
}

// Defaulted here, where Private and RuntimeBridge are complete types, as the unique_ptr needs in
// order to delete them.
Runtime::~Runtime() = default;

const Runtime::Configuration& Runtime::configuration() const {
    return d->configuration;
}

QJSEngine& Runtime::engine() const {
    return *d->engine;
}

const Proxy& Runtime::globalObject() const {
    return d->global;
}

void Runtime::setGlobalObject(const Proxy& object) {
    // Stored before the check, so globalObject() returns the object even when it is gone or
    // ignored and adds no members.
    d->global = object;
    const TypeInfo* type = d->resolvedType(object);
    if (!type || isIgnored(object))
        return;
    const int handle = int(d->records.size());
    const ClassRegistration* registration = registrationFor(object);
    d->records.push_back({registration ? registration->make(object, *this)
                                       : std::make_unique<ProxyObjectBase>(object, *this),
                          d->engine->globalObject()});
    // Converting this same native later finds the record and returns the engine's global object
    // instead of a new wrapper.
    d->handleByIdentity.insert(object.identity(), handle);
    // Most specific members first: a name a derived type defines hides its base's.
    for (const TypeInfo* step = type; step; step = step->base)
        d->helpers.property(QStringLiteral("adopt"))
            .callWithInstance(d->helpers, {d->engine->globalObject(), handle, d->memberList(*step)});
}

const Runtime::ClassRegistration* Runtime::registrationFor(const Proxy& object) const {
    // With a base and a derived type both registered, a derived object gets the derived
    // registration, whatever their order. Of two registrations for one type the first wins, and a
    // dead object matches none.
    const ClassRegistration* best = nullptr;
    for (const ClassRegistration& registration : d->configuration.classes())
        if ((!best || registration.targetType->depth() > best->targetType->depth()) &&
            object.targetOfType(*registration.targetType))
            best = &registration;
    return best;
}

bool Runtime::isIgnored(const Proxy& object) const {
    // An object that is absent or gone resolves to no type and so does not count as ignored.
    const TypeInfo* type = d->resolvedType(object);
    return type && d->configuration.isIgnored(*type);
}

QString Runtime::scriptClassName(const Proxy& object) const {
    const TypeInfo* type = d->resolvedType(object);
    if (!type || d->configuration.isIgnored(*type))
        return {};
    // A resolved type without a registration of its own shows its declared name, even when a base
    // is registered under another one. prototypeFor() chooses names the same way.
    const ClassRegistration* registration = d->registrationForType(*type);
    return registration ? registration->scriptName() : type->name;
}

bool Runtime::ensureValidScriptingTarget(const Proxy& object, const std::function<QString()>& errorContext,
                                         kit::Error* error) const {
    // Life is checked first because the validity test dereferences the object.
    bool valid = object.isAlive();
    if (valid) {
        const ClassRegistration* registration = registrationFor(object);
        const TypeInfo* resolved = d->resolvedType(object);
        // A registration decides even when its validity type is null; then being alive is enough.
        // The resolved type's test is used only for an object with no registration.
        const TypeInfo* testType = registration ? registration->validityType
                                                : (resolved ? resolved->validityTestType() : nullptr);
        if (testType)
            valid = testType->isValid(object.targetOfType(*testType));
    }
    if (!valid)
        kit::Error::assign(error, runtimeError(1, kit::localizedFormat(
                                                      QStringLiteral("%@ cannot be read: its object is no longer "
                                                                     "available to scripts."),
                                                      {errorContext ? errorContext() : QString()},
                                                      QStringLiteral("VeskJS"))));
    return valid;
}

// Takes the type's declared name, even when a registration gave scripts a different one.
QString Runtime::propertyContext(const TypeInfo& type, const QString& name) {
    return type.name + QLatin1Char('.') + name;
}

QJSValue Runtime::convertNativeToJSValue(const Proxy& value, QJSEngine& jsContext) {
    // Prototypes and script objects are cached for one engine, and a QJSValue cannot be used in
    // another.
    Q_ASSERT(&jsContext == d->engine);
    const TypeInfo* type = d->resolvedType(value);
    if (!type || d->configuration.isIgnored(*type))
        return QJSValue(QJSValue::NullValue);
    const auto known = d->handleByIdentity.constFind(value.identity());
    // The life check matters because addresses are reused: a match on the address alone could
    // return the script object of a dead native.
    if (known != d->handleByIdentity.constEnd() && d->records[size_t(*known)].object->proxy().isAlive())
        return d->records[size_t(*known)].value;
    // A new object, or a new one at the address of one that is gone.
    const int handle = int(d->records.size());
    const ClassRegistration* registration = registrationFor(value);
    const QJSValue object =
        d->helpers.property(QStringLiteral("make")).callWithInstance(d->helpers, {d->prototypeFor(*type), handle});
    // The record must land at the index already given to the script object, so nothing between
    // reading the size and this push may add a record.
    d->records.push_back(
        {registration ? registration->make(value, *this) : std::make_unique<ProxyObjectBase>(value, *this), object});
    // Replaces an older handle for this address. If handle 3 died and its address now belongs to
    // handle 7, conversions find 7, while a script still holding the old object keeps reaching the
    // dead record 3.
    d->handleByIdentity.insert(value.identity(), handle);
    return object;
}

QJSValue Runtime::convertNativeToJSValue(const QList<Proxy>& values, QJSEngine& jsContext) {
    QJSValue list = jsContext.newArray(uint(values.size()));
    // Elements that are gone or ignored become null and are not dropped, so positions and length
    // match the native list.
    for (int i = 0; i < values.size(); ++i)
        list.setProperty(quint32(i), convertNativeToJSValue(values[i], jsContext));
    return list;
}

Proxy Runtime::convertJSValueToNative(const QJSValue& value, const ValidationCall* call, kit::Error* error) const {
    // Numbers, strings, null and undefined give a null proxy without an error. Only a refusal by
    // the checker sets one, which is how a caller tells the two apart.
    if (!value.isObject())
        return {};
    // Gives -1 for an object the runtime did not make, such as a plain literal.
    const int handle = d->helpers.property(QStringLiteral("handleOf")).callWithInstance(d->helpers, {value}).toInt();
    if (handle < 0 || size_t(handle) >= d->records.size())
        return {};
    const Proxy& object = d->records[size_t(handle)].object->proxy();
    const Configuration::CheckerFactory& factory = d->configuration.compatibleObjectsCheckerFactory();
    // The factory is asked anew for each conversion, and the call it receives may be null. Without
    // a factory, or when it returns null, the object is accepted.
    const std::unique_ptr<CompatibleObjectsChecker> checker = factory ? factory(call) : nullptr;
    if (checker && !checker->isCompatible(object, *this)) {
        kit::Error::assign(error, runtimeError(2, kit::localizedFormat(
                                                      QStringLiteral("%@ was given an object that belongs to "
                                                                     "another script context."),
                                                      {call ? call->function() : QString()},
                                                      QStringLiteral("VeskJS"))));
        return {};
    }
    // The target's life is not tested here, so the proxy may be dead; ensureValidScriptingTarget()
    // is the check for that.
    return object;
}

QJSValue Runtime::readMember(const QJSValue& handleValue, int index) {
    Q_ASSERT(kit::RunLoop::isMainThread());
    // The handle is undefined when the accessor runs on an object without one, for example when a
    // script reads the member directly from the prototype. It becomes -1 and ends in the TypeError
    // below.
    const int handle = handleValue.isNumber() ? handleValue.toInt() : -1;
    if (index < 0 || size_t(index) >= d->members.size() || handle < 0 || size_t(handle) >= d->records.size()) {
        d->engine->throwError(QJSValue::TypeError, QStringLiteral("Illegal invocation"));
        return {};
    }
    // The getter may add records: hold the object, not the record.
    ProxyObjectBase* object = d->records[size_t(handle)].object.get();
    // This reference stays good during the getter, because the members are filled only in the
    // constructor.
    const ClassMembers::Member& member = d->members[size_t(index)].member;
    kit::Error error;
    QJSValue result = member.getter(*object, *this, *d->engine, &error);
    // A native error becomes a script exception, and the getter's result is discarded.
    if (!error.isNull()) {
        d->engine->throwError(QJSValue::GenericError, error.localizedDescription());
        return {};
    }
    return result;
}

} // namespace VeskJS

#include "VJSRuntime.moc"

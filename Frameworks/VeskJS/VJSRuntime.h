#pragma once

#include "Frameworks/VeskJS/VJSClassMembers.h"
#include "Frameworks/VeskJS/VJSProxy.h"
#include "Platform/Foundation/Error.h"

#include <QJSValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QJSEngine;

namespace VeskJS {

inline const QString RuntimeErrorDomain = QStringLiteral("VeskJS.RuntimeError");

// A call from a script into native code, as the compatible-objects check sees it. Only native code can mark a call
// as validated locally: a call made for a script never is, whatever the script passed.
class ValidationCall {
public:
    explicit ValidationCall(QString function)
        : m_function(std::move(function)) {}
    static ValidationCall locallyValidated(QString function) {
        ValidationCall call(std::move(function));
        call.m_localValidation = true;
        return call;
    }
    QString function() const { return m_function; }
    bool hasLocalValidation() const { return m_localValidation; }

private:
    QString m_function;
    bool m_localValidation = false;
};

// Decides whether an object a script hands to a call may be used in the runtime's context.
class CompatibleObjectsChecker {
public:
    virtual ~CompatibleObjectsChecker() = default;
    virtual bool isCompatible(const Proxy& object, const Runtime& runtime) const = 0;
};

class AlwaysCompatibleObjectsChecker final : public CompatibleObjectsChecker {
public:
    bool isCompatible(const Proxy&, const Runtime&) const override { return true; }
};

// The script side of one context: which native classes scripts see and under which names, the modules' members on
// their objects, the global object's members, and the conversions between natives and script values. One per
// context, over the context's engine; main thread only (the engine's thread).
class Runtime {
public:
    // A class scripts may see: a direct object (the native is the script object) or a proxy of a native type.
    struct ClassRegistration {
        const TypeInfo* classType = nullptr;
        const TypeInfo* targetType = nullptr;
        bool isProxy = false;
        // The type whose validity test applies; null when only the target's life counts.
        const TypeInfo* validityType = nullptr;
        std::optional<QString> name;
        std::function<std::unique_ptr<ProxyObjectBase>(const Proxy& target, Runtime& runtime)> make;

        // The name scripts see: the given one, else the engine's own.
        QString scriptName() const { return name.value_or(classType->name); }
    };

    // What a context's runtime is made of. A value: every context gets its own copy.
    class Configuration {
    public:
        using CheckerFactory = std::function<std::unique_ptr<CompatibleObjectsChecker>(const ValidationCall* call)>;

        Configuration() = default;
        Configuration(QList<Module> modules, CheckerFactory makeCompatibleObjectsChecker)
            : m_modules(std::move(modules))
            , m_checkerFactory(std::move(makeCompatibleObjectsChecker)) {}

        const QList<Module>& modules() const { return m_modules; }
        const CheckerFactory& compatibleObjectsCheckerFactory() const { return m_checkerFactory; }
        const QList<ClassRegistration>& classes() const { return m_classes; }
        const QList<const TypeInfo*>& ignoredTypes() const { return m_ignored; }

        // Registers a class: a ProxyObject<T> subclass as the proxy of T, any other class as a direct object.
        // Without a name the engine's own name for the class is used.
        template <class Class>
        void add(std::optional<QString> name = std::nullopt);
        // Leaves a type out: its objects are never wrapped and convert to null. A proxy class stands for its target.
        template <class Class>
        void ignore();
        bool isIgnored(const TypeInfo& type) const;

    private:
        QList<Module> m_modules;
        CheckerFactory m_checkerFactory;
        QList<ClassRegistration> m_classes;
        QList<const TypeInfo*> m_ignored;
    };

    Runtime(Configuration configuration, QJSEngine& engine);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Configuration& configuration() const;
    QJSEngine& engine() const;

    // Makes the native the global object: the members of its types become accessors of the engine's own global
    // object (which cannot be replaced), calling the natives on every read.
    void setGlobalObject(const Proxy& object);
    const Proxy& globalObject() const;

    // The registration that applies to the object: the one of its most specific registered type; null when none.
    const ClassRegistration* registrationFor(const Proxy& object) const;
    // The name scripts see the object's class under; empty for no object or an ignored one.
    QString scriptClassName(const Proxy& object) const;
    bool isIgnored(const Proxy& object) const;

    // Fails, with the error context (asked only then) in the message, when the object is gone or its validity test
    // says it no longer counts as a scripting target.
    bool ensureValidScriptingTarget(const Proxy& object, const std::function<QString()>& errorContext,
                                    kit::Error* error) const;
    // "Type.property", how errors name a member.
    static QString propertyContext(const TypeInfo& type, const QString& name);

    // A native as a script value: its script object (the same one each time), null when absent, gone or ignored.
    QJSValue convertNativeToJSValue(const Proxy& value, QJSEngine& jsContext);
    QJSValue convertNativeToJSValue(const QList<Proxy>& values, QJSEngine& jsContext);
    template <class T>
    QJSValue convertNativeToJSValue(T* value, QJSEngine& jsContext) {
        return convertNativeToJSValue(Proxy(value), jsContext);
    }
    template <class T>
    QJSValue convertNativeToJSValue(const std::shared_ptr<T>& value, QJSEngine& jsContext) {
        return convertNativeToJSValue(Proxy(value), jsContext);
    }
    template <class T>
    QJSValue convertNativeToJSValue(const QList<T*>& values, QJSEngine& jsContext) {
        QList<Proxy> proxies;
        for (T* value : values)
            proxies.append(Proxy(value));
        return convertNativeToJSValue(proxies, jsContext);
    }
    // The native behind a script value handed to a call: null for a value that stands for none. An object the
    // configuration's checker for the call refuses fails.
    Proxy convertJSValueToNative(const QJSValue& value, const ValidationCall* call, kit::Error* error) const;

    template <class T>
    static const TypeInfo& getTypeInfo() {
        return VeskJS::getTypeInfo<T>();
    }

    // For the engine's bridge: a member read on the script object with that handle.
    QJSValue readMember(const QJSValue& handle, int member);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

template <class Class>
void Runtime::Configuration::add(std::optional<QString> name) {
    ClassRegistration registration;
    registration.classType = &getTypeInfo<Class>();
    registration.name = std::move(name);
    if constexpr (std::is_base_of_v<ProxyObjectBase, Class>) {
        registration.isProxy = true;
        registration.targetType = &getTypeInfo<typename Class::Target>();
        registration.make = [](const Proxy& target, Runtime& runtime) -> std::unique_ptr<ProxyObjectBase> {
            return std::make_unique<Class>(target, runtime);
        };
    } else {
        registration.targetType = registration.classType;
        registration.make = [](const Proxy& target, Runtime& runtime) -> std::unique_ptr<ProxyObjectBase> {
            return std::make_unique<ProxyObjectBase>(target, runtime);
        };
    }
    registration.validityType = registration.targetType->validityTestType();
    m_classes.append(std::move(registration));
}

template <class Class>
void Runtime::Configuration::ignore() {
    if constexpr (std::is_base_of_v<ProxyObjectBase, Class>)
        m_ignored.append(&getTypeInfo<typename Class::Target>());
    else
        m_ignored.append(&getTypeInfo<Class>());
}

} // namespace VeskJS

#pragma once

#include "Platform/Foundation/Observable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace VeskJS {

class Runtime;

// What the runtime knows of a native type: the name scripts and errors see, the base it was declared with and the
// casts between the two, its validity test, and for a list the type of its elements. One per type, made on first
// use (thread-safe) and kept for the process's life.
struct TypeInfo {
    QString name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    // From a pointer to the base, the object as this type when it is one (a dynamic cast), else null.
    void* (*fromBase)(void*) = nullptr;
    void* (*toBase)(void*) = nullptr;
    // Whether a live object still counts as a scripting target; none leaves it to the base's test.
    bool (*isValid)(void*) = nullptr;
    const TypeInfo* element = nullptr;

    bool operator==(const TypeInfo& other) const { return type == other.type; }
    const TypeInfo& root() const;
    int depth() const;
    bool isSameOrDerivedFrom(const TypeInfo& other) const;
    // The validity test of the type or of its nearest base that has one; null when none has.
    const TypeInfo* validityTestType() const;
};

// Declares a native type to the runtime: specialise with a static name() and a Base (void for none). A Base must be
// polymorphic. An optional static isValidScriptingTarget(const T&) is the type's validity test.
template <class T>
struct TypeDeclaration;

namespace detail {
template <class T>
struct TypeInfoOf {
    static const TypeInfo& get() {
        static const TypeInfo info = make();
        return info;
    }
    static TypeInfo make() {
        using Declaration = TypeDeclaration<T>;
        TypeInfo info;
        info.name = Declaration::name();
        info.type = typeid(T);
        if constexpr (!std::is_void_v<typename Declaration::Base>) {
            using Base = typename Declaration::Base;
            info.base = &TypeInfoOf<Base>::get();
            info.fromBase = [](void* object) -> void* { return dynamic_cast<T*>(static_cast<Base*>(object)); };
            info.toBase = [](void* object) -> void* { return static_cast<Base*>(static_cast<T*>(object)); };
        }
        if constexpr (requires(const T& object) { Declaration::isValidScriptingTarget(object); })
            info.isValid = [](void* object) { return Declaration::isValidScriptingTarget(*static_cast<T*>(object)); };
        return info;
    }
};
template <class T>
struct TypeInfoOf<QList<T*>> {
    static const TypeInfo& get() {
        static const TypeInfo info = [] {
            TypeInfo list;
            list.element = &TypeInfoOf<T>::get();
            list.name = QStringLiteral("[%1]").arg(list.element->name);
            list.type = typeid(QList<T*>);
            return list;
        }();
        return info;
    }
};
} // namespace detail

template <class T>
const TypeInfo& getTypeInfo() {
    return detail::TypeInfoOf<std::remove_cv_t<T>>::get();
}

// A weak reference to a native object for scripts: it turns dead when the object goes, and it knows the object's
// declared types, so a script object can ask for it as any of them. Shared objects are held through their weak
// pointer, Qt objects through a QPointer, observable model objects through their destruction notice.
class Proxy {
public:
    Proxy() = default;
    template <class T>
    explicit Proxy(T* target);
    template <class T>
    explicit Proxy(const std::shared_ptr<T>& target);

    // No target was given.
    bool isNull() const { return m_root == nullptr; }
    bool isAlive() const;
    // The type the target was handed as.
    const TypeInfo* typeInfo() const { return m_type; }
    // The target as the type, when it lives and is one; null otherwise.
    void* targetOfType(const TypeInfo& type) const;
    template <class T>
    T* target() const {
        return static_cast<T*>(targetOfType(getTypeInfo<T>()));
    }
    // The target's identity: its address as the root of its declared types.
    const void* identity() const { return m_root; }
    bool operator==(const Proxy& other) const { return m_root == other.m_root; }

private:
    struct Life {
        virtual ~Life() = default;
        virtual bool isAlive() const = 0;
    };
    template <class T>
    void take(T* target);

    void* m_root = nullptr;
    const TypeInfo* m_type = nullptr;
    std::shared_ptr<const Life> m_life;
};

template <class T>
void Proxy::take(T* target) {
    if (!target)
        return;
    m_type = &getTypeInfo<T>();
    void* object = const_cast<std::remove_cv_t<T>*>(target);
    for (const TypeInfo* type = m_type; type->base; type = type->base)
        object = type->toBase(object);
    m_root = object;
}

template <class T>
Proxy::Proxy(const std::shared_ptr<T>& target) {
    struct Weak final : Life {
        std::weak_ptr<const void> pointer;
        bool isAlive() const override { return !pointer.expired(); }
    };
    take(target.get());
    if (!target)
        return;
    auto life = std::make_shared<Weak>();
    life->pointer = target;
    m_life = std::move(life);
}

template <class T>
Proxy::Proxy(T* target) {
    take(target);
    if (!target)
        return;
    if constexpr (requires(T* object) { object->weak_from_this(); }) {
        struct Weak final : Life {
            std::weak_ptr<const void> pointer;
            bool isAlive() const override { return !pointer.expired(); }
        };
        auto life = std::make_shared<Weak>();
        life->pointer = target->weak_from_this();
        m_life = std::move(life);
    } else if constexpr (std::is_base_of_v<QObject, T>) {
        struct Guarded final : Life {
            QPointer<const QObject> pointer;
            bool isAlive() const override { return !pointer.isNull(); }
        };
        auto life = std::make_shared<Guarded>();
        life->pointer = target;
        m_life = std::move(life);
    } else {
        static_assert(std::is_base_of_v<kit::Observable, T>,
                      "a raw target must be shared, a Qt object or an observable object");
        struct Observed final : Life {
            std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
            kit::ObserverToken token;
            bool isAlive() const override { return *alive; }
        };
        auto life = std::make_shared<Observed>();
        life->token = const_cast<std::remove_cv_t<T>*>(target)->observeDestruction(
            [alive = life->alive] { *alive = false; });
        m_life = std::move(life);
    }
}

// The native side of one script object: the target it stands for and the runtime that made it.
class ProxyObjectBase {
public:
    ProxyObjectBase(Proxy target, Runtime& runtime)
        : m_target(std::move(target))
        , m_runtime(&runtime) {}
    explicit ProxyObjectBase(Runtime& runtime)
        : m_runtime(&runtime) {}
    virtual ~ProxyObjectBase() = default;
    ProxyObjectBase(const ProxyObjectBase&) = delete;
    ProxyObjectBase& operator=(const ProxyObjectBase&) = delete;

    const Proxy& proxy() const { return m_target; }
    Runtime& runtime() const { return *m_runtime; }

private:
    Proxy m_target;
    Runtime* m_runtime;
};

// The script object of a native T.
template <class T>
class ProxyObject : public ProxyObjectBase {
public:
    using Target = T;
    ProxyObject(Proxy target, Runtime& runtime)
        : ProxyObjectBase(std::move(target), runtime) {}
    explicit ProxyObject(Runtime& runtime)
        : ProxyObjectBase(runtime) {}

    T* target() const { return proxy().template target<T>(); }
};

} // namespace VeskJS

// In the global namespace, after the type's own header.
#define VJS_DECLARE_TYPE(Type, Name, BaseType)                                                                         \
    template <>                                                                                                        \
    struct VeskJS::TypeDeclaration<Type> {                                                                             \
        using Base = BaseType;                                                                                         \
        static QString name() { return QStringLiteral(Name); }                                                        \
    };
#define VJS_DECLARE_TYPE_WITH_VALIDITY(Type, Name, BaseType, Test)                                                     \
    template <>                                                                                                        \
    struct VeskJS::TypeDeclaration<Type> {                                                                             \
        using Base = BaseType;                                                                                         \
        static QString name() { return QStringLiteral(Name); }                                                        \
        static bool isValidScriptingTarget(const Type& object) { return Test(object); }                               \
    };

#pragma once

#include <QList>

#include <any>
#include <functional>
#include <memory>
#include <type_traits>

// A test of one inspected object. Inspected objects are pointers of a few static types held in std::any.
using VIObjectPredicate = std::function<bool(const std::any& object)>;

namespace vi_detail {
template <class T, class Held>
T* castHeld(const std::any& object) {
    if constexpr (std::is_same_v<T, Held>) {
        return nullptr; // tried exactly already
    } else if constexpr (std::is_polymorphic_v<Held>) {
        if (Held* const* held = std::any_cast<Held*>(&object))
            return dynamic_cast<T*>(*held);
        if (const Held* const* held = std::any_cast<const Held*>(&object))
            return const_cast<T*>(dynamic_cast<const T*>(*held));
        if (const auto* held = std::any_cast<std::shared_ptr<Held>>(&object))
            return dynamic_cast<T*>(held->get());
        return nullptr;
    } else {
        return nullptr;
    }
}
} // namespace vi_detail

// The object as a T: held as a T*, a const T*, a shared_ptr<T>, or as a pointer to one of Bases that is a T
// underneath (a column held as its base class still counts as the column). Null otherwise.
template <class T, class... Bases>
T* VIObjectAs(const std::any& object) {
    if (T* const* exact = std::any_cast<T*>(&object))
        return *exact;
    if (const T* const* constant = std::any_cast<const T*>(&object))
        return const_cast<T*>(*constant);
    if (const auto* shared = std::any_cast<std::shared_ptr<T>>(&object))
        return shared->get();
    T* found = nullptr;
    ((found = found ? found : vi_detail::castHeld<T, Bases>(object)), ...);
    return found;
}

// "Is kind of class T", made once per class and kept.
template <class T, class... Bases>
const VIObjectPredicate& isKindOfClassPredicate() {
    static const VIObjectPredicate predicate = [](const std::any& object) {
        return VIObjectAs<T, Bases...>(object) != nullptr;
    };
    return predicate;
}

// True when any of the predicates is (none: false).
inline VIObjectPredicate orPredicate(QList<VIObjectPredicate> predicates) {
    return [predicates = std::move(predicates)](const std::any& object) {
        for (const VIObjectPredicate& predicate : predicates)
            if (predicate && predicate(object))
                return true;
        return false;
    };
}

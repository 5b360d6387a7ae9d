#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/KeyValueChange.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace kit {

class Observable;
namespace detail {
struct ObservationInfo;
}

// Key-value observation of plain C++ objects (no QObject needed; model rows derive from this). A class answers its
// keys by overriding valueForKey / setValueForKey (or by keeping a KeyAccessorTable), names to-one relations through
// observableForKey (so that key paths "a.b.c" can be followed and re-attached), and declares dependent keys through
// keyPathsAffectingKey. Its setters announce changes with willChange/didChange, on every set, equal values included.
//
// Main thread only: delivery is synchronous, on the changing thread, in registration order. Nested changes made by
// a callback are delivered in full before the outer after-notice. An observation ends when its token is reset or
// destroyed, or when the observed object is destroyed (the token is then inert). Costs one pointer per object until
// something observes it. Copies and moves of an Observable start with no observers.
class Observable {
public:
    Observable();
    Observable(const Observable&);
    Observable& operator=(const Observable&);
    virtual ~Observable();

    // The value of one key; invalid (nil) for an unknown key. The default answers a to-one relation as an
    // Observable* (see observableForKey) and nil otherwise.
    virtual QVariant valueForKey(const QString& key) const;
    // Sets one key; false when the key is unknown or read-only. The implementation announces the change.
    virtual bool setValueForKey(const QString& key, const QVariant& value);
    // The object a to-one relation leads to, or nullptr (nil, or not a relation).
    virtual Observable* observableForKey(const QString& key) const;
    // Key paths (relative to this object) whose changes also change `key`.
    virtual QStringList keyPathsAffectingKey(const QString& key) const;
    // Validation of a value about to be set (validate<Key>:error:); may replace the value. Default: valid.
    virtual bool validateValueForKey(const QString& key, QVariant& value, Error* error) const;

    QVariant valueForKeyPath(const QString& keyPath) const;
    bool setValueForKeyPath(const QString& keyPath, const QVariant& value);
    bool validateValueForKeyPath(const QString& keyPath, QVariant& value, Error* error) const;

    // Announcements. Pairs nest; didChange(key) closes the innermost open willChange(key).
    void willChange(const QString& key);
    void didChange(const QString& key);
    void willChange(const QString& key, KeyValueChangeKind kind, const QList<int>& indexes);
    void didChange(const QString& key, KeyValueChangeKind kind, const QList<int>& indexes);

    // A setter in one line: announces `key` around the assignment, equal values included.
    template <class T, class U>
    void setAndAnnounce(const QString& key, T& member, U&& value) {
        willChange(key);
        member = std::forward<U>(value);
        didChange(key);
    }

    bool hasObservers() const;

    // Calls `callback` when this object is destroyed, unless the token has ended first.
    [[nodiscard]] ObserverToken observeDestruction(std::function<void()> callback);

private:
    friend struct detail::ObservationInfo;
    std::unique_ptr<detail::ObservationInfo> m_observationInfo;
    detail::ObservationInfo& observationInfo();
};

// Observes `keyPath` of `object`. The callback gets one record per change (two with Prior); with Initial it is called
// once before observe() returns (new value, no old, not prior; Prior does not add a second one). Registering twice
// notifies twice. The observation ends with the token or with the object.
[[nodiscard]] ObserverToken observe(Observable* object, const QString& keyPath, KeyValueObservingOptions options,
                                    KeyValueCallback callback);

// Optional helper for a class with many keys: one table per class of getters and setters by key.
//   static const kit::KeyAccessorTable<Row> table{{"name", {&Row::nameValue, &Row::setNameValue}}};
//   QVariant valueForKey(const QString& k) const override { return table.value(*this, k); }
template <class T>
class KeyAccessorTable {
public:
    struct Accessor {
        std::function<QVariant(const T&)> get;
        std::function<void(T&, const QVariant&)> set; // empty for read-only keys
    };
    KeyAccessorTable(std::initializer_list<std::pair<const QString, Accessor>> entries) {
        for (const auto& [key, accessor] : entries)
            m_accessors.insert(key, accessor);
    }
    bool contains(const QString& key) const { return m_accessors.contains(key); }
    QVariant value(const T& object, const QString& key) const {
        auto it = m_accessors.constFind(key);
        return it != m_accessors.cend() && it->get ? it->get(object) : QVariant();
    }
    bool setValue(T& object, const QString& key, const QVariant& value) const {
        auto it = m_accessors.constFind(key);
        if (it == m_accessors.cend() || !it->set)
            return false;
        it->set(object, value);
        return true;
    }

private:
    QHash<QString, Accessor> m_accessors;
};

} // namespace kit

Q_DECLARE_METATYPE(kit::Observable*)

/*
 * Delivers change notices from objects to callbacks along dotted key paths. observe() builds a
 * PathObserver, which keeps one KeyObserver per hop; each KeyObserver puts a Registration into the
 * object's ObservationInfo and starts further PathObservers for the keys that affect its own.
 * willChange sends the prior notice and records who heard it; didChange sends the after notice to
 * those same listeners. Ownership runs from the token down to the hops, while handlers point back
 * weakly. Callbacks may end observations or destroy objects in mid-delivery, so listeners are
 * copied first and their alive flag is tested before each call.
 */
#include "Platform/Foundation/Observable.h"

#include <QDebug>

#include <vector>

namespace kit {

namespace detail {

using RawHandler = std::function<void(bool prior, KeyValueChangeKind kind, const QList<int>& indexes)>;

// One listener for one key of one object.
struct Registration {
    QString key;
    RawHandler handler;
    std::function<void()> objectDied;
    bool alive = true;
};

struct PendingChange {
    QString key;
    std::vector<std::shared_ptr<Registration>> listeners;
};

struct ObservationInfo {
    std::vector<std::shared_ptr<Registration>> registrations;
    // Open willChange calls, innermost last; each remembers who heard its prior notice.
    std::vector<PendingChange> pending;

    static void add(Observable& object, const std::shared_ptr<Registration>& registration) {
        object.observationInfo().registrations.push_back(registration);
    }
    static void remove(Observable& object, const std::shared_ptr<Registration>& registration) {
        registration->alive = false;
        // The destructor has already moved the info out while it walks the list, so a token ended
        // by a death callback leaves that list alone.
        if (object.m_observationInfo)
            std::erase(object.m_observationInfo->registrations, registration);
    }
};

class PathObserver;

// Listens to one key of one object: its own announcements and those of the key paths affecting it (O8), both
// reported as raw prior/after events.
class KeyObserver : public std::enable_shared_from_this<KeyObserver> {
public:
    KeyObserver(Observable* object, QString key, int depth)
        : m_object(object)
        , m_key(std::move(key))
        , m_depth(depth) {}
    ~KeyObserver() { detach(); }

    void attach(RawHandler handler, std::function<void()> objectDied);
    void detach();

    Observable* object() const { return m_object; }
    QList<QVariant> oldValues; // end values captured at prior notices, innermost last

private:
    Observable* m_object;
    QString m_key;
    // Levels of dependent keys above this one; 0 for an observation made by observe().
    int m_depth;
    std::shared_ptr<Registration> m_registration;
    std::vector<std::shared_ptr<PathObserver>> m_dependents;
};

// Follows a key path from a root object, one KeyObserver per hop, re-attaching hops after an intermediate change.
class PathObserver : public std::enable_shared_from_this<PathObserver> {
public:
    PathObserver(Observable* root, const QString& keyPath, KeyValueObservingOptions options, KeyValueCallback callback,
                 int depth)
        : m_root(root)
        , m_keyPath(keyPath)
        , m_keys(keyPath.split(QLatin1Char('.')))
        , m_options(options)
        , m_callback(std::move(callback))
        , m_depth(depth) {}

    void start() { attachFrom(0); }

    void end() {
        m_ended = true;
        // Dropping the hops detaches them, but an event in progress may still hold one; m_ended
        // stops further reports from it.
        m_hops.clear();
        m_root = nullptr;
    }

    void deliverInitial(const KeyValueChange& change) {
        if (!m_ended)
            m_callback(change);
    }

    Observable* root() const { return m_root; }
    const QString& keyPath() const { return m_keyPath; }
    bool ended() const { return m_ended; }

private:
    void attachFrom(int index);
    void onEvent(int hop, bool prior, KeyValueChangeKind kind, const QList<int>& indexes);

    QVariant endValue() const { return m_root ? m_root->valueForKeyPath(m_keyPath) : QVariant(); }

    Observable* m_root;
    QString m_keyPath;
    QStringList m_keys;
    KeyValueObservingOptions m_options;
    KeyValueCallback m_callback;
    int m_depth;
    bool m_ended = false;
    // Shorter than m_keys while a relation is nil: for a.b.c with b nil it holds the hops for a
    // and b only.
    std::vector<std::shared_ptr<KeyObserver>> m_hops;
};

namespace {
// Deep enough for any real chain of dependent keys; stops a cycle of declarations from recursing forever.
constexpr int MaximumDependencyDepth = 32;
} // namespace

void KeyObserver::attach(RawHandler handler, std::function<void()> objectDied) {
    if (!m_object)
        return;
    m_registration = std::make_shared<Registration>();
    m_registration->key = m_key;
    m_registration->handler = handler;
    // The registration belongs to this observer, so a strong capture would keep both alive in a
    // cycle. weak_from_this needs an existing shared_ptr owner, so attach cannot run from the
    // constructor.
    m_registration->objectDied = [weakSelf = weak_from_this(), objectDied = std::move(objectDied)] {
        if (auto self = weakSelf.lock()) {
            self->m_object = nullptr;
            self->m_dependents.clear();
            if (objectDied)
                objectDied();
        }
    };
    ObservationInfo::add(*m_object, m_registration);

    const QStringList affecting = m_object->keyPathsAffectingKey(m_key);
    if (affecting.isEmpty())
        return;
    // The key's own registration above stands even at the limit. Two keys that affect each other
    // alternate through depths 0 to 32, then stop here.
    if (m_depth >= MaximumDependencyDepth) {
        qWarning() << "kit::observe: key paths affecting" << m_key << "nest too deep (a cycle?); ignored";
        return;
    }
    for (const QString& path : affecting) {
        // Prior is the only option set, so this observer reads no values; the outer one reads its
        // own. Kind and indexes are replaced because positions in the affecting value say nothing
        // about this key.
        auto dependent = std::make_shared<PathObserver>(
            m_object, path, KeyValueObservingOption::Prior,
            [handler](const KeyValueChange& change) { handler(change.isPrior, KeyValueChangeKind::Setting, {}); },
            m_depth + 1);
        dependent->start();
        m_dependents.push_back(std::move(dependent));
    }
}

void KeyObserver::detach() {
    // Ended and not just dropped, since an event in progress may be holding a dependent alive.
    for (const auto& dependent : m_dependents)
        dependent->end();
    m_dependents.clear();
    if (m_registration) {
        if (m_object)
            ObservationInfo::remove(*m_object, m_registration);
        m_registration->alive = false;
        m_registration.reset();
    }
}

void PathObserver::attachFrom(int index) {
    // Hops before index stay attached; those from index on are destroyed, which detaches them.
    // When a changes in a.b.c, attachFrom(1) keeps the hop for a, asks the root for the new a,
    // watches b on it and then c on the object behind b.
    m_hops.resize(index);
    Observable* object =
        index == 0 ? m_root
                   : (m_hops.back()->object() ? m_hops.back()->object()->observableForKey(m_keys[index - 1]) : nullptr);
    for (int hop = index; hop < m_keys.size() && object; ++hop) {
        auto observer = std::make_shared<KeyObserver>(object, m_keys[hop], m_depth);
        std::weak_ptr<PathObserver> weakSelf = weak_from_this();
        observer->attach(
            [weakSelf, hop](bool prior, KeyValueChangeKind kind, const QList<int>& indexes) {
                // Holding the path observer keeps it alive while a callback ends the observation.
                if (auto self = weakSelf.lock())
                    self->onEvent(hop, prior, kind, indexes);
            },
            [weakSelf, hop] {
                // When an intermediate object dies the observation goes on, and a change of the
                // relation leading to it attaches the later hops anew.
                auto self = weakSelf.lock();
                if (self && hop == 0)
                    self->end(); // the observed object is gone: the observation ends
            });
        m_hops.push_back(observer);
        if (hop + 1 < m_keys.size())
            object = object->observableForKey(m_keys[hop]);
    }
}

void PathObserver::onEvent(int hop, bool prior, KeyValueChangeKind kind, const QList<int>& indexes) {
    if (m_ended || hop >= static_cast<int>(m_hops.size()))
        return;
    // A callback that ends the observation empties m_hops; this copy keeps the hop until the
    // method returns.
    std::shared_ptr<KeyObserver> observer = m_hops[hop];
    const bool leaf = hop == m_keys.size() - 1;

    KeyValueChange change;
    change.keyPath = m_keyPath;
    change.kind = leaf ? kind : KeyValueChangeKind::Setting;
    if (leaf)
        change.indexes = indexes;

    if (prior) {
        QVariant old = m_options.testFlag(KeyValueObservingOption::Old) ? endValue() : QVariant();
        // Pushed even when Old is not requested, so that the after notice pops its own entry. If
        // an outer change pushes 1 and a nested one pushes 2, the inner after notice takes 2 and
        // the outer one 1.
        observer->oldValues.append(old);
        if (!m_options.testFlag(KeyValueObservingOption::Prior))
            return;
        change.isPrior = true;
        change.oldValue = old;
        m_callback(change);
        return;
    }

    if (!observer->oldValues.isEmpty())
        change.oldValue = observer->oldValues.takeLast();
    // Re-attached before the callback runs, so that changes it makes to the new objects are heard.
    if (!leaf && observer->object())
        attachFrom(hop + 1);
    if (m_options.testFlag(KeyValueObservingOption::New))
        change.newValue = endValue();
    m_callback(change);
}

} // namespace detail

// --- Observable ---------------------------------------------------------------------------------------------------

Observable::Observable() = default;

// Moves arrive here too, since declaring the copy operations suppresses the implicit move ones.
Observable::Observable(const Observable&) {}

Observable& Observable::operator=(const Observable&) {
    return *this; // observers stay with the object they observe
}

Observable::~Observable() {
    if (!m_observationInfo)
        return;
    // Taking the info out first makes this object look unobserved to the callbacks. All
    // registrations are marked dead before the first callback runs, so a delivery still under way
    // further up the stack skips them. The derived part of the object is already destroyed at this
    // point.
    std::unique_ptr<detail::ObservationInfo> info = std::move(m_observationInfo);
    for (const auto& registration : info->registrations)
        registration->alive = false;
    for (const auto& registration : info->registrations) {
        if (registration->objectDied)
            registration->objectDied();
    }
}

detail::ObservationInfo& Observable::observationInfo() {
    if (!m_observationInfo)
        m_observationInfo = std::make_unique<detail::ObservationInfo>();
    return *m_observationInfo;
}

bool Observable::hasObservers() const {
    return m_observationInfo && !m_observationInfo->registrations.empty();
}

ObserverToken Observable::observeDestruction(std::function<void()> callback) {
    if (!callback)
        return {};
    struct Watch {
        Observable* object;
        std::shared_ptr<detail::Registration> registration;
    };
    auto watch = std::make_shared<Watch>();
    watch->object = this;
    watch->registration = std::make_shared<detail::Registration>();
    // No key: willChange/didChange never reach it.
    watch->registration->objectDied = [weakWatch = std::weak_ptr<Watch>(watch), callback = std::move(callback)] {
        // Weak, because the watch owns the registration that owns this closure. The callback runs
        // even when the lock fails, as happens once the token has been released.
        if (auto watch = weakWatch.lock())
            watch->object = nullptr;
        callback();
    };
    detail::ObservationInfo::add(*this, watch->registration);
    return ObserverToken([watch] {
        if (watch->object)
            detail::ObservationInfo::remove(*watch->object, watch->registration);
        // The destructor may be walking its list at this moment; it skips an emptied objectDied.
        watch->registration->objectDied = {};
    });
}

QVariant Observable::valueForKey(const QString& key) const {
    if (Observable* related = observableForKey(key))
        return QVariant::fromValue(related);
    return {};
}

bool Observable::setValueForKey(const QString&, const QVariant&) {
    return false;
}

Observable* Observable::observableForKey(const QString&) const {
    return nullptr;
}

QStringList Observable::keyPathsAffectingKey(const QString&) const {
    return {};
}

bool Observable::validateValueForKey(const QString&, QVariant&, Error*) const {
    return true;
}

namespace {
// The object holding the last key of `keyPath`, or nullptr when a hop is nil.
const Observable* ownerOfLastKey(const Observable* object, const QStringList& keys) {
    // Stops one key short: for a.b.c it follows a and b and returns the object to be asked for c.
    // A single key returns the starting object.
    for (qsizetype i = 0; i + 1 < keys.size() && object; ++i)
        object = object->observableForKey(keys[i]);
    return object;
}
} // namespace

QVariant Observable::valueForKeyPath(const QString& keyPath) const {
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    const Observable* owner = ownerOfLastKey(this, keys);
    return owner ? owner->valueForKey(keys.last()) : QVariant();
}

bool Observable::setValueForKeyPath(const QString& keyPath, const QVariant& value) {
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    auto* owner = const_cast<Observable*>(ownerOfLastKey(this, keys));
    return owner && owner->setValueForKey(keys.last(), value);
}

bool Observable::validateValueForKeyPath(const QString& keyPath, QVariant& value, Error* error) const {
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    const Observable* owner = ownerOfLastKey(this, keys);
    // A nil hop counts as valid here, although setValueForKeyPath returns false for the same path.
    return !owner || owner->validateValueForKey(keys.last(), value, error);
}

void Observable::willChange(const QString& key) {
    willChange(key, KeyValueChangeKind::Setting, {});
}

void Observable::didChange(const QString& key) {
    didChange(key, KeyValueChangeKind::Setting, {});
}

void Observable::willChange(const QString& key, KeyValueChangeKind kind, const QList<int>& indexes) {
    if (!m_observationInfo)
        return;
    detail::PendingChange pending;
    pending.key = key;
    // Destruction watches have no handler and are passed over. The pending entry is pushed even
    // without listeners, so that didChange finds its partner.
    for (const auto& registration : m_observationInfo->registrations) {
        if (registration->handler && registration->key == key)
            pending.listeners.push_back(registration);
    }
    const auto listeners = pending.listeners;
    m_observationInfo->pending.push_back(std::move(pending));
    // From here on `this` may be destroyed by a callback; only the copied listeners are touched.
    for (const auto& registration : listeners) {
        if (registration->alive)
            registration->handler(true, kind, indexes);
    }
}

void Observable::didChange(const QString& key, KeyValueChangeKind kind, const QList<int>& indexes) {
    if (!m_observationInfo)
        return;
    auto& pendingChanges = m_observationInfo->pending;
    auto it = std::find_if(pendingChanges.rbegin(), pendingChanges.rend(),
                           [&key](const detail::PendingChange& pending) { return pending.key == key; });
    if (it == pendingChanges.rend()) {
        qWarning() << "kit::Observable: didChange without willChange for" << key;
        return;
    }
    // The listeners are moved out before the first handler runs, because a handler may destroy
    // this object and the pending list with it.
    const auto listeners = std::move(it->listeners);
    // A reverse iterator's base() is one past its element, hence the std::next: with a, b, a
    // pending, closing b finds index 1 and erases index 1.
    pendingChanges.erase(std::next(it).base());
    for (const auto& registration : listeners) {
        if (registration->alive)
            registration->handler(false, kind, indexes);
    }
}

// --- observe ------------------------------------------------------------------------------------------------------

ObserverToken observe(Observable* object, const QString& keyPath, KeyValueObservingOptions options,
                      KeyValueCallback callback) {
    if (!object || keyPath.isEmpty() || !callback)
        return {};
    auto observer = std::make_shared<detail::PathObserver>(object, keyPath, options, std::move(callback), 0);
    observer->start();
    ObserverToken token([observer] { observer->end(); });
    // Sent after the hops are attached, so a change made by this first callback is itself
    // delivered.
    if (options.testFlag(KeyValueObservingOption::Initial)) {
        KeyValueChange change;
        change.keyPath = keyPath;
        change.isInitial = true;
        if (options.testFlag(KeyValueObservingOption::New))
            change.newValue = object->valueForKeyPath(keyPath);
        observer->deliverInitial(change);
    }
    return token;
}

} // namespace kit

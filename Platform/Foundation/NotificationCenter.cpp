/*
 * Keeps a mutex-guarded list of observers and delivers each posted notification to those whose
 * name and object filters match. The list sits in a shared State that tokens refer to weakly, so a
 * token can end its observation at any time, even after the centre is gone. Callbacks run without
 * the lock held, and a per-observer flag carries removals into posts already under way.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <vector>

namespace kit {

namespace {

// Shared by the list and by the snapshots of running posts, so a callback stays in memory until
// the last of them lets go.
struct Registration {
    QString name;
    const void* object = nullptr;
    const void* owner = nullptr;
    NotificationCallback callback;
    // Atomic because post() reads it after releasing the mutex, while another thread may be
    // clearing it.
    std::atomic<bool> alive{true};
};

} // namespace

struct NotificationCenter::State {
    mutable QMutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;

    // Clearing the flag stops posts that already hold a snapshot; erasing stops later ones. Both
    // are needed. A second removal finds nothing to erase and does no harm.
    void remove(const std::shared_ptr<Registration>& registration) {
        QMutexLocker lock(&mutex);
        registration->alive = false;
        std::erase(registrations, registration);
    }
};

NotificationCenter::NotificationCenter()
    : m_state(std::make_shared<State>()) {}

// Clearing the flags as well as the list keeps a post still working through its snapshot from
// calling further observers.
NotificationCenter::~NotificationCenter() {
    QMutexLocker lock(&m_state->mutex);
    for (const auto& registration : m_state->registrations)
        registration->alive = false;
    m_state->registrations.clear();
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* object, NotificationCallback callback,
                                              const void* owner) {
    if (!callback)
        return {};
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->object = object;
    registration->owner = owner;
    registration->callback = std::move(callback);
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->registrations.push_back(registration);
    }
    // The token holds weak pointers so that keeping it does not keep the callback, or whatever
    // that captured, alive. If either pointer has expired, the token does nothing.
    std::weak_ptr<State> weakState = m_state;
    std::weak_ptr<Registration> weakRegistration = registration;
    return ObserverToken([weakState, weakRegistration] {
        auto state = weakState.lock();
        auto registration = weakRegistration.lock();
        if (state && registration)
            state->remove(registration);
    });
}

void NotificationCenter::removeAll(const void* owner) {
    // Null is the default owner, so without this check a null argument would end every observation
    // registered without one.
    if (!owner)
        return;
    QMutexLocker lock(&m_state->mutex);
    std::erase_if(m_state->registrations, [owner](const std::shared_ptr<Registration>& registration) {
        if (registration->owner != owner)
            return false;
        registration->alive = false;
        return true;
    });
}

void NotificationCenter::post(const Notification& notification) {
    // Deliver from a snapshot taken under the lock, so callbacks may add and remove observers freely; the alive flag
    // keeps a removed observer from being called later in this post.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        QMutexLocker lock(&m_state->mutex);
        for (const auto& registration : m_state->registrations) {
            // An empty name or null object acts as a wildcard, and both tests must pass. An
            // observer with an empty name and object X receives "saved" from X but not "saved"
            // from Y.
            if (!registration->name.isEmpty() && registration->name != notification.name())
                continue;
            if (registration->object && registration->object != notification.object())
                continue;
            matching.push_back(registration);
        }
    }
    for (const auto& registration : matching) {
        // The flag is read just before each call, so a removal made by an earlier callback in this
        // loop takes effect. The snapshot's pointer keeps a callback alive even while it removes
        // itself.
        if (registration->alive)
            registration->callback(notification);
    }
}

int NotificationCenter::observerCount() const {
    QMutexLocker lock(&m_state->mutex);
    return static_cast<int>(m_state->registrations.size());
}

} // namespace kit

#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace kit {

// A posted notification: its name (spelled as the callers spell it), the sending object (compared by identity only, never
// dereferenced by the centre) and a user-info table.
class Notification {
public:
    Notification() = default;
    Notification(QString name, const void* object = nullptr, QVariantMap userInfo = {})
        : m_name(std::move(name))
        , m_object(object)
        , m_userInfo(std::move(userInfo)) {}

    const QString& name() const { return m_name; }
    const void* object() const { return m_object; }
    // The sender as the type the notification's name promises; the caller knows it from the name.
    template <class T>
    T* objectAs() const {
        return static_cast<T*>(const_cast<void*>(m_object));
    }
    const QVariantMap& userInfo() const { return m_userInfo; }

private:
    QString m_name;
    const void* m_object = nullptr;
    QVariantMap m_userInfo;
};

using NotificationCallback = std::function<void(const Notification&)>;

// Named notifications. post() calls every matching observer before it returns, on the posting thread, in
// registration order. An observer registered with an object hears only posts from that object (identity); with
// none it hears every sender; an empty name hears every name. An observer removed during a post and not yet called
// is not called; one added during a post is called from the next post on.
// Registration, removal and posting are thread-safe. Removing an observer from another thread while its callback is
// running does not wait for that callback to return.
class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // `owner` is the observing object, used only by removeAll(owner). The token ends the observation; it may outlive
    // the centre.
    [[nodiscard]] ObserverToken addObserver(const QString& name, const void* object, NotificationCallback callback,
                                            const void* owner = nullptr);

    // Ends every observation registered with `owner`; their tokens become inert.
    void removeAll(const void* owner);

    void post(const Notification& notification);
    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {}) {
        post(Notification(name, object, userInfo));
    }

    // Number of live observations; for tests and leak checks.
    int observerCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kit

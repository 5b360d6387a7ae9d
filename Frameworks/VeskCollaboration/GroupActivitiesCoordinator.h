#pragma once

#include "Frameworks/VeskCollaboration/Collaboration.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// The one that takes a session of a shared activity that started for this user.
class GroupActivitiesCoordinatorDelegate {
public:
    virtual ~GroupActivitiesCoordinatorDelegate() = default;
    virtual void beginGroupActivityCollaboration(std::shared_ptr<Collaboration> collaboration,
                                                 const QString& documentName) = 0;
};

// The activity offered to the system's sharing sheet: a document to edit together.
struct CollaborateGroupActivity {
    explicit CollaborateGroupActivity(QString title_)
        : title(std::move(title_)) {}
    QString title;
};

// Shared activities of the system. This desktop has no shared-activity service: a watch never fires and a share
// is never started here, so the caller falls back to the sharing sheet, which cannot be made either.
class GroupActivitiesCoordinator {
public:
    static GroupActivitiesCoordinator& shared();

    // Runs `work` on the coordinator's own serial queue.
    void perform(std::function<void()> work);

    void watch(std::shared_ptr<GroupActivitiesCoordinatorDelegate> delegate, std::shared_ptr<Participant> participant);
    bool isWatching() const;
    // Answers (on the main thread) whether the coordinator started the activity itself.
    void share(std::weak_ptr<GroupActivitiesCoordinatorDelegate> delegate, const QByteArray& documentData,
               const QString& documentName, std::function<void(bool started)> completion);

private:
    GroupActivitiesCoordinator() = default;
    mutable std::mutex m_mutex;
    std::shared_ptr<GroupActivitiesCoordinatorDelegate> m_watcher;
    std::shared_ptr<Participant> m_watchingParticipant;
};

// The system's sheet that offers an activity to others.
class GroupActivitySharingController {
public:
    enum class Result { Success, Cancelled };
    // None when the system cannot offer the activity (always, on this desktop).
    static std::unique_ptr<GroupActivitySharingController> make(const CollaborateGroupActivity& activity);
};

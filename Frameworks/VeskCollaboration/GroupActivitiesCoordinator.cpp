/*
 * Holds the registration of whoever waits for a shared activity, and turns down each request to
 * start one. The watcher and its participant sit behind one mutex, while work given to perform
 * runs in turn on a separate queue.
 */
#include "Frameworks/VeskCollaboration/GroupActivitiesCoordinator.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SerialQueue.h"

GroupActivitiesCoordinator& GroupActivitiesCoordinator::shared() {
    // Never destroyed, so work still queued at exit can use it.
    static GroupActivitiesCoordinator* coordinator = new GroupActivitiesCoordinator();
    return *coordinator;
}

void GroupActivitiesCoordinator::perform(std::function<void()> work) {
    static kit::SerialQueue* queue = new kit::SerialQueue(QStringLiteral("GroupActivitiesCoordinator"));
    queue->addOperation(std::move(work));
}

void GroupActivitiesCoordinator::watch(std::shared_ptr<GroupActivitiesCoordinatorDelegate> delegate,
                                       std::shared_ptr<Participant> participant) {
    // Both fields change under one lock. A null delegate ends the watch, since isWatching tests
    // only that pointer.
    std::lock_guard lock(m_mutex);
    m_watcher = std::move(delegate);
    m_watchingParticipant = std::move(participant);
}

bool GroupActivitiesCoordinator::isWatching() const {
    std::lock_guard lock(m_mutex);
    return m_watcher != nullptr;
}

void GroupActivitiesCoordinator::share(std::weak_ptr<GroupActivitiesCoordinatorDelegate>, const QByteArray&,
                                       const QString&, std::function<void(bool started)> completion) {
    // The answer is posted, so it never arrives inside this call.
    if (completion)
        kit::runOnMainAsync([completion] { completion(false); });
}

std::unique_ptr<GroupActivitySharingController> GroupActivitySharingController::make(const CollaborateGroupActivity&) {
    return nullptr;
}

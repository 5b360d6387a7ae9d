#include "Frameworks/VeskBase/VBLoadActions.h"
#include "Frameworks/VeskBase/VBLogger.h"

#include <QString>

#include <mutex>
#include <vector>

namespace {

struct LoadAction {
    const char* name;
    std::function<void()> action;
};

// Function-local statics: registrations run during static initialisation, in whatever order the files load.
struct Registry {
    std::recursive_mutex mutex;
    std::vector<LoadAction> actions;
    size_t invoked = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

bool VBRegisterLoadAction(const char* name, std::function<void()> action) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.actions.push_back({name ? name : "", std::move(action)});
    return true;
}

void VBInvokeRegisteredLoadActions() {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    // The index moves before each action runs, so an action that calls back in (or registers another) never runs
    // twice; actions it registers run after it, in order.
    while (r.invoked < r.actions.size()) {
        LoadAction& next = r.actions[r.invoked++];
        std::function<void()> action = std::move(next.action);
        const char* name = next.name;
        lock.unlock();
        qCDebug(lcVeskBase) << "Running load action" << name;
        if (action)
            action();
        lock.lock();
    }
}

int VBRegisteredLoadActionCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.actions.size());
}

int VBInvokedLoadActionCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.invoked);
}

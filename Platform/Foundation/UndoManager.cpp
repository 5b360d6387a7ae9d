/*
 * Collects undo closures in open groups and, when the outermost group closes, moves it as one step
 * onto the undo or redo stack, chosen by m_state. Undo and redo share replay(), which opens a
 * group before running a step's closures, so whatever they register becomes the opposite step. A
 * registration with no group open can open one itself, and a single run loop observer closes such
 * groups for the live managers when the event ends. The state is unlocked and belongs to the main
 * thread.
 */
#include "Platform/Foundation/UndoManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>

namespace kit {

namespace {

// Non-owning pointers in creation order: the constructor appends and the destructor erases. The
// function-local static exists from the first call on, so static managers can use it too.
std::vector<UndoManager*>& registry() {
    static std::vector<UndoManager*> managers;
    return managers;
}

// One observer serves the whole process. It reads the registry each time it runs, so managers
// created after the installation are covered as well.
void installEndOfEventHook() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RunLoop::main().addEndOfEventObserver(RunLoop::EndOfEventPhase::CloseUndoGroups, [](int endingDepth) {
        // Iterates over a copy, because closing a group posts a notification and an observer that
        // creates a manager would grow the registry during the loop.
        const auto managers = registry();
        for (UndoManager* manager : managers)
            manager->closeEventGroups(endingDepth);
    });
}

// The one place undo menu texts are looked up: the main bundle's "Localizable" table.
QString undoText(const char* key) {
    return localized(QString::fromLatin1(key));
}

} // namespace

UndoManager::UndoManager() {
    Q_ASSERT(RunLoop::isMainThread());
    installEndOfEventHook();
    registry().push_back(this);
}

UndoManager::~UndoManager() {
    std::erase(registry(), this);
}

QList<UndoManager*> UndoManager::liveManagers() {
    const auto& managers = registry();
    return QList<UndoManager*>(managers.begin(), managers.end());
}

// --- Registering ---

void UndoManager::registerUndo(const void* target, Operation operation) {
    Q_ASSERT(RunLoop::isMainThread());
    if (!isUndoRegistrationEnabled() || !operation)
        return;
    // The first registration of an event opens the group and later ones join it, so three
    // registrations in one event undo as one step.
    if (m_openGroups.empty()) {
        if (!m_groupsByEvent) {
            qWarning("UndoManager: registration outside any group while not grouping by event; dropped");
            return;
        }
        openGroup(true);
    }
    // Entries go to the innermost group and reach the step when the groups around it close.
    m_openGroups.back().entries.push_back({target, std::move(operation)});
    // A fresh change makes the redo steps obsolete at once, before its group closes. During a
    // replay they must stay: redoing one of three steps has to leave the other two.
    if (m_state == State::Idle)
        m_redoStack.clear();
}

// --- Groups ---

void UndoManager::openGroup(bool byEvent) {
    // Only the outermost group records how it was opened and at what dispatch depth; nested groups
    // leave both as they are.
    if (m_openGroups.empty()) {
        m_openedByEvent = byEvent;
        m_eventDepth = byEvent ? RunLoop::main().dispatchDepth() : 0;
    }
    m_openGroups.push_back({});
}

void UndoManager::beginUndoGrouping() {
    openGroup(false);
}

void UndoManager::endUndoGrouping() {
    Q_ASSERT_X(!m_openGroups.empty(), "UndoManager::endUndoGrouping", "no open group");
    if (m_openGroups.empty())
        return;
    if (m_openGroups.size() == 1) {
        closeTopLevelGroup();
        return;
    }
    // The inner entries follow the parent's in order: parent [A] and inner [B, C] give [A, B, C],
    // replayed as C, B, A. An inner group has no name to keep, since setActionName() writes to the
    // outermost one.
    Step inner = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    auto& parent = m_openGroups.back().entries;
    parent.insert(parent.end(), std::make_move_iterator(inner.entries.begin()),
                  std::make_move_iterator(inner.entries.end()));
}

// Needs at least one open group, which each caller checks. The groups are cleared before anything
// is posted, so observers already see level 0.
void UndoManager::closeTopLevelGroup() {
    Step step = std::move(m_openGroups.front());
    m_openGroups.clear();
    m_openedByEvent = false;
    if (step.entries.empty())
        return; // an empty group leaves no step, and its name goes with it
    // What an undo recorded becomes a redo step and the reverse. The replay cases post nothing
    // here because replay() sends its own notification once the state is Idle again.
    switch (m_state) {
    case State::Idle:
        m_undoStack.push_back(std::move(step));
        NotificationCenter::defaultCenter().post(UndoManagerDidCloseUndoGroupNotification, this);
        break;
    case State::Redoing:
        m_undoStack.push_back(std::move(step));
        break;
    case State::Undoing:
        m_redoStack.push_back(std::move(step));
        break;
    }
}

int UndoManager::groupingLevel() const {
    return int(m_openGroups.size());
}

void UndoManager::closeEventGroups(int endingDepth) {
    // The group stays open during a replay, when it was opened explicitly, while a nested group is
    // open, or when it belongs to an outer event. A group opened at depth 1 survives the end of a
    // depth 2 event (1 < 2) and closes when depth 1 ends.
    if (m_state != State::Idle || !m_openedByEvent || m_openGroups.size() != 1 || m_eventDepth < endingDepth)
        return;
    closeTopLevelGroup();
}

// --- Disabling ---

void UndoManager::disableUndoRegistration() {
    ++m_disableCount;
}

void UndoManager::enableUndoRegistration() {
    Q_ASSERT_X(m_disableCount > 0, "UndoManager::enableUndoRegistration", "registration is not disabled");
    if (m_disableCount > 0)
        --m_disableCount;
}

// --- Undo and redo ---

bool UndoManager::canUndo() const {
    if (!m_undoStack.empty())
        return true;
    // Entries in a group still open count, because undo() closes that group first and then replays
    // it.
    return std::any_of(m_openGroups.begin(), m_openGroups.end(),
                       [](const Step& group) { return !group.entries.empty(); });
}

bool UndoManager::canRedo() const {
    return !m_redoStack.empty();
}

void UndoManager::undo() {
    if (m_state != State::Idle)
        return;
    if (m_openGroups.size() > 1) {
        Q_ASSERT_X(false, "UndoManager::undo", "undo inside a nested group");
        return;
    }
    // Turns the changes of the current event into the top step, so that they are what gets undone.
    // An empty group just vanishes and the previous step is undone.
    if (m_openGroups.size() == 1)
        endUndoGrouping();
    replay(true);
}

void UndoManager::redo() {
    if (m_state != State::Idle)
        return;
    if (m_openGroups.size() > 1) {
        Q_ASSERT_X(false, "UndoManager::redo", "redo inside a nested group");
        return;
    }
    // If the open group has entries, registering them already cleared the redo stack and replay()
    // finds nothing. An empty group vanishes and the redo goes ahead.
    if (m_openGroups.size() == 1)
        endUndoGrouping();
    replay(false);
}

void UndoManager::replay(bool undoing) {
    auto& source = undoing ? m_undoStack : m_redoStack;
    if (source.empty())
        return;
    // Taken off the stack before it runs, so operations that change the stacks, for instance
    // through removeAllActions(), cannot destroy the closures being executed.
    Step step = std::move(source.back());
    source.pop_back();

    // Set before any operation runs: it keeps registerUndo() from clearing the redo stack and
    // tells closeTopLevelGroup() where the recorded step goes.
    m_state = undoing ? State::Undoing : State::Redoing;
    openGroup(false);
    // The opposite step inherits the name, so undoing "Typing" offers redoing "Typing"; an
    // operation can still rename it with setActionName().
    m_openGroups.front().name = step.name;
    // Last registered runs first, since later changes build on earlier ones. The inverses are
    // recorded in that reversed order, so the next replay restores the original one.
    for (auto it = step.entries.rbegin(); it != step.entries.rend(); ++it)
        it->operation();
    // Groups the operations left open join the replay group.
    while (m_openGroups.size() > 1)
        endUndoGrouping();
    // An operation may itself have ended or removed the replay group, leaving nothing to close.
    if (!m_openGroups.empty())
        closeTopLevelGroup();
    // Must follow the closing, which picks its stack by the state, and precede the notification,
    // so that an observer can call undo() or redo().
    m_state = State::Idle;
    // Observers see the stacks as they are after the replay.
    NotificationCenter::defaultCenter().post(
        undoing ? UndoManagerDidUndoChangeNotification : UndoManagerDidRedoChangeNotification, this);
    // The step's closures (and their captures) are released here.
}

// --- Action names ---

void UndoManager::setActionName(const QString& name) {
    // The outermost group becomes the step, so a name set inside a nested group names the whole
    // step.
    if (!m_openGroups.empty())
        m_openGroups.front().name = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().name = name;
}

QString UndoManager::undoActionName() const {
    // Names the step undo() would take: the open group if it has entries, even when its name is
    // empty, else the top of the stack. During a replay the group being recorded is passed over.
    if (!m_openGroups.empty() && canUndo() && m_state == State::Idle) {
        const bool openHasEntries = std::any_of(m_openGroups.begin(), m_openGroups.end(),
                                                [](const Step& group) { return !group.entries.empty(); });
        if (openHasEntries)
            return m_openGroups.front().name;
    }
    return m_undoStack.empty() ? QString() : m_undoStack.back().name;
}

QString UndoManager::redoActionName() const {
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

QString UndoManager::undoMenuItemTitle() const {
    return undoMenuTitleForUndoActionName(undoActionName());
}

QString UndoManager::redoMenuItemTitle() const {
    return redoMenuTitleForUndoActionName(redoActionName());
}

QString UndoManager::undoMenuTitleForUndoActionName(const QString& name) {
    if (name.isEmpty())
        return undoText("Undo");
    // The name is put in after the lookup, so a translation can place %@ wherever its grammar
    // needs it.
    return undoText("Undo %@").replace(QLatin1String("%@"), name);
}

QString UndoManager::redoMenuTitleForUndoActionName(const QString& name) {
    if (name.isEmpty())
        return undoText("Redo");
    return undoText("Redo %@").replace(QLatin1String("%@"), name);
}

// --- Removing ---

void UndoManager::removeAllActions() {
    m_undoStack.clear();
    m_redoStack.clear();
    m_openGroups.clear();
    m_openedByEvent = false;
    NotificationCenter::defaultCenter().post(UndoManagerDidRemoveAllActionsNotification, this);
}

void UndoManager::removeAllActions(const void* target) {
    auto dropTarget = [target](Step& step) {
        // Targets are compared by address only, so this also works for an object that is being
        // destroyed.
        std::erase_if(step.entries, [target](const Entry& entry) { return entry.target == target; });
    };
    auto dropFromStack = [&](std::vector<Step>& stack) {
        for (Step& step : stack)
            dropTarget(step);
        std::erase_if(stack, [](const Step& step) { return step.entries.empty(); });
    };
    dropFromStack(m_undoStack);
    dropFromStack(m_redoStack);
    // Emptied open groups stay, so that pending endUndoGrouping() calls still balance; an empty
    // top-level group leaves no step when it closes.
    for (Step& group : m_openGroups)
        dropTarget(group);
}

} // namespace kit

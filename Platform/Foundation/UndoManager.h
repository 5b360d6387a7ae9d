#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

// Posted through NotificationCenter::defaultCenter() with the manager as object, after the stacks changed.
// A non-empty top-level group closed into a new undo step (not the replay group of an undo or redo).
inline const QString UndoManagerDidCloseUndoGroupNotification =
    QStringLiteral("UndoManagerDidCloseUndoGroupNotification");
inline const QString UndoManagerDidUndoChangeNotification = QStringLiteral("UndoManagerDidUndoChangeNotification");
inline const QString UndoManagerDidRedoChangeNotification = QStringLiteral("UndoManagerDidRedoChangeNotification");
// removeAllActions() cleared both stacks.
inline const QString UndoManagerDidRemoveAllActionsNotification =
    QStringLiteral("UndoManagerDidRemoveAllActionsNotification");

// Undo and redo stacks of steps; a step is a closed top-level group of operations with an action name.
// Ownership: a registered operation's closure (and so everything it captured) lives until its step is
// dropped: undone-and-replaced, removed, or the manager destroyed. Main thread only.
//
// Grouping by event (on by default): a registration at level 0 opens a group that the end of the current
// event closes (RunLoop::endOfEvent); events of a nested modal loop do not close a group opened outside.
class UndoManager {
public:
    using Operation = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // --- Registering ---
    // Adds an operation for target (which keys removeAllActions(target); never dereferenced) to the open
    // group, opening an event group at level 0. Dropped while registration is disabled. Outside undo and
    // redo it clears the redo stack.
    void registerUndo(const void* target, Operation operation);

    // --- Groups ---
    void beginUndoGrouping();
    void endUndoGrouping(); // at level 0: a programming error, ignored
    int groupingLevel() const;
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    // --- Counted disabling ---
    void disableUndoRegistration();
    void enableUndoRegistration(); // at count 0: a programming error, ignored
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }
    // How many disables an enable has yet to balance.
    int disableCount() const { return m_disableCount; }

    // --- Undo and redo ---
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }
    bool isUndoingOrRedoing() const { return m_state != State::Idle; }

    // --- Action names ---
    // Names the open top-level group; during undo or redo the step being recorded; with no open group the
    // top undo step.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    QString undoMenuItemTitle() const; // "Undo" or "Undo <name>", localized
    QString redoMenuItemTitle() const;
    static QString undoMenuTitleForUndoActionName(const QString& name);
    static QString redoMenuTitleForUndoActionName(const QString& name);

    // --- Removing ---
    // Clears both stacks and every open group (level 0); the disable count stays.
    void removeAllActions();
    // Drops the target's operations everywhere; steps left empty vanish.
    void removeAllActions(const void* target);

    int undoStepCount() const { return int(m_undoStack.size()); }
    int redoStepCount() const { return int(m_redoStack.size()); }

    // Every live undo manager (for endAnyOpenUndoGroups), in creation order.
    static QList<UndoManager*> liveManagers();
    // Closes event groups opened at `depth` or deeper; the end-of-event hook calls it for every manager.
    void closeEventGroups(int endingDepth);

private:
    struct Entry {
        const void* target;
        Operation operation;
    };
    struct Step {
        std::vector<Entry> entries;
        QString name;
    };
    enum class State { Idle, Undoing, Redoing };

    void openGroup(bool byEvent);
    void closeTopLevelGroup();
    void replay(bool undoing);

    std::vector<Step> m_undoStack;
    std::vector<Step> m_redoStack;
    // Open groups, outermost first; inner groups join their parent on closing.
    std::vector<Step> m_openGroups;
    bool m_openedByEvent = false;
    int m_eventDepth = 0;
    int m_disableCount = 0;
    bool m_groupsByEvent = true;
    State m_state = State::Idle;
};

} // namespace kit

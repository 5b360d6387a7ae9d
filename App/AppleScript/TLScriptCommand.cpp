/*
 * Runs script commands inside a common frame: executeCommand pushes the command on the thread's
 * stack, lets the platform execute it, pops it again and re-arms the timer that closes undo
 * groups. currentCommand reads the top of that stack. groupObjects serves commands that sort their
 * objects by key, and reports failure by an exception that the frame turns into a script error.
 */
#include "App/AppleScript/TLScriptCommand.h"

#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <QLoggingCategory>

#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcScriptCommand, "tandrel.applescript")

// Outermost first, innermost last; one stack per thread, empty whenever no command runs there.
thread_local std::vector<TLScriptCommand*> t_currentCommandStack;

// Replaced by every command that finishes; fires in the default mode only, so a modal run holds it back.
std::shared_ptr<kit::Timer>& endOfUndoGroupTimer() {
    static std::shared_ptr<kit::Timer> timer;
    return timer;
}
int g_timerFireCount = 0;

void rearmEndOfUndoGroupTimer() {
    // The timer is shared by the whole process and touched on the main thread only; commands
    // elsewhere leave it alone.
    if (!kit::RunLoop::isMainThread())
        return;
    std::shared_ptr<kit::Timer>& timer = endOfUndoGroupTimer();
    if (timer)
        timer->invalidate();
    // One-shot, and replaced at each command's end, so a run of commands shares one closing:
    // commands ending at 0.00 and 0.15 seconds leave a single timer that fires at about 0.35.
    timer = kit::Timer::scheduled(
        kit::Interval(0.2), false,
        [](kit::Timer&) {
            ++g_timerFireCount;
            endAnyOpenUndoGroups();
        },
        kit::RunLoopMode::Default);
}

} // namespace

TLScriptCommand* TLScriptCommand::currentCommand() {
    return t_currentCommandStack.empty() ? nullptr : t_currentCommandStack.back();
}

kit::ScriptValue TLScriptCommand::executeCommand() {
    // Pushed before the try block and popped on both the handled and the rethrown path, so that a
    // nested command uncovers its caller again when it ends.
    t_currentCommandStack.push_back(this);
    kit::ScriptValue result;
    try {
        result = kit::ScriptCommand::executeCommand();
    } catch (const kit::Exception& exception) {
        qCWarning(lcScriptCommand).noquote()
            << kit::formatString(QStringLiteral("Caught exception while executing script command: %@"),
                                 {exception.description()});
        setScriptErrorNumber(ErrorNumber);
        setScriptErrorString(exception.reason());
        result = {};
    } catch (...) {
        // Not an exception of ours: it goes on, and the undo groups keep their schedule.
        t_currentCommandStack.pop_back();
        throw;
    }
    t_currentCommandStack.pop_back();
    rearmEndOfUndoGroupTimer();
    return result;
}

QHash<QString, QList<kit::ScriptObject>> TLScriptCommand::groupObjects(const QList<kit::ScriptObject>& objects,
                                                                       const KeyForObject& key) {
    QHash<QString, QList<kit::ScriptObject>> groups;
    for (const kit::ScriptObject& object : objects) {
        const QString found = key ? key(object) : QString();
        // Null, not empty, is the failure: an empty but non-null string is a group of its own. A
        // missing key function counts as null for an object, while an empty list gives an empty
        // hash without asking.
        if (found.isNull()) {
            qCWarning(lcScriptCommand).noquote()
                << kit::formatString(QStringLiteral("Unable to locate key for object in command %@"),
                                     {kit::ScriptValue(object).debugDescription()});
            throw kit::Exception::invalidArgument(kit::localizedFormat(
                QStringLiteral("The \"%@\" command was unable to group one of the given objects."), {commandName()}));
        }
        groups[found].append(object);
    }
    return groups;
}

int TLScriptCommand::endOfUndoGroupTimerFireCountForTesting() {
    return g_timerFireCount;
}

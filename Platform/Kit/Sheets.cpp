/*
 * Keeps, for each parent window, the one attached sheet and a first-in, first-out queue of waiting
 * ones. beginSheetShowing attaches a sheet at once or queues it; finish detaches and hides it,
 * runs its completion and calls showNext, which attaches the next living sheet or removes the
 * entry. All of them share the table behind states(). A completion may begin or end sheets and so
 * change that table, which is why entries are found again by key afterwards and no reference is
 * kept across the call.
 */
#include "Platform/Kit/Sheets.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Window.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace kit {

namespace {

struct PendingSheet {
    QPointer<Window> sheet;
    SheetCompletion completion;
    std::function<void()> show;
};

// The completion here belongs to the attached sheet; waiting sheets carry theirs in the queue
// until attach moves it over.
struct ParentState {
    QPointer<Window> parent;
    QPointer<Window> attached;
    SheetCompletion completion;
    QList<PendingSheet> queue;
    QMetaObject::Connection sheetDestroyed;
    QMetaObject::Connection parentDestroyed;
};

// Keyed by the parent's address; a parent's entry goes when it is destroyed or has no sheet left.
QHash<const Window*, ParentState>& states() {
    static QHash<const Window*, ParentState> table;
    return table;
}

void attach(ParentState& state, PendingSheet pending);

void showNext(const Window* key) {
    auto it = states().find(key);
    if (it == states().end())
        return;
    ParentState& state = *it;
    if (!state.parent) {
        states().erase(it);
        return;
    }
    while (!state.attached && !state.queue.isEmpty()) {
        PendingSheet next = state.queue.takeFirst();
        if (next.sheet) {
            attach(state, std::move(next));
            return;
        }
        // Destroyed while waiting; the completion may begin sheets, so look the state up again after it.
        if (next.completion) {
            next.completion(ModalResponse::Abort);
            showNext(key);
            return;
        }
    }
    // Without the disconnect, a window that hosts sheets again later would gather one more
    // destroyed handler for each new entry.
    if (!state.attached && state.queue.isEmpty()) {
        QObject::disconnect(state.parentDestroyed);
        states().remove(key);
    }
}

// sheetAlive is false when the sheet's destruction brought us here, so there is no window left to
// hide.
void finish(const Window* key, int response, bool sheetAlive) {
    auto it = states().find(key);
    if (it == states().end())
        return;
    ParentState& state = *it;
    Window* sheet = state.attached.data();
    // Moved out and cleared before it runs: the call may insert or remove entries, which can
    // invalidate state, and the emptied slot keeps it from running twice.
    SheetCompletion completion = std::move(state.completion);
    state.completion = nullptr;
    state.attached.clear();
    QObject::disconnect(state.sheetDestroyed);
    if (state.parent)
        state.parent->setAttachedSheet(nullptr);
    if (sheetAlive && sheet)
        ModalPresenter::shared().responder().hideSheet(*sheet);
    // A sheet begun in here attaches at once, ahead of the waiting ones, since nothing is attached
    // now; showNext then sees it and leaves the queue alone.
    if (completion)
        completion(response);
    showNext(key);
}

void attach(ParentState& state, PendingSheet pending) {
    Window* sheet = pending.sheet.data();
    const Window* key = state.parent.data();
    state.attached = sheet;
    state.completion = std::move(pending.completion);
    state.parent->setAttachedSheet(sheet);
    state.sheetDestroyed = QObject::connect(sheet, &QObject::destroyed, [key] {
        // The sheet's window went away while attached: the run ends as aborted.
        runOnMainAsync([key] { finish(key, ModalResponse::Abort, false); });
    });
    // Runs last, when the sheet is fully registered, so a show that ends the sheet at once still
    // finds it attached. The state must not be used after it.
    if (pending.show)
        pending.show();
}

// A linear search over attached sheets only, so a sheet that is still queued has no parent here.
const Window* parentOf(const Window& sheet) {
    for (auto it = states().cbegin(); it != states().cend(); ++it) {
        if (it->attached.data() == &sheet)
            return it.key();
    }
    return nullptr;
}

} // namespace

namespace detail {

void beginSheetShowing(Window& parent, Window& sheet, SheetCompletion completion, std::function<void()> show) {
    const Window* key = &parent;
    auto it = states().find(key);
    if (it != states().end() && !it->parent) {
        states().erase(it); // a destroyed window's address reused
        it = states().end();
    }
    if (it == states().end()) {
        it = states().insert(key, ParentState());
        it->parent = &parent;
        it->parentDestroyed = QObject::connect(&parent, &QObject::destroyed, [key] {
            auto gone = states().find(key);
            if (gone == states().end())
                return;
            // The sheet may outlive its parent; its later destruction must not call finish for
            // this key.
            QObject::disconnect(gone->sheetDestroyed);
            // Moving the state out first means the captures of the dropped completions are
            // destroyed after the entry is gone from the table.
            ParentState dropped = std::move(*gone);
            states().erase(gone);
        });
    }
    PendingSheet pending{&sheet, std::move(completion), std::move(show)};
    if (it->attached)
        it->queue.append(std::move(pending));
    else
        attach(*it, std::move(pending));
}

} // namespace detail

void resetSheetsForTesting() {
    QHash<const Window*, ParentState> dropped;
    // Swapped out first, so the table is already empty while the old entries are taken apart.
    dropped.swap(states());
    for (ParentState& state : dropped) {
        QObject::disconnect(state.sheetDestroyed);
        QObject::disconnect(state.parentDestroyed);
        if (state.parent)
            state.parent->setAttachedSheet(nullptr);
    }
}

void beginSheet(Window& parent, Window& sheet, SheetCompletion completion) {
    // A queued sheet shows much later than this call, and either window may be gone by then, so
    // both are held weakly.
    QPointer<Window> guardedSheet(&sheet);
    QPointer<Window> guardedParent(&parent);
    detail::beginSheetShowing(parent, sheet, std::move(completion), [guardedSheet, guardedParent] {
        if (guardedSheet && guardedParent)
            ModalPresenter::shared().responder().showCustomSheet(*guardedSheet, *guardedParent);
    });
}

void endSheet(Window& sheet, int response) {
    if (const Window* key = parentOf(sheet))
        finish(key, response, true);
}

Window* attachedSheet(const Window& parent) {
    auto it = states().constFind(&parent);
    return it == states().cend() ? nullptr : it->attached.data();
}

Window* sheetParent(const Window& sheet) {
    const Window* key = parentOf(sheet);
    return key ? states().value(key).parent.data() : nullptr;
}

int queuedSheetCount(const Window& parent) {
    auto it = states().constFind(&parent);
    return it == states().cend() ? 0 : int(it->queue.size());
}

} // namespace kit

#include "Platform/Kit/WorkProgress.h"

#include "Platform/Foundation/RunLoop.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>

#include <memory>
#include <thread>

namespace kit {

void runWithProgress(const QString& message, const std::function<void()>& work, QWidget* parent) {
    if (!work)
        return;
    if (!RunLoop::isMainThread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> panel;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        // A busy bar without a cancel button: the work cannot be interrupted part-way.
        panel = std::make_unique<QProgressDialog>(message, QString(), 0, 0, parent);
        panel->setWindowModality(Qt::ApplicationModal);
        panel->setCancelButton(nullptr);
        panel->setMinimumDuration(0);
        panel->setAutoClose(false);
        panel->setAutoReset(false);
        panel->show();
    });
    showTimer.start(WorkProgressPanelDelayMs);
    std::thread worker([&] {
        work();
        // Queued: delivered once the loop below runs, even when the work ends before it starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Input is held back, not lost: it reaches its windows after the work, as it would after a busy main thread.
    // A modal-mode loop, so default-mode work (autosaves, delayed performs) waits too.
    {
        NestedLoopScope scope;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    showTimer.stop();
    if (panel)
        panel->close();
}

} // namespace kit

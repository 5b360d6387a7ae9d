#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kit {

// Runs costly work (a key derivation, say) on a worker thread while the main loop keeps painting; user input waits
// until the work is done, and a busy panel with the message shows when it takes longer than a moment. Returns when
// the work has finished. Off the main thread the work simply runs inline.
void runWithProgress(const QString& message, const std::function<void()>& work, QWidget* parent = nullptr);

// How long the work may run before the panel shows.
inline constexpr int WorkProgressPanelDelayMs = 400;

} // namespace kit

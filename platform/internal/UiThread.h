#pragma once
// Which thread runs the windows: the one that started the window system. Work that must happen there
// (windows, GTK, WebKit) is handed over from other threads with RunOnUiThread or AwaitOnUiThread.
#include <functional>

namespace platform::gtk {

void RememberUiThread();
// True on the user-interface thread, and on every thread before the window system has started.
bool IsUiThread();

// Runs `work` on the user-interface thread and returns once it has run; on that thread, runs it at once.
// The waiting thread holds nothing the user-interface thread needs, so the interface keeps running.
void RunOnUiThread(std::function<void()> const& work);
// Queues `work` for the user-interface thread and returns at once.
void PostToUiThread(std::function<void()> work);
// For asynchronous work: `start` runs on the user-interface thread and must see that `finish` is called
// there later (from a callback of the main loop). Returns after `finish`; on the user-interface thread it
// runs the main loop meanwhile.
void AwaitOnUiThread(std::function<void(std::function<void()> finish)> const& start);

}  // namespace platform::gtk

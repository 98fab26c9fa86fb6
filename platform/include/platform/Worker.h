#pragma once
// Work that would keep the user-interface thread from its windows for longer than a moment.
#include <functional>

namespace platform {

// Runs `work` on a thread of its own and returns once it is done. Meanwhile the user-interface thread goes
// on handling the events of its windows (paints, moves, clicks, a prompt's own loop), as a modal dialog's
// loop does; so the caller must expect its window's handlers to run before this returns. On another thread,
// or before the window system has started, the work runs on the calling thread.
void RunWhileAnswering(std::function<void()> const& work);

}  // namespace platform

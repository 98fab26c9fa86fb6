#pragma once

namespace mainwnd {

// While the game runs, the launcher needs no web view of its own: once none lives (the login has ended, a
// cache cleaning is done) its web context and network process end, and what the heap freed goes back to
// the system. A cache cleaning brings the context back for as long as it runs.
void ReleaseIdleMemory();

}  // namespace mainwnd

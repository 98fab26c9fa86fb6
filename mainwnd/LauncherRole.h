#pragma once
// The launcher: the main window, which first runs the login and then frames the game.

namespace mainwnd {

// Runs the main window modally; returns when it has closed.
void RunLauncher();

}  // namespace mainwnd

#pragma once
// The main windows of every running copy of the program on this display, for the same user: each copy
// marks its main window, and any copy (or a short-lived start of the program) finds them all, asks whether
// they are on screen, and hears when one of them goes. A copy is found through its socket (CopySockets.h),
// which only processes of the same user can make, never through anything on the display; a window counts
// only when the X server names the copy's process as its maker.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform {

// While it lives, the window it marked is found as a main window of the program (one per process).
class ProgramWindowMark {
 public:
  ProgramWindowMark();
  ProgramWindowMark(ProgramWindowMark const&) = delete;
  ProgramWindowMark& operator=(ProgramWindowMark const&) = delete;
  ~ProgramWindowMark();

  // Marks one of this process's top-level windows. False, with the reason in *error and on the debug
  // channel, when other copies cannot find it (no private folder for the socket, or no socket).
  [[nodiscard]] bool Mark(HWND window, Error* error = nullptr);

 private:
  struct Listening;
  std::unique_ptr<Listening> m_listening;
};

// A main window of a running copy, and that copy's process.
struct ProgramWindow {
  HWND window = 0;
  pid_t process = 0;
};

// Every marked main window of this user's copies on this display, this process's included, in the order of
// their process ids; empty without a display. Waits at most 2 s for the copies' answers; a copy that does
// not answer by then is left out.
std::vector<ProgramWindow> FindProgramWindows();

// Whether the window is mapped (on screen or minimised, not hidden); false for a window that is gone.
bool IsWindowMapped(HWND window);

// Calls `gone` once on the user-interface thread when the window is destroyed (or at once when it is gone
// already). The X server tells; nothing is polled.
void WatchWindowEnd(HWND window, std::function<void()> gone);

}  // namespace platform

// The copies' main windows: learned from the copies' sockets, each confirmed with the X server, and watched
// through GDK's events.
#include "platform/ProgramWindows.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "../glib/MarkedCopySocket.h"
#include "PropertyX11.h"
#include "WindowClientX11.h"
#include "platform/CopySockets.h"
#include "platform/Debug.h"
#include "platform/Messages.h"
#include "platform/Text.h"

namespace platform {
namespace {

// How long a search waits for the copies' answers; a copy answers on its main loop, so only a copy that
// hangs takes longer.
constexpr std::chrono::seconds kAnswerDeadline{2};

void Say(std::string const& line) {
  OutputDebugString(FromUtf8("copies: " + line));
}

// Whether the window that a copy named is that copy's own. The X server knows which process made a window;
// where it cannot tell (a client over the network), the owner property that the program puts on its
// windows stands in.
bool IsWindowOfCopy(CopyAnswer const& copy) {
  if (!IsWindow(copy.window)) {
    Say("window " + std::to_string(copy.window) + " that process " + std::to_string(copy.process) +
        " named is not on this display");
    return false;
  }
  std::optional<pid_t> const maker = x11::WindowClientProcess(copy.window);
  pid_t const owner = maker ? *maker : GetWindowProcess(copy.window);
  if (owner == copy.process) return true;
  Say("window " + std::to_string(copy.window) + " named by process " + std::to_string(copy.process) +
      " belongs to process " + std::to_string(owner) + ": left out");
  return false;
}

std::map<HWND, std::vector<std::function<void()>>>& Watched() {
  static std::map<HWND, std::vector<std::function<void()>>> watched;
  return watched;
}

GdkFilterReturn OnEvent(GdkXEvent* native, GdkEvent*, gpointer) {
  auto const* event = static_cast<XEvent const*>(native);
  if (event->type != DestroyNotify) return GDK_FILTER_CONTINUE;
  auto found = Watched().find(HWND(event->xdestroywindow.window));
  if (found == Watched().end()) return GDK_FILTER_CONTINUE;
  auto callbacks = std::move(found->second);
  Watched().erase(found);
  for (auto& gone : callbacks) gone();
  return GDK_FILTER_CONTINUE;
}

}  // namespace

std::vector<ProgramWindow> FindProgramWindows() {
  std::vector<ProgramWindow> found;
  if (!gdk_display_get_default()) return found;
  std::wstring const folder = CopiesFolderPath();
  Error error;
  if (!CheckCopiesFolder(folder, ::geteuid(), &error)) {
    if (error.code != ENOENT) Say("not looking for copies: " + error.message);
    return found;
  }
  for (CopyAnswer const& copy : AskCopies(folder, ::geteuid(), glib::MarkedCopySocket(), kAnswerDeadline))
    if (IsWindowOfCopy(copy)) found.push_back({copy.window, copy.process});
  return found;
}

bool IsWindowMapped(HWND window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !window) return false;
  XWindowAttributes attributes{};
  gdk_x11_display_error_trap_push(display);
  Status const status = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), window, &attributes);
  gdk_x11_display_error_trap_pop_ignored(display);
  // A minimised window is unmapped by the window manager but keeps WM_STATE Iconic: it counts as shown.
  if (!status) return false;
  if (attributes.map_state != IsUnmapped) return true;
  auto const state = x11::Property32(display, window, "WM_STATE", gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE"));
  return !state.empty() && state[0] == IconicState;
}

void WatchWindowEnd(HWND window, std::function<void()> gone) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !window || !IsWindow(window)) {
    gone();
    return;
  }
  static bool const filtered = (gdk_window_add_filter(nullptr, OnEvent, nullptr), true);
  (void)filtered;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  XWindowAttributes attributes{};
  bool const alive = XGetWindowAttributes(xdisplay, window, &attributes);
  if (alive) XSelectInput(xdisplay, window, attributes.your_event_mask | StructureNotifyMask);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (!alive) {
    gone();
    return;
  }
  Watched()[window].push_back(std::move(gone));
}

}  // namespace platform

#include "platform/ProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "PropertyX11.h"
#include "platform/Messages.h"

namespace platform {
namespace {

constexpr char kMarkName[] = "_VX_PROGRAM_WINDOW";

bool SameUser(pid_t pid) {
  struct stat info {};
  return pid > 0 && ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 && info.st_uid == ::getuid();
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

void MarkProgramWindow(HWND window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !window) return;
  x11::SetProperty32(display, window, kMarkName, XA_CARDINAL, {1});
}

std::vector<HWND> FindProgramWindows() {
  std::vector<HWND> found;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return found;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  gdk_x11_display_error_trap_push(display);
  if (XQueryTree(xdisplay, DefaultRootWindow(xdisplay), &root, &parent, &children, &count)) {
    // A window manager that reparents puts each client into a frame of its own: one level down.
    for (unsigned int i = 0; i < count; ++i) {
      std::vector<Window> candidates{children[i]};
      Window r = 0, p = 0, *inner = nullptr;
      unsigned int n = 0;
      if (XQueryTree(xdisplay, children[i], &r, &p, &inner, &n)) {
        candidates.insert(candidates.end(), inner, inner + n);
        if (inner) XFree(inner);
      }
      for (Window candidate : candidates)
        if (!x11::Property32(display, candidate, kMarkName, XA_CARDINAL).empty() &&
            SameUser(GetWindowProcess(HWND(candidate))))
          found.push_back(HWND(candidate));
    }
  }
  if (children) XFree(children);
  gdk_x11_display_error_trap_pop_ignored(display);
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

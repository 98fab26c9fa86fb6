// Which way a hotkey is bound. On an X11 session, a key grab on the X server sees every key press. On a
// Wayland session the program is an X11 client of XWayland, whose grabs see keys only while an X11 window
// has the focus, so the desktop portal's GlobalShortcuts binds them where it is offered; where it is not,
// the X grab is still the best there is. The debug channel says which way each hotkey went on such a session.
#include <cstdlib>
#include <string>

#include "../gio/HotkeyPortal.h"
#include "../x11/HotkeyX11.h"
#include "UiThread.h"
#include "platform/Debug.h"
#include "platform/Hotkey.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {
namespace {

bool IsWaylandSession() {
  char const* display = std::getenv("WAYLAND_DISPLAY");
  char const* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::string(type) == "wayland");
}

}  // namespace

bool RegisterHotKey(CWnd* window, int id, UINT modifiers, UINT vk, Error* error) {
  if (!IsWaylandSession()) return x11::GrabHotKey(window, id, modifiers, vk, error);
  if (!gtk::IsUiThread()) return Fail(error, 0, "hotkeys are registered on the user-interface thread");
  std::string why;
  if (portal::HasGlobalShortcuts(&why))
    return portal::Register(window ? window->GetSafeHwnd() : 0, id, modifiers, vk, error);
  if (!x11::GrabHotKey(window, id, modifiers, vk, error)) return false;
  OutputDebugString(
      FromUtf8("hotkey " + std::to_string(id) +
               " bound as an X key grab, which sees keys only while an X11 window has the focus: " + why));
  return true;
}

bool UnregisterHotKey(CWnd* window, int id) {
  HWND const handle = window ? window->GetSafeHwnd() : 0;
  return portal::Unregister(handle, id) || x11::UngrabHotKey(window, id);
}

}  // namespace platform

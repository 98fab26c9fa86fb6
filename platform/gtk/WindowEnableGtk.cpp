// A disabled top-level window: no input from the player, and covers over the embedded windows of other
// processes, which get their clicks from the X server.
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "WindowImpl.h"

namespace platform {

// Input for a window inside a disabled top-level goes nowhere (its modal dialog is in front).
bool WindowImpl::InputBlocked(CWnd const* window) {
  while (window && window->m_impl && !window->m_impl->m_topLevel) window = window->m_pParent;
  return window && window->m_impl && !window->m_impl->m_enabled;
}

void WindowImpl::CoverSockets(bool cover) {
  for (GdkWindow* shield : m_shields) gdk_window_destroy(shield);
  m_shields.clear();
  if (!cover) return;
  for (auto const& [serial, window] : Registry()) {
    WindowImpl* impl = window->m_impl.get();
    if (!impl || !impl->m_alive || !impl->m_widget || !GTK_IS_SOCKET(impl->m_widget)) continue;
    if (TopLevelOf(window) != GTK_WINDOW(m_widget)) continue;
    GdkWindow* parent = gtk_widget_get_window(impl->m_widget);
    if (!parent) continue;
    GdkWindowAttr attributes{};
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = 0;
    attributes.y = 0;
    attributes.width = 1 << 14;  // the socket's own window clips it to the socket
    attributes.height = 1 << 14;
    attributes.event_mask = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
    GdkWindow* shield = gdk_window_new(parent, &attributes, GDK_WA_X | GDK_WA_Y);
    gdk_window_show(shield);  // above the embedded window, its newest sibling
    m_shields.push_back(shield);
  }
}

void CWnd::EnableWindow(bool enable) {
  if (!Alive(m_impl) || !m_impl->m_topLevel || m_impl->m_enabled == enable) return;
  m_impl->m_enabled = enable;
  m_impl->CoverSockets(!enable);
}

bool CWnd::IsWindowEnabled() const { return !Alive(m_impl) || !m_impl->m_topLevel || m_impl->m_enabled; }

}  // namespace platform

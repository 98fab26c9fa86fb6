// A window's place and size.
#include <gtk/gtk.h>

#include <algorithm>

#include "WindowImpl.h"

namespace platform {

// A top-level window's rectangle is kept in screen coordinates; a child's is kept relative to its
// parent's client area, so its left and top go through the parent's ClientToScreen, which climbs
// the chain of parents to the top level.
Rect CWnd::GetWindowRect() const {
  if (!Alive(m_impl)) return {};
  if (m_impl->m_topLevel) return m_impl->m_rect;
  Point const origin = m_pParent->ClientToScreen({m_impl->m_rect.left, m_impl->m_rect.top});
  return {origin.x, origin.y, origin.x + m_impl->m_rect.Width(), origin.y + m_impl->m_rect.Height()};
}

// The client area is the stored size at origin 0,0, with no frame taken off.
Rect CWnd::GetClientRect() const {
  if (!Alive(m_impl)) return {};
  return {0, 0, m_impl->m_rect.Width(), m_impl->m_rect.Height()};
}

Point CWnd::ClientToScreen(Point p) const {
  Rect const window = GetWindowRect();
  return {window.left + p.x, window.top + p.y};
}

// The stored rectangle takes the new values even where GTK gets them clamped: cx 0 is stored as 0
// but requested as 1.
bool CWnd::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
  if (!Alive(m_impl)) return false;
  Rect& rect = m_impl->m_rect;
  if (flags & SWP_NOMOVE) x = rect.left, y = rect.top;
  if (flags & SWP_NOSIZE) cx = rect.Width(), cy = rect.Height();
  // Only a real move marks the window as placed, so ShowTopLevel moves it back there after the
  // window manager places it.
  if (!(flags & SWP_NOMOVE)) m_bPlaced = true;
  rect = {x, y, x + cx, y + cy};
  GtkWidget* widget = m_impl->m_widget;
  if (m_impl->m_topLevel) {
    if (!(flags & SWP_NOMOVE)) gtk_window_move(GTK_WINDOW(widget), x, y);
    if (!(flags & SWP_NOSIZE)) gtk_window_resize(GTK_WINDOW(widget), std::max(1, cx), std::max(1, cy));
  } else {
    if (!(flags & SWP_NOMOVE)) gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(widget)), widget, x, y);
    if (!(flags & SWP_NOSIZE)) gtk_widget_set_size_request(widget, std::max(1, cx), std::max(1, cy));
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  return true;
}

bool CWnd::MoveWindow(Rect const& rect, bool) {
  return SetWindowPos(rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
}

void CWnd::CenterWindow() {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  // Example: owner spanning 0 to 1000 and a window 400 wide gives left = 0 + (1000 - 400) / 2 =
  // 300.
  Rect const area = m_pParent && Alive(m_pParent->m_impl) ? m_pParent->GetWindowRect() : GetWorkArea();
  Rect const self = GetWindowRect();
  SetWindowPos(area.left + (area.Width() - self.Width()) / 2, area.top + (area.Height() - self.Height()) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CWnd::SetMinTrackSize(int width, int height) {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  GdkGeometry hints{};
  hints.min_width = width;
  hints.min_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(m_impl->m_widget), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

}  // namespace platform

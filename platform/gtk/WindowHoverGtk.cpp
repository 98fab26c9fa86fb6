// The pointer resting in a window (WM_MOUSEHOVER) and where it is.
#include <gtk/gtk.h>

#include "WindowImpl.h"

namespace platform {

void WindowImpl::StartHover() {
  CancelHover();
  if (!(m_trackFlags & TME_HOVER)) return;
  // A zero delay becomes one millisecond, and the source id is kept so that CancelHover can remove
  // a pending timer.
  m_hoverSource = g_timeout_add(m_hoverMs ? m_hoverMs : 1, OnHoverTimeout, this);
}

void WindowImpl::CancelHover() {
  if (m_hoverSource) g_source_remove(m_hoverSource);
  m_hoverSource = 0;
}

gboolean WindowImpl::OnHoverTimeout(gpointer data) {
  auto* self = static_cast<WindowImpl*>(data);
  // The source ends itself by returning G_SOURCE_REMOVE, so its id is cleared first and
  // CancelHover will not remove it again.
  self->m_hoverSource = 0;
  if (self->m_pointerInside && (self->m_trackFlags & TME_HOVER)) {
    // Clearing TME_HOVER makes one TrackMouseEvent call yield at most one hover message; another
    // hover needs another call.
    self->m_trackFlags &= ~TME_HOVER;
    Point const p = self->PointerInClient();
    self->m_owner->SendMessage(WM_MOUSEHOVER, 0, MakePointParam(p.x, p.y));
  }
  return G_SOURCE_REMOVE;
}

Point WindowImpl::PointerInClient() const {
  GdkWindow* window = GdkWin();
  if (!window) return {};
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  int x = 0, y = 0;
  gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
  return {x, y};
}

bool CWnd::TrackMouseEvent(UINT flags, UINT hoverMs) {
  if (!Alive(m_impl)) return false;
  m_impl->m_trackFlags = flags;
  m_impl->m_hoverMs = hoverMs;
  // If the pointer is already inside when tracking is requested, the timer starts at once instead
  // of waiting for motion.
  if (m_impl->m_pointerInside) m_impl->StartHover();
  return true;
}

bool CWnd::IsPointerInside() const { return Alive(m_impl) && m_impl->m_pointerInside; }

}  // namespace platform

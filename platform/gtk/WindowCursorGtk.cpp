// The pointer's shape over a window.
#include <gtk/gtk.h>

#include "WindowImpl.h"

namespace platform {

void WindowImpl::ApplyCursor() {
  GdkWindow* window = GdkWin();
  if (!window) return;
  // Only the hand kind gets a named cursor; every other kind passes null, so the window shows its
  // parent's cursor.
  GdkCursor* cursor = m_cursor == CursorKind::Hand
                          ? gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer")
                          : nullptr;
  gdk_window_set_cursor(window, cursor);
  if (cursor) g_object_unref(cursor);
}

void CWnd::SetCursor(CursorKind kind) {
  if (!m_impl) return;
  // The kind is stored so that OnRealize applies it once a GdkWindow exists; before that,
  // ApplyCursor returns early.
  m_impl->m_cursor = kind;
  m_impl->ApplyCursor();
}

}  // namespace platform

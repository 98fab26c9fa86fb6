// Painting: GTK's draw becomes the window's OnPaint.
#include <gtk/gtk.h>

#include "WindowImpl.h"

namespace platform {

gboolean WindowImpl::OnDraw(GtkWidget*, cairo_t* cr, WindowImpl* self) {
  if (self->m_owner->HasAlphaVisual() && self->m_topLevel) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  self->m_owner->OnPaint(cr);
  return FALSE;  // children draw after the client area
}

void CWnd::Invalidate() {
  if (Alive(m_impl)) gtk_widget_queue_draw(m_impl->m_widget);
}

void CWnd::InvalidateRect(Rect const& rect) {
  if (Alive(m_impl) && !rect.IsEmpty())
    gtk_widget_queue_draw_area(m_impl->m_widget, rect.left, rect.top, rect.Width(), rect.Height());
}

// Drawing happens on the next frame of the window's clock, a few milliseconds away.
void CWnd::UpdateWindow() {}

void CWnd::RenderClientArea(cairo_t* target, Rect const& area) {
  cairo_save(target);
  cairo_translate(target, -area.left, -area.top);
  OnPaint(target);
  cairo_restore(target);
}

void CWnd::OnPaint(cairo_t*) {}

}  // namespace platform

// Showing, hiding, minimising, maximising and full screen, the activation and the keyboard focus; a show that
// waits for its owner to be mapped.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <X11/Xatom.h>

#include <vector>

#include "Activation.h"
#include "WindowImpl.h"
#include "../x11/PropertyX11.h"

namespace platform {

// A window manager that maps an owned window before its owner stacks it as a window of its own, and a
// click on the owner later buries it; announcing the owner afterwards does not reliably undo that. So a
// window shown while its owner is not mapped yet waits until the owner is shown, or at the latest until
// the main loop runs again (an owner that stays hidden does not keep it hidden).
bool WindowImpl::OwnerUnmapped(CWnd* window) {
  GtkWindow* owner = window->m_pParent ? TopLevelOf(window->m_pParent) : nullptr;
  return owner && !gtk_widget_get_mapped(GTK_WIDGET(owner));
}

void WindowImpl::DeferShow(int command) {
  m_deferredShow = command;
  if (!m_deferredSource) m_deferredSource = g_idle_add(OnDeferredShow, this);
}

void WindowImpl::CancelDeferredShow() {
  m_deferredShow = 0;
  if (m_deferredSource) g_source_remove(m_deferredSource);
  m_deferredSource = 0;
}

void WindowImpl::RunDeferredShow() {
  int const command = m_deferredShow;
  CancelDeferredShow();
  if (command) ShowTopLevel(m_owner, command);
}

gboolean WindowImpl::OnDeferredShow(gpointer data) {
  auto* self = static_cast<WindowImpl*>(data);
  self->m_deferredSource = 0;
  self->RunDeferredShow();
  return G_SOURCE_REMOVE;
}

void WindowImpl::ShowTopLevel(CWnd* self, int command) {
  GtkWidget* widget = self->m_impl->m_widget;
  GtkWindow* window = GTK_WINDOW(widget);
  switch (command) {
    case SW_HIDE: gtk_widget_hide(widget); break;
    case SW_SHOWNOACTIVATE:
      gtk_window_set_focus_on_map(window, FALSE);
      gtk_widget_show(widget);
      gtk_window_set_focus_on_map(window, TRUE);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: gtk_window_iconify(window); break;
    case SW_MAXIMIZE:
      gtk_widget_show(widget);
      gtk_window_maximize(window);
      break;
    case SW_RESTORE:
      gtk_window_deiconify(window);
      gtk_window_unmaximize(window);
      gtk::PresentWindow(window);
      break;
    default: gtk::PresentWindow(window); break;
  }
  if (command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED) RaiseOwnedWindows(self);
  // Window managers place a new window as they see fit; a window the program placed goes back there.
  // A restore goes back to where the window manager kept the window before it was maximised.
  if (self->m_bPlaced && command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED &&
      command != SW_MAXIMIZE && command != SW_RESTORE && !self->m_impl->m_zoomed)
    gtk_window_move(window, self->m_impl->m_rect.left, self->m_impl->m_rect.top);
}

bool CWnd::ShowWindow(int command) {
  if (!Alive(m_impl)) return false;
  GtkWidget* widget = m_impl->m_widget;
  bool const wasVisible = gtk_widget_get_visible(widget);
  if (!m_impl->m_topLevel) {
    command == SW_HIDE ? gtk_widget_hide(widget) : gtk_widget_show(widget);
    return wasVisible;
  }
  // An embedded window is shown and hidden; its place is its socket's.
  if (GTK_IS_PLUG(widget)) {
    command == SW_HIDE ? gtk_widget_hide(widget) : gtk_widget_show(widget);
    return wasVisible;
  }
  bool const showing = command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
  if (showing && !wasVisible && WindowImpl::OwnerUnmapped(this)) {
    m_impl->DeferShow(command);
    return wasVisible;
  }
  m_impl->CancelDeferredShow();
  WindowImpl::ShowTopLevel(this, command);
  bool const visible = Alive(m_impl) && gtk_widget_get_visible(widget);
  if (visible != wasVisible) SendMessage(WM_SHOWWINDOW, visible ? 1 : 0);
  return wasVisible;
}

bool CWnd::IsWindowVisible() const { return Alive(m_impl) && gtk_widget_get_visible(m_impl->m_widget); }

bool CWnd::IsIconic() const { return Alive(m_impl) && m_impl->m_iconic; }

bool CWnd::IsZoomed() const { return Alive(m_impl) && m_impl->m_zoomed; }

void CWnd::SetFullScreen(bool fullScreen) {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  // An embedded window has no window manager that would make it full screen: it states its state itself
  // (the state of the window it is embedded in), and GDK, which reads the state back, tells its widgets.
  if (GTK_IS_PLUG(m_impl->m_widget)) {
    GdkWindow* window = m_impl->GdkWin();
    if (!window) return;
    GdkDisplay* display = gdk_window_get_display(window);
    std::vector<unsigned long> state;
    if (fullScreen)
      state.push_back(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_FULLSCREEN"));
    x11::SetProperty32(display, gdk_x11_window_get_xid(window), "_NET_WM_STATE", XA_ATOM, state);
    return;
  }
  GtkWindow* window = GTK_WINDOW(m_impl->m_widget);
  fullScreen ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
}

void CWnd::SetForegroundWindow() {
  if (Alive(m_impl) && m_impl->m_topLevel) gtk::PresentWindow(GTK_WINDOW(m_impl->m_widget));
}

void CWnd::SetFocus() {
  if (!Alive(m_impl)) return;
  GtkWidget* target = m_impl->m_fixed ? m_impl->m_fixed : m_impl->m_widget;
  gtk_widget_set_can_focus(target, TRUE);
  gtk_widget_grab_focus(target);
}

}  // namespace platform

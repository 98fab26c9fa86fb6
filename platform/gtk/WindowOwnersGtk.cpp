// Owned windows: above their owner, taken in by an owner that comes back on screen, modal while a question
// waits.
#include <gtk/gtk.h>

#include <vector>

#include "WindowImpl.h"

namespace platform {

// Owned windows stand above their owner. One whose show waited for this owner is shown now; one shown
// earlier is announced again, so that the window manager keeps it above from now on, and a modal one (a
// question the owner waits for) takes the focus. One that waited on its own for this owner to come back on
// screen becomes its owned window now and takes the focus.
void WindowImpl::RaiseOwnedWindows(CWnd* owner) {
  GtkWindow* ownerWindow = TopLevelOf(owner);
  AdoptAwaitingWindows(owner);
  for (auto const& [serial, window] : Registry()) {
    WindowImpl* impl = window->m_impl.get();
    if (window->m_pParent != owner || !impl || !impl->m_topLevel) continue;
    if (impl->m_deferredShow) {
      impl->RunDeferredShow();
      continue;
    }
    if (!gtk_widget_get_visible(impl->m_widget)) continue;
    gtk_window_set_transient_for(GTK_WINDOW(impl->m_widget), nullptr);
    gtk_window_set_transient_for(GTK_WINDOW(impl->m_widget), ownerWindow);
    if (gtk_window_get_modal(GTK_WINDOW(impl->m_widget)))
      gtk_window_present(GTK_WINDOW(impl->m_widget));
    else if (GdkWindow* gdkWindow = impl->GdkWin())
      gdk_window_raise(gdkWindow);
  }
}

// The windows that wait for `owner` to come on screen become its owned windows, in front with the focus.
void WindowImpl::AdoptAwaitingWindows(CWnd* owner) {
  GtkWindow* ownerWindow = TopLevelOf(owner);
  if (!ownerWindow) return;
  std::vector<CWnd*> adopted;
  for (auto const& [serial, window] : Registry()) {
    WindowImpl* impl = window->m_impl.get();
    if (impl && impl->m_topLevel && impl->m_awaitedOwner && Lookup(impl->m_awaitedOwner) == owner)
      adopted.push_back(window);
  }
  for (CWnd* window : adopted) {
    WindowImpl* impl = window->m_impl.get();
    impl->m_awaitedOwner = 0;
    window->m_pParent = owner;
    GtkWindow* self = GTK_WINDOW(impl->m_widget);
    gtk_window_set_transient_for(self, ownerWindow);
    gtk_window_set_skip_taskbar_hint(self, TRUE);
    if (impl->m_modalWhenOwned) gtk_window_set_modal(self, TRUE);
    if (gtk_widget_get_visible(impl->m_widget)) gtk_window_present(self);
  }
}

void CWnd::SetModal(bool modal) {
  if (Alive(m_impl) && m_impl->m_topLevel) gtk_window_set_modal(GTK_WINDOW(m_impl->m_widget), modal);
}

void CWnd::AwaitOwner(CWnd* owner, bool modal) {
  if (!Alive(m_impl) || !m_impl->m_topLevel || !owner || !owner->m_impl) return;
  m_impl->m_awaitedOwner = owner->m_impl->m_serial;
  m_impl->m_modalWhenOwned = modal;
}

}  // namespace platform

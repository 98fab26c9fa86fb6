// A window's life on GTK 3 under X11. A top-level window is a GtkWindow whose client area holds its child
// controls in a ClientFixed; a child control is a GtkDrawingArea with a window of its own; an embed socket is
// a GtkSocket, and an embedded window a GtkPlug. The other Window*Gtk.cpp files hold the rest of CWnd.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <algorithm>

#include "ClientFixed.h"
#include "WindowImpl.h"
#include "../internal/WindowInternals.h"
#include "../gio/HotkeyPortal.h"
#include "../x11/HotkeyX11.h"
#include "../x11/MessagesX11.h"
#include "platform/Text.h"

namespace platform {

// Ends the window's life on our side: timers, registry, and (unless GTK is already doing it) the widget.
void WindowImpl::Teardown(bool destroyWidget) {
  if (!m_alive) return;
  m_alive = false;
  if (m_hwnd) {
    x11::DropWindowHotkeys(m_hwnd);
    portal::DropWindow(m_hwnd);
  }
  for (auto const& [id, source] : m_timers) g_source_remove(source);
  m_timers.clear();
  CancelDeferredShow();
  CancelHover();
  CoverSockets(false);
  Registry().erase(m_serial);
  if (m_widget) {
    g_signal_handlers_disconnect_by_data(m_widget, this);
    if (destroyWidget) gtk_widget_destroy(m_widget);
  }
  m_widget = nullptr;
  m_fixed = nullptr;
}

// A top-level window's handle is its X window; a child control draws inside it and gets a handle of
// the layer's own.
void WindowImpl::OnRealize(GtkWidget*, WindowImpl* self) {
  if (self->m_topLevel) {
    self->m_hwnd = gdk_x11_window_get_xid(self->GdkWin());
    x11::MarkWindowOwner(self->m_hwnd);
  }
  self->ApplyCursor();
}

void WindowImpl::OnDestroy(GtkWidget*, WindowImpl* self) { self->Teardown(false); }

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_impl) m_impl->Teardown(true);
}

bool CWnd::CreateTopLevel(CWnd* owner, Rect rect, std::wstring const& title) {
  if (!InitWindowing() || Alive(m_impl)) return false;
  m_impl = std::make_unique<WindowImpl>(this, true);
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  m_impl->m_widget = widget;
  m_pParent = owner;
  GdkScreen* screen = gtk_widget_get_screen(widget);
  if (m_bAlphaVisual && gdk_screen_is_composited(screen))
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(widget, visual);
  gtk_widget_set_app_paintable(widget, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(widget), (m_nStyle & WS_CAPTION) != 0);
  gtk_window_set_title(GTK_WINDOW(widget), ToUtf8(title).c_str());
  if (GtkWindow* ownerWindow = WindowImpl::TopLevelOf(owner)) {
    gtk_window_set_transient_for(GTK_WINDOW(widget), ownerWindow);
    // An owned window has no taskbar button of its own; its owner's stands for both.
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(widget), TRUE);
  }
  m_impl->m_fixed = gtk::NewClientFixed();
  gtk_container_add(GTK_CONTAINER(widget), m_impl->m_fixed);
  gtk_widget_show(m_impl->m_fixed);
  m_impl->ConnectTopLevel();
  m_impl->m_rect = rect;
  gtk_window_move(GTK_WINDOW(widget), rect.left, rect.top);
  gtk_window_set_default_size(GTK_WINDOW(widget), std::max(1, rect.Width()), std::max(1, rect.Height()));
  gtk_widget_realize(widget);
  WindowImpl::Registry()[m_impl->m_serial] = this;
  return true;
}

bool CWnd::CreateChild(CWnd* parent, UINT id, Rect rect) {
  if (!parent || !Alive(parent->m_impl) || !parent->m_impl->m_fixed || Alive(m_impl)) return false;
  m_impl = std::make_unique<WindowImpl>(this, false);
  m_pParent = parent;
  m_nID = id;
  GtkWidget* widget = gtk_drawing_area_new();
  m_impl->m_widget = widget;
  m_impl->m_rect = rect;
  gtk_widget_set_size_request(widget, std::max(1, rect.Width()), std::max(1, rect.Height()));
  m_impl->ConnectChild();
  m_impl->m_hwnd = gtk::NewInnerWindowHandle();
  gtk_fixed_put(GTK_FIXED(parent->m_impl->m_fixed), widget, rect.left, rect.top);
  gtk_widget_show(widget);
  WindowImpl::Registry()[m_impl->m_serial] = this;
  return true;
}

bool CWnd::CreateEmbedSocket(CWnd* parent, UINT id, Rect rect) {
  if (!parent || !Alive(parent->m_impl) || !parent->m_impl->m_fixed || Alive(m_impl)) return false;
  m_impl = std::make_unique<WindowImpl>(this, false);
  m_pParent = parent;
  m_nID = id;
  GtkWidget* socket = gtk_socket_new();
  m_impl->m_widget = socket;
  m_impl->m_rect = rect;
  gtk_widget_set_size_request(socket, std::max(1, rect.Width()), std::max(1, rect.Height()));
  m_impl->Connect("destroy", G_CALLBACK(WindowImpl::OnDestroy));
  // The place stays when the embedded window goes (its process ended or crashed).
  g_signal_connect(socket, "plug-removed", G_CALLBACK(+[](GtkSocket*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  gtk_fixed_put(GTK_FIXED(parent->m_impl->m_fixed), socket, rect.left, rect.top);
  gtk_widget_show(socket);
  gtk_widget_realize(socket);
  m_impl->m_hwnd = gtk_socket_get_id(GTK_SOCKET(socket));
  x11::MarkWindowOwner(m_impl->m_hwnd);
  WindowImpl::Registry()[m_impl->m_serial] = this;
  return true;
}

HWND CWnd::GetEmbeddedWindow() const {
  if (!Alive(m_impl) || !GTK_IS_SOCKET(m_impl->m_widget)) return 0;
  GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(m_impl->m_widget));
  return plug ? HWND(gdk_x11_window_get_xid(plug)) : 0;
}

bool CWnd::CreateEmbedded(HWND socket) {
  if (!InitWindowing() || Alive(m_impl)) return false;
  m_impl = std::make_unique<WindowImpl>(this, true);
  GtkWidget* plug = gtk_plug_new(Window(socket));
  m_impl->m_widget = plug;
  gtk_widget_set_app_paintable(plug, TRUE);
  m_impl->m_fixed = gtk::NewClientFixed();
  gtk_container_add(GTK_CONTAINER(plug), m_impl->m_fixed);
  gtk_widget_show(m_impl->m_fixed);
  m_impl->ConnectTopLevel();
  gtk_widget_realize(plug);
  WindowImpl::Registry()[m_impl->m_serial] = this;
  return true;
}

void CWnd::DestroyWindow() {
  if (!Alive(m_impl)) return;
  SendMessage(WM_DESTROY);
  m_impl->Teardown(true);
  PostNcDestroy();
}

HWND CWnd::GetSafeHwnd() const { return Alive(m_impl) ? m_impl->m_hwnd : 0; }

}  // namespace platform

// GTK's input and window events become the numbered messages the windows handle.
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "../internal/KeyState.h"
#include "../internal/Keys.h"
#include "WindowImpl.h"
#include "../x11/FrameX11.h"

namespace platform {
namespace {

bool IsRealCrossing(GdkEventCrossing const* event) {
  return event->mode == GDK_CROSSING_NORMAL || event->mode == GDK_CROSSING_UNGRAB;
}

}  // namespace

void WindowImpl::Connect(char const* signal, GCallback callback) {
  g_signal_connect(m_widget, signal, callback, this);
}

void WindowImpl::ConnectTopLevel() {
  gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                      GDK_STRUCTURE_MASK);
  Connect("draw", G_CALLBACK(OnDraw));
  Connect("button-press-event", G_CALLBACK(OnTopLevelButtonPress));
  Connect("button-release-event", G_CALLBACK(OnButtonRelease));
  Connect("motion-notify-event", G_CALLBACK(OnMotion));
  Connect("enter-notify-event", G_CALLBACK(OnEnter));
  Connect("leave-notify-event", G_CALLBACK(OnLeave));
  Connect("key-press-event", G_CALLBACK(OnKeyPress));
  Connect("delete-event", G_CALLBACK(OnDelete));
  Connect("configure-event", G_CALLBACK(OnConfigure));
  Connect("window-state-event", G_CALLBACK(OnWindowState));
  Connect("realize", G_CALLBACK(OnRealize));
  Connect("destroy", G_CALLBACK(OnDestroy));
}

void WindowImpl::ConnectChild() {
  gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  Connect("draw", G_CALLBACK(OnDraw));
  Connect("button-press-event", G_CALLBACK(OnChildButtonPress));
  Connect("button-release-event", G_CALLBACK(OnButtonRelease));
  Connect("motion-notify-event", G_CALLBACK(OnMotion));
  Connect("enter-notify-event", G_CALLBACK(OnEnter));
  Connect("leave-notify-event", G_CALLBACK(OnLeave));
  Connect("realize", G_CALLBACK(OnRealize));
  Connect("destroy", G_CALLBACK(OnDestroy));
}

gboolean WindowImpl::OnTopLevelButtonPress(GtkWidget*, GdkEventButton* event, WindowImpl* self) {
  CWnd* window = self->m_owner;
  LPARAM const client = MakePointParam(int(event->x), int(event->y));
  if (InputBlocked(window)) return TRUE;
  if (event->button != 1) return FALSE;
  LRESULT const hit =
      window->SendMessage(WM_NCHITTEST, 0, MakePointParam(int(event->x_root), int(event->y_root)));
  if (event->type == GDK_BUTTON_PRESS) {
    if (hit == HTCAPTION) {
      gtk_window_begin_move_drag(GTK_WINDOW(self->m_widget), 1, int(event->x_root), int(event->y_root),
                                 event->time);
      return TRUE;
    }
    Input(window, WM_LBUTTONDOWN, 0, client);
  } else if (event->type == GDK_2BUTTON_PRESS) {
    if (hit == HTCAPTION)
      Input(window, WM_NCLBUTTONDBLCLK, WPARAM(HTCAPTION),
            MakePointParam(int(event->x_root), int(event->y_root)));
    else
      Input(window, WM_LBUTTONDBLCLK, 0, client);
  }
  return TRUE;
}

// A control sees every physical press as a press: the second press of a double click is a second click.
gboolean WindowImpl::OnChildButtonPress(GtkWidget*, GdkEventButton* event, WindowImpl* self) {
  if (InputBlocked(self->m_owner)) return TRUE;
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
    Input(self->m_owner, WM_LBUTTONDOWN, 0, MakePointParam(int(event->x), int(event->y)));
  return TRUE;
}

gboolean WindowImpl::OnButtonRelease(GtkWidget*, GdkEventButton* event, WindowImpl* self) {
  if (InputBlocked(self->m_owner)) return TRUE;
  if (event->button == 1) self->m_dragPending = false;
  self->UpdateInside(event->x, event->y);
  LPARAM const client = MakePointParam(int(event->x), int(event->y));
  if (event->button == 1) Input(self->m_owner, WM_LBUTTONUP, 0, client);
  if (event->button == 3) Input(self->m_owner, WM_RBUTTONUP, 0, client);
  return !self->m_topLevel;
}

gboolean WindowImpl::OnMotion(GtkWidget* widget, GdkEventMotion* event, WindowImpl* self) {
  // A caption press moves the window once the pointer has gone past the drag threshold with the button
  // held, so that a click or a double click stays a click.
  if (self->m_dragPending) {
    if (!(event->state & GDK_BUTTON1_MASK)) {
      self->m_dragPending = false;
    } else if (gtk_drag_check_threshold(widget, self->m_dragFrom.x, self->m_dragFrom.y, int(event->x_root),
                                        int(event->y_root))) {
      self->m_dragPending = false;
      gtk_window_begin_move_drag(GTK_WINDOW(self->m_widget), 1, self->m_dragFrom.x, self->m_dragFrom.y,
                                 event->time);
      return TRUE;
    }
  }
  self->UpdateInside(event->x, event->y);
  if (self->m_pointerInside) self->StartHover();
  Input(self->m_owner, WM_MOUSEMOVE, 0, MakePointParam(int(event->x), int(event->y)));
  return !self->m_topLevel;
}

void WindowImpl::UpdateInside(double x, double y) {
  Rect const client = m_owner->GetClientRect();
  m_pointerInside = client.Contains({int(x), int(y)});
}

// Entering a window is a move of the mouse inside it, also when the pointer jumped there.
gboolean WindowImpl::OnEnter(GtkWidget*, GdkEventCrossing* event, WindowImpl* self) {
  if (IsRealCrossing(event)) {
    self->m_pointerInside = true;
    self->StartHover();
    Input(self->m_owner, WM_MOUSEMOVE, 0, MakePointParam(int(event->x), int(event->y)));
  }
  return FALSE;
}

gboolean WindowImpl::OnLeave(GtkWidget*, GdkEventCrossing* event, WindowImpl* self) {
  // Moving onto a child control is not leaving the window.
  if (!IsRealCrossing(event) || event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  self->m_pointerInside = false;
  self->CancelHover();
  if (self->m_trackFlags & TME_LEAVE) {
    self->m_trackFlags = 0;
    self->m_owner->PostMessage(WM_MOUSELEAVE);
  }
  return FALSE;
}

// A key goes first through the window's filter (a dialog turns Enter and Escape into OK and cancel
// there), then to the focused control (a web page), and only when none took it to the window itself.
gboolean WindowImpl::OnKeyPress(GtkWidget* widget, GdkEventKey* event, WindowImpl* self) {
  if (InputBlocked(self->m_owner)) return TRUE;
  // The focus is in a window of another process embedded here (the game): the key is that window's, as
  // keys belong to the window with the focus. Its own process filters it; this window's rules never see it.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  if (focus && GTK_IS_SOCKET(focus) && gtk_socket_get_plug_window(GTK_SOCKET(focus)))
    return gtk_window_propagate_key_event(GTK_WINDOW(widget), event);
  UINT const vk = gtk::VirtualKeyFromKeyval(event->keyval);
  if (!vk) return FALSE;
  UINT const message = (event->state & GDK_MOD1_MASK) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  gtk::CurrentKeyEvent const current(event);
  if (self->m_owner->PreTranslateMessage(message, vk, 0)) return TRUE;
  if (gtk_window_propagate_key_event(GTK_WINDOW(widget), event)) return TRUE;
  return self->m_owner->SendMessage(message, vk, 0) == 0;
}

gboolean WindowImpl::OnDelete(GtkWidget*, GdkEvent*, WindowImpl* self) {
  if (InputBlocked(self->m_owner)) return TRUE;
  self->m_owner->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  return TRUE;  // the window decides for itself whether it goes
}

// The window's place on the screen: a window manager that frames its windows says it in its own (synthetic)
// reports. The X server's report of a framed window is relative to the frame, and a new window's frame may
// not be placed yet (it starts at the screen's corner): a window placed beside another would jump there
// and back. Without a frame, the server's report is the place.
gboolean WindowImpl::OnConfigure(GtkWidget*, GdkEventConfigure* event, WindowImpl* self) {
  Rect const old = self->m_rect;
  int x = old.left, y = old.top;
  GdkWindow* window = self->GdkWin();
  if (event->send_event) {
    x = event->x, y = event->y;
  } else if (!x11::IsFramed(window)) {
    x = event->x, y = event->y;
    if (window) gdk_window_get_origin(window, &x, &y);
  }
  self->m_rect = {x, y, x + event->width, y + event->height};
  if (old.Width() != event->width || old.Height() != event->height)
    self->m_owner->SendMessage(WM_SIZE, 0, MakePointParam(event->width, event->height));
  if (old.left != x || old.top != y) self->m_owner->SendMessage(WM_MOVE, 0, MakePointParam(x, y));
  return FALSE;
}

// A window restored from the taskbar (or by the window manager) comes back without ShowWindow: windows
// that waited for it to come back are taken in here.
gboolean WindowImpl::OnWindowState(GtkWidget*, GdkEventWindowState* event, WindowImpl* self) {
  bool const wasIconic = self->m_iconic;
  self->m_iconic = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
  self->m_zoomed = event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
  if (wasIconic && !self->m_iconic && gtk_widget_get_visible(self->m_widget))
    AdoptAwaitingWindows(self->m_owner);
  return FALSE;
}

}  // namespace platform

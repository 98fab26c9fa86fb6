// Windows on GTK 3 under X11. A top-level window is a GtkWindow whose client area holds its child
// controls in a ClientFixed; a child control is a GtkDrawingArea with a window of its own. GTK's events
// become the numbered messages the windows handle.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <vector>

#include "Activation.h"
#include "ClientFixed.h"
#include "../internal/KeyState.h"
#include "../internal/Keys.h"
#include "../internal/UiThread.h"
#include "../gio/HotkeyPortal.h"
#include "../x11/FrameX11.h"
#include "../x11/HotkeyX11.h"
#include "../x11/MessagesX11.h"
#include "../x11/PropertyX11.h"
#include "../x11/WorkAreaX11.h"
#include <gtk/gtkx.h>
#include <X11/Xatom.h>
#include "../internal/WindowInternals.h"
#include "platform/Resource.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {

class WindowImpl {
 public:
  WindowImpl(CWnd* owner, bool topLevel) : m_owner(owner), m_topLevel(topLevel), m_serial(NextSerial()) {}

  static std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
  }

  // Windows by serial number, for messages that arrive after their window may be gone.
  static std::map<std::uint64_t, CWnd*>& Registry() {
    static std::map<std::uint64_t, CWnd*> registry;
    return registry;
  }

  static CWnd* Lookup(std::uint64_t serial) {
    auto const found = Registry().find(serial);
    return found == Registry().end() ? nullptr : found->second;
  }

  // The GtkWindow of the top-level window that holds `window`.
  static GtkWindow* TopLevelOf(CWnd const* window) {
    while (window && window->m_impl && !window->m_impl->m_topLevel) window = window->m_pParent;
    if (!window || !window->m_impl || !window->m_impl->m_alive || !window->m_impl->m_widget) return nullptr;
    return GTK_WINDOW(window->m_impl->m_widget);
  }

  static GtkWidget* ContainerOf(CWnd* window) {
    return window->m_impl && window->m_impl->m_alive ? window->m_impl->m_fixed : nullptr;
  }

  // Owned windows stand above their owner. One whose show waited for this owner is shown now; one shown
  // earlier is announced again, so that the window manager keeps it above from now on, and a modal one (a
  // question the owner waits for) takes the focus. One that waited on its own for this owner to come back on
  // screen becomes its owned window now and takes the focus.
  static void RaiseOwnedWindows(CWnd* owner) {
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
  static void AdoptAwaitingWindows(CWnd* owner) {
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

  // A window manager that maps an owned window before its owner stacks it as a window of its own, and a
  // click on the owner later buries it; announcing the owner afterwards does not reliably undo that. So a
  // window shown while its owner is not mapped yet waits until the owner is shown, or at the latest until
  // the main loop runs again (an owner that stays hidden does not keep it hidden).
  static bool OwnerUnmapped(CWnd* window) {
    GtkWindow* owner = window->m_pParent ? TopLevelOf(window->m_pParent) : nullptr;
    return owner && !gtk_widget_get_mapped(GTK_WIDGET(owner));
  }

  void DeferShow(int command) {
    m_deferredShow = command;
    if (!m_deferredSource) m_deferredSource = g_idle_add(OnDeferredShow, this);
  }

  void CancelDeferredShow() {
    m_deferredShow = 0;
    if (m_deferredSource) g_source_remove(m_deferredSource);
    m_deferredSource = 0;
  }

  void RunDeferredShow() {
    int const command = m_deferredShow;
    CancelDeferredShow();
    if (command) ShowTopLevel(m_owner, command);
  }

  static gboolean OnDeferredShow(gpointer data) {
    auto* self = static_cast<WindowImpl*>(data);
    self->m_deferredSource = 0;
    self->RunDeferredShow();
    return G_SOURCE_REMOVE;
  }

  static void ShowTopLevel(CWnd* self, int command);

  // Input for a window inside a disabled top-level goes nowhere (its modal dialog is in front).
  static bool InputBlocked(CWnd const* window) {
    while (window && window->m_impl && !window->m_impl->m_topLevel) window = window->m_pParent;
    return window && window->m_impl && !window->m_impl->m_enabled;
  }

  void CoverSockets(bool cover) {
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

  static LRESULT Call(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window->WindowProc(message, wParam, lParam);
  }

  // Input goes through the window's filter first.
  static LRESULT Input(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, bool* consumed = nullptr) {
    if (window->PreTranslateMessage(message, wParam, lParam)) {
      if (consumed) *consumed = true;
      return 0;
    }
    if (consumed) *consumed = false;
    return window->SendMessage(message, wParam, lParam);
  }

  void Connect(char const* signal, GCallback callback) { g_signal_connect(m_widget, signal, callback, this); }

  void ConnectTopLevel() {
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

  void ConnectChild() {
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

  // Ends the window's life on our side: timers, registry, and (unless GTK is already doing it) the widget.
  void Teardown(bool destroyWidget) {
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

  void StartHover() {
    CancelHover();
    if (!(m_trackFlags & TME_HOVER)) return;
    m_hoverSource = g_timeout_add(m_hoverMs ? m_hoverMs : 1, OnHoverTimeout, this);
  }

  void CancelHover() {
    if (m_hoverSource) g_source_remove(m_hoverSource);
    m_hoverSource = 0;
  }

  GdkWindow* GdkWin() const { return m_widget ? gtk_widget_get_window(m_widget) : nullptr; }

  void ApplyCursor() {
    GdkWindow* window = GdkWin();
    if (!window) return;
    GdkCursor* cursor = m_cursor == CursorKind::Hand
                            ? gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer")
                            : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (cursor) g_object_unref(cursor);
  }

  Point PointerInClient() const {
    GdkWindow* window = GdkWin();
    if (!window) return {};
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    int x = 0, y = 0;
    gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
    return {x, y};
  }

  // Signal handlers.
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, WindowImpl* self) {
    if (self->m_owner->HasAlphaVisual() && self->m_topLevel) {
      cairo_save(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    self->m_owner->OnPaint(cr);
    return FALSE;  // children draw after the client area
  }

  static gboolean OnTopLevelButtonPress(GtkWidget*, GdkEventButton* event, WindowImpl* self) {
    CWnd* window = self->m_owner;
    LPARAM const client = MakePointParam(int(event->x), int(event->y));
    if (InputBlocked(window)) return TRUE;
    if (event->button != 1) return FALSE;
    LRESULT const hit = window->SendMessage(WM_NCHITTEST, 0, MakePointParam(int(event->x_root), int(event->y_root)));
    if (event->type == GDK_BUTTON_PRESS) {
      if (hit == HTCAPTION) {
        gtk_window_begin_move_drag(GTK_WINDOW(self->m_widget), 1, int(event->x_root), int(event->y_root), event->time);
        return TRUE;
      }
      Input(window, WM_LBUTTONDOWN, 0, client);
    } else if (event->type == GDK_2BUTTON_PRESS) {
      if (hit == HTCAPTION)
        Input(window, WM_NCLBUTTONDBLCLK, WPARAM(HTCAPTION), MakePointParam(int(event->x_root), int(event->y_root)));
      else
        Input(window, WM_LBUTTONDBLCLK, 0, client);
    }
    return TRUE;
  }

  // A control sees every physical press as a press: the second press of a double click is a second click.
  static gboolean OnChildButtonPress(GtkWidget*, GdkEventButton* event, WindowImpl* self) {
    if (InputBlocked(self->m_owner)) return TRUE;
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
      Input(self->m_owner, WM_LBUTTONDOWN, 0, MakePointParam(int(event->x), int(event->y)));
    return TRUE;
  }

  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, WindowImpl* self) {
    if (InputBlocked(self->m_owner)) return TRUE;
    if (event->button == 1) self->m_dragPending = false;
    self->UpdateInside(event->x, event->y);
    LPARAM const client = MakePointParam(int(event->x), int(event->y));
    if (event->button == 1) Input(self->m_owner, WM_LBUTTONUP, 0, client);
    if (event->button == 3) Input(self->m_owner, WM_RBUTTONUP, 0, client);
    return !self->m_topLevel;
  }

  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, WindowImpl* self) {
    // A caption press moves the window once the pointer has gone past the drag threshold with the button
    // held, so that a click or a double click stays a click.
    if (self->m_dragPending) {
      if (!(event->state & GDK_BUTTON1_MASK)) {
        self->m_dragPending = false;
      } else if (gtk_drag_check_threshold(widget, self->m_dragFrom.x, self->m_dragFrom.y, int(event->x_root),
                                          int(event->y_root))) {
        self->m_dragPending = false;
        gtk_window_begin_move_drag(GTK_WINDOW(self->m_widget), 1, self->m_dragFrom.x, self->m_dragFrom.y, event->time);
        return TRUE;
      }
    }
    self->UpdateInside(event->x, event->y);
    if (self->m_pointerInside) self->StartHover();
    Input(self->m_owner, WM_MOUSEMOVE, 0, MakePointParam(int(event->x), int(event->y)));
    return !self->m_topLevel;
  }

  void UpdateInside(double x, double y) {
    Rect const client = m_owner->GetClientRect();
    m_pointerInside = client.Contains({int(x), int(y)});
  }

  static bool IsRealCrossing(GdkEventCrossing const* event) {
    return event->mode == GDK_CROSSING_NORMAL || event->mode == GDK_CROSSING_UNGRAB;
  }

  // Entering a window is a move of the mouse inside it, also when the pointer jumped there.
  static gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, WindowImpl* self) {
    if (IsRealCrossing(event)) {
      self->m_pointerInside = true;
      self->StartHover();
      Input(self->m_owner, WM_MOUSEMOVE, 0, MakePointParam(int(event->x), int(event->y)));
    }
    return FALSE;
  }

  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, WindowImpl* self) {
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

  static gboolean OnHoverTimeout(gpointer data) {
    auto* self = static_cast<WindowImpl*>(data);
    self->m_hoverSource = 0;
    if (self->m_pointerInside && (self->m_trackFlags & TME_HOVER)) {
      self->m_trackFlags &= ~TME_HOVER;
      Point const p = self->PointerInClient();
      self->m_owner->SendMessage(WM_MOUSEHOVER, 0, MakePointParam(p.x, p.y));
    }
    return G_SOURCE_REMOVE;
  }

  // A key goes first through the window's filter (a dialog turns Enter and Escape into OK and cancel
  // there), then to the focused control (a web page), and only when none took it to the window itself.
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, WindowImpl* self) {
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

  static gboolean OnDelete(GtkWidget*, GdkEvent*, WindowImpl* self) {
    if (InputBlocked(self->m_owner)) return TRUE;
    self->m_owner->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    return TRUE;  // the window decides for itself whether it goes
  }

  // The window's place on the screen: a window manager that frames its windows says it in its own (synthetic)
  // reports. The X server's report of a framed window is relative to the frame, and a new window's frame may
  // not be placed yet (it starts at the screen's corner): a window placed beside another would jump there
  // and back. Without a frame, the server's report is the place.
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, WindowImpl* self) {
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
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, WindowImpl* self) {
    bool const wasIconic = self->m_iconic;
    self->m_iconic = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    self->m_zoomed = event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
    if (wasIconic && !self->m_iconic && gtk_widget_get_visible(self->m_widget))
      AdoptAwaitingWindows(self->m_owner);
    return FALSE;
  }

  // A top-level window's handle is its X window; a child control draws inside it and gets a handle of
  // the layer's own.
  static void OnRealize(GtkWidget*, WindowImpl* self) {
    if (self->m_topLevel) {
      self->m_hwnd = gdk_x11_window_get_xid(self->GdkWin());
      x11::MarkWindowOwner(self->m_hwnd);
    }
    self->ApplyCursor();
  }

  static void OnDestroy(GtkWidget*, WindowImpl* self) { self->Teardown(false); }

  CWnd* m_owner;
  bool m_topLevel;
  std::uint64_t m_serial;
  bool m_alive = true;
  GtkWidget* m_widget = nullptr;
  GtkWidget* m_fixed = nullptr;  // top-levels: the child controls' container
  HWND m_hwnd = 0;
  Rect m_rect;  // top-level: screen rectangle; child: rectangle in the parent's client area
  std::map<std::uintptr_t, guint> m_timers;
  UINT m_trackFlags = 0;
  UINT m_hoverMs = 0;
  guint m_hoverSource = 0;
  bool m_pointerInside = false;
  bool m_iconic = false;
  bool m_zoomed = false;
  int m_deferredShow = 0;  // a show command waiting for the owner (SW_HIDE, 0, never waits)
  guint m_deferredSource = 0;
  std::uint64_t m_awaitedOwner = 0;  // the serial of the owner that this window waits for to come on screen
  bool m_modalWhenOwned = false;
  // The last press of the left button, for moving the window as if by its caption.
  bool m_dragPending = false;
  Point m_dragFrom{};
  CursorKind m_cursor = CursorKind::Arrow;
  bool m_enabled = true;  // top-levels: takes the player's input
  // A disabled top-level's covers over its embed sockets: the embedded window of another process
  // gets its clicks straight from the X server, so an input-only window above it takes them instead.
  std::vector<GdkWindow*> m_shields;
};

namespace {

bool Alive(std::unique_ptr<WindowImpl> const& impl) { return impl && impl->m_alive && impl->m_widget; }

}  // namespace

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
  g_signal_connect(socket, "plug-removed", G_CALLBACK(+[](GtkSocket*, gpointer) -> gboolean { return TRUE; }), nullptr);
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

CWnd* CWnd::FromHandle(HWND handle) {
  if (!handle) return nullptr;
  for (auto const& [serial, window] : WindowImpl::Registry())
    if (window->GetSafeHwnd() == handle) return window;
  return nullptr;
}

Rect CWnd::GetWindowRect() const {
  if (!Alive(m_impl)) return {};
  if (m_impl->m_topLevel) return m_impl->m_rect;
  Point const origin = m_pParent->ClientToScreen({m_impl->m_rect.left, m_impl->m_rect.top});
  return {origin.x, origin.y, origin.x + m_impl->m_rect.Width(), origin.y + m_impl->m_rect.Height()};
}

Rect CWnd::GetClientRect() const {
  if (!Alive(m_impl)) return {};
  return {0, 0, m_impl->m_rect.Width(), m_impl->m_rect.Height()};
}

Point CWnd::ClientToScreen(Point p) const {
  Rect const window = GetWindowRect();
  return {window.left + p.x, window.top + p.y};
}

bool CWnd::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
  if (!Alive(m_impl)) return false;
  Rect& rect = m_impl->m_rect;
  if (flags & SWP_NOMOVE) x = rect.left, y = rect.top;
  if (flags & SWP_NOSIZE) cx = rect.Width(), cy = rect.Height();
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

bool CWnd::MoveWindow(Rect const& rect, bool) { return SetWindowPos(rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER); }

void CWnd::CenterWindow() {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  Rect const area = m_pParent && Alive(m_pParent->m_impl) ? m_pParent->GetWindowRect() : GetWorkArea();
  Rect const self = GetWindowRect();
  SetWindowPos(area.left + (area.Width() - self.Width()) / 2, area.top + (area.Height() - self.Height()) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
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
    if (fullScreen) state.push_back(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_FULLSCREEN"));
    x11::SetProperty32(display, gdk_x11_window_get_xid(window), "_NET_WM_STATE", XA_ATOM, state);
    return;
  }
  GtkWindow* window = GTK_WINDOW(m_impl->m_widget);
  fullScreen ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
}

void CWnd::SetIcon(int iconId) {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  GList* icons = nullptr;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    auto const bytes = FindResource("ICON", std::to_string(iconId) + "-" + std::to_string(size));
    if (!bytes) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes->data()), bytes->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr))
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  if (icons) gtk_window_set_icon_list(GTK_WINDOW(m_impl->m_widget), icons);
  g_list_free_full(icons, g_object_unref);
}

void CWnd::SetMinTrackSize(int width, int height) {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  GdkGeometry hints{};
  hints.min_width = width;
  hints.min_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(m_impl->m_widget), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

namespace {
// The primary monitor's rectangle, whole or without panels; empty without a display. GDK gives the whole
// monitor as work area where the window manager names none; the panels' struts say more there.
Rect PrimaryMonitorRect(bool workArea) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) workArea ? gdk_monitor_get_workarea(monitor, &area) : gdk_monitor_get_geometry(monitor, &area);
  Rect const rect{area.x, area.y, area.x + area.width, area.y + area.height};
  if (!monitor || !workArea) return rect;
  return x11::WorkAreaFromPanels(display, rect).value_or(rect);
}
}  // namespace

Rect GetWorkArea() { return PrimaryMonitorRect(true); }
Rect GetScreenRect() { return PrimaryMonitorRect(false); }

// The window manager names the active window on the root window (_NET_ACTIVE_WINDOW).
HWND GetForegroundWindow() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 0;
  auto const active = x11::Property32(display, DefaultRootWindow(GDK_DISPLAY_XDISPLAY(display)),
                                      "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.size() == 1 ? HWND(active[0]) : 0;
}

Point GetCursorPos() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  int x = 0, y = 0;
  gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
  return {x, y};
}

void CWnd::SetWindowText(std::wstring const& text) {
  if (Alive(m_impl) && m_impl->m_topLevel) gtk_window_set_title(GTK_WINDOW(m_impl->m_widget), ToUtf8(text).c_str());
}

std::wstring CWnd::GetWindowText() const {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return {};
  char const* title = gtk_window_get_title(GTK_WINDOW(m_impl->m_widget));
  return title ? FromUtf8(title) : std::wstring();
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

void CWnd::SetModal(bool modal) {
  if (Alive(m_impl) && m_impl->m_topLevel) gtk_window_set_modal(GTK_WINDOW(m_impl->m_widget), modal);
}

void CWnd::AwaitOwner(CWnd* owner, bool modal) {
  if (!Alive(m_impl) || !m_impl->m_topLevel || !owner || !owner->m_impl) return;
  m_impl->m_awaitedOwner = owner->m_impl->m_serial;
  m_impl->m_modalWhenOwned = modal;
}

void CWnd::EnableWindow(bool enable) {
  if (!Alive(m_impl) || !m_impl->m_topLevel || m_impl->m_enabled == enable) return;
  m_impl->m_enabled = enable;
  m_impl->CoverSockets(!enable);
}

bool CWnd::IsWindowEnabled() const {
  return !Alive(m_impl) || !m_impl->m_topLevel || m_impl->m_enabled;
}

void CWnd::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  m_nStyle = (m_nStyle & ~remove) | add;
  if (Alive(m_impl) && m_impl->m_topLevel)
    gtk_window_set_decorated(GTK_WINDOW(m_impl->m_widget), (m_nStyle & WS_CAPTION) != 0);
}

bool CWnd::IsCompositing() const {
  GdkScreen* screen = Alive(m_impl) ? gtk_widget_get_screen(m_impl->m_widget) : gdk_screen_get_default();
  return screen && gdk_screen_is_composited(screen);
}

void CWnd::SetLayeredAlpha(std::uint8_t alpha) {
  if (Alive(m_impl)) gtk_widget_set_opacity(m_impl->m_widget, alpha / 255.0);
}

bool CWnd::HasAlphaVisual() const {
  if (!Alive(m_impl)) return false;
  GdkVisual* visual = gtk_widget_get_visual(m_impl->m_widget);
  return visual && visual == gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_impl->m_widget));
}

bool CWnd::SetWindowShape(cairo_surface_t* picture, std::optional<std::uint32_t> colorKey) {
  if (!Alive(m_impl) || !picture || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
    return false;
  cairo_surface_flush(picture);
  int const width = cairo_image_surface_get_width(picture);
  int const height = cairo_image_surface_get_height(picture);
  int const stride = cairo_image_surface_get_stride(picture);
  unsigned char const* data = cairo_image_surface_get_data(picture);
  cairo_region_t* region = cairo_region_create();
  for (int y = 0; y < height; ++y) {
    auto const* row = reinterpret_cast<std::uint32_t const*>(data + y * stride);
    auto const drawn = [&](int x) {
      return colorKey ? (row[x] >> 24) == 0xFF ? (row[x] & 0xFFFFFF) != *colorKey : (row[x] >> 24) != 0
                      : (row[x] >> 24) != 0;
    };
    for (int x = 0; x < width;) {
      if (!drawn(x)) {
        ++x;
        continue;
      }
      int const start = x;
      while (x < width && drawn(x)) ++x;
      cairo_rectangle_int_t const run{start, y, x - start, 1};
      cairo_region_union_rectangle(region, &run);
    }
  }
  gtk_widget_shape_combine_region(m_impl->m_widget, region);
  cairo_region_destroy(region);
  return true;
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

std::uintptr_t CWnd::SetTimer(std::uintptr_t id, UINT elapseMs) {
  if (!Alive(m_impl)) return 0;
  KillTimer(id);
  struct Tick {
    std::uint64_t serial;
    std::uintptr_t id;
  };
  auto const fire = [](gpointer data) -> gboolean {
    auto const* tick = static_cast<Tick const*>(data);
    CWnd* window = WindowImpl::Lookup(tick->serial);
    if (!window) return G_SOURCE_REMOVE;
    window->SendMessage(WM_TIMER, tick->id);
    return G_SOURCE_CONTINUE;
  };
  auto const release = [](gpointer data) { delete static_cast<Tick*>(data); };
  m_impl->m_timers[id] =
      g_timeout_add_full(G_PRIORITY_DEFAULT, std::max(1u, elapseMs), fire, new Tick{m_impl->m_serial, id}, release);
  return id;
}

bool CWnd::KillTimer(std::uintptr_t id) {
  if (!m_impl) return false;
  auto const found = m_impl->m_timers.find(id);
  if (found == m_impl->m_timers.end()) return false;
  g_source_remove(found->second);
  m_impl->m_timers.erase(found);
  return true;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (gtk::IsUiThread()) return WindowProc(message, wParam, lParam);
  // From another thread: run on the user-interface thread and wait for the answer. The window may be
  // gone by the time the call runs there, so it is looked up again by its serial number.
  if (!m_impl) return 0;
  std::uint64_t const serial = m_impl->m_serial;
  LRESULT result = 0;
  gtk::RunOnUiThread([&] {
    if (CWnd* window = WindowImpl::Lookup(serial)) result = WindowImpl::Call(window, message, wParam, lParam);
  });
  return result;
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_impl) return false;
  struct Post {
    std::uint64_t serial;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // A posted message is taken from the queue like input, so it passes the window's filter first: a
  // button's tooltip hears of the pointer leaving (WM_MOUSELEAVE) there.
  auto const deliver = [](gpointer data) -> gboolean {
    auto const* post = static_cast<Post const*>(data);
    if (CWnd* window = WindowImpl::Lookup(post->serial))
      WindowImpl::Input(window, post->message, post->wParam, post->lParam);
    return G_SOURCE_REMOVE;
  };
  auto const release = [](gpointer data) { delete static_cast<Post*>(data); };
  g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Post{m_impl->m_serial, message, wParam, lParam}, release);
  return true;
}

bool CWnd::TrackMouseEvent(UINT flags, UINT hoverMs) {
  if (!Alive(m_impl)) return false;
  m_impl->m_trackFlags = flags;
  m_impl->m_hoverMs = hoverMs;
  if (m_impl->m_pointerInside) m_impl->StartHover();
  return true;
}

void CWnd::SetCursor(CursorKind kind) {
  if (!m_impl) return;
  m_impl->m_cursor = kind;
  m_impl->ApplyCursor();
}

bool CWnd::IsPointerInside() const { return Alive(m_impl) && m_impl->m_pointerInside; }

void CWnd::RenderClientArea(cairo_t* target, Rect const& area) {
  cairo_save(target);
  cairo_translate(target, -area.left, -area.top);
  OnPaint(target);
  cairo_restore(target);
}

void CWnd::OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
  m_messageHandlers[message] = std::move(handler);
}

void CWnd::OnCommand(UINT id, std::function<void()> handler) { m_commandHandlers[id] = std::move(handler); }

bool CWnd::PreTranslateMessage(UINT, WPARAM, LPARAM) { return false; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CurrentMessage const saved = m_current;
  m_current = {message, wParam, lParam};
  LRESULT result = 0;
  if (auto command = m_commandHandlers.find(UINT(wParam & 0xFFFF));
      message == WM_COMMAND && command != m_commandHandlers.end()) {
    command->second();
  } else if (auto handler = m_messageHandlers.find(message); handler != m_messageHandlers.end()) {
    result = handler->second(wParam, lParam);
  } else {
    result = DefWindowProc(message, wParam, lParam);
  }
  m_current = saved;
  return result;
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_NCHITTEST: return HTCLIENT;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return 1;  // not handled: the key goes on to the focused control
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_NCLBUTTONDOWN:
      // Moves the window with the mouse, as a press on a caption would, once the pointer moves with the
      // button held.
      if (LRESULT(wParam) == HTCAPTION && Alive(m_impl) && m_impl->m_topLevel) {
        m_impl->m_dragPending = true;
        m_impl->m_dragFrom = GetCursorPos();
      }
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(SW_RESTORE); break;
      }
      return 0;
    default: return 0;
  }
}

void CWnd::OnPaint(cairo_t*) {}

GtkWidget* gtk::ClientContainerOf(HWND window) {
  CWnd* owner = CWnd::FromHandle(window);
  return owner ? WindowImpl::ContainerOf(owner) : nullptr;
}

}  // namespace platform

#pragma once
// A window's GTK side, shared by the files that make up CWnd on GTK (HACKING.md, "Windows on GTK"). Each
// group of operations below lives in the file named above it.
#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/Window.h"

namespace platform {

class WindowImpl {
 public:
  WindowImpl(CWnd* owner, bool topLevel) : m_owner(owner), m_topLevel(topLevel), m_serial(NextSerial()) {}

  GdkWindow* GdkWin() const { return m_widget ? gtk_widget_get_window(m_widget) : nullptr; }

  // WindowGtk.cpp: the window's life.
  void Teardown(bool destroyWidget);
  static void OnRealize(GtkWidget*, WindowImpl* self);
  static void OnDestroy(GtkWidget*, WindowImpl* self);

  // WindowRegistryGtk.cpp: the windows by serial number.
  static std::uint64_t NextSerial();
  static std::map<std::uint64_t, CWnd*>& Registry();
  static CWnd* Lookup(std::uint64_t serial);
  static GtkWindow* TopLevelOf(CWnd const* window);
  static GtkWidget* ContainerOf(CWnd* window);

  // WindowOwnersGtk.cpp: owned windows.
  static void RaiseOwnedWindows(CWnd* owner);
  static void AdoptAwaitingWindows(CWnd* owner);

  // WindowShowGtk.cpp: showing, and shows that wait for the owner.
  static void ShowTopLevel(CWnd* self, int command);
  static bool OwnerUnmapped(CWnd* window);
  void DeferShow(int command);
  void CancelDeferredShow();
  void RunDeferredShow();
  static gboolean OnDeferredShow(gpointer data);

  // WindowEnableGtk.cpp: a disabled top-level window.
  static bool InputBlocked(CWnd const* window);
  void CoverSockets(bool cover);

  // WindowMessagesGtk.cpp: dispatch.
  static LRESULT Call(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT Input(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, bool* consumed = nullptr);

  // WindowEventsGtk.cpp: GTK's events.
  void Connect(char const* signal, GCallback callback);
  void ConnectTopLevel();
  void ConnectChild();
  static gboolean OnTopLevelButtonPress(GtkWidget*, GdkEventButton* event, WindowImpl* self);
  static gboolean OnChildButtonPress(GtkWidget*, GdkEventButton* event, WindowImpl* self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, WindowImpl* self);
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, WindowImpl* self);
  void UpdateInside(double x, double y);
  static gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, WindowImpl* self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, WindowImpl* self);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, WindowImpl* self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, WindowImpl* self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, WindowImpl* self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, WindowImpl* self);

  // WindowHoverGtk.cpp: the pointer at rest.
  void StartHover();
  void CancelHover();
  static gboolean OnHoverTimeout(gpointer data);
  Point PointerInClient() const;

  // WindowCursorGtk.cpp
  void ApplyCursor();

  // WindowPaintGtk.cpp
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, WindowImpl* self);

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

// A window that exists on screen: created, not yet torn down, with its widget.
inline bool Alive(std::unique_ptr<WindowImpl> const& impl) { return impl && impl->m_alive && impl->m_widget; }

}  // namespace platform

#pragma once
// A window of the program: a real X11 window (its handle is the X window id), painted with cairo,
// talking in numbered messages. Handlers are bound by message number and command id; SendMessage
// dispatches at once, PostMessage queues on the user-interface thread's loop (from any thread).
#include <cairo.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

class WindowImpl;

enum class CursorKind { Arrow, Hand };

// Packs and unpacks client coordinates carried in lParam, as mouse messages do.
inline LPARAM MakePointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}
inline Point PointFromParam(LPARAM p) {
  return {static_cast<std::int16_t>(p & 0xFFFF), static_cast<std::int16_t>((p >> 16) & 0xFFFF)};
}

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(CWnd const&) = delete;
  CWnd& operator=(CWnd const&) = delete;

  // A top-level window at `rect` (screen coordinates), caption-less, hidden; owned by `owner` when given
  // (kept above it, minimised with it by the window manager).
  [[nodiscard]] bool CreateTopLevel(CWnd* owner, Rect rect, std::wstring const& title = L"");
  // A child control with command id `id` at `rect` in the parent's client coordinates, shown.
  [[nodiscard]] bool CreateChild(CWnd* parent, UINT id, Rect rect);
  // A place in the parent's client area where a window of another process is embedded (XEmbed); its
  // handle is the X window that the other process embeds itself into.
  [[nodiscard]] bool CreateEmbedSocket(CWnd* parent, UINT id, Rect rect);
  // For such a socket: the X window embedded in it now (the other process's window), 0 without one.
  HWND GetEmbeddedWindow() const;
  // A window that embeds itself into a socket of another process (see CreateEmbedSocket); the socket's
  // owner places and sizes it.
  [[nodiscard]] bool CreateEmbedded(HWND socket);
  void DestroyWindow();

  HWND GetSafeHwnd() const;
  bool IsWindowCreated() const { return m_impl != nullptr; }
  UINT GetDlgCtrlID() const { return m_nID; }
  CWnd* GetParent() const { return m_pParent; }

  Rect GetWindowRect() const;  // screen coordinates
  Rect GetClientRect() const;  // (0, 0, width, height)
  Point ClientToScreen(Point p) const;
  bool SetWindowPos(int x, int y, int cx, int cy, UINT flags);
  bool MoveWindow(Rect const& rect, bool repaint = true);
  void CenterWindow();
  bool ShowWindow(int command);
  bool IsWindowVisible() const;
  bool IsIconic() const;
  bool IsZoomed() const;
  // Covers the whole screen, panels included (the window manager's full-screen state), or leaves it. A window
  // embedded in another program's only states the state of the window it lies in, for its own widgets.
  void SetFullScreen(bool fullScreen);
  // The window's icon from the ICON resources of that id (all sizes).
  void SetIcon(int iconId);
  // The smallest size the window manager lets the player make the window.
  void SetMinTrackSize(int width, int height);
  void SetWindowText(std::wstring const& text);
  std::wstring GetWindowText() const;
  void SetForegroundWindow();
  // Gives the window the keyboard within its top-level window; an embedded window asks its embedder for the
  // keyboard too, so that keys pressed in the embedding window reach it.
  void SetFocus();
  // Keeps input away from the owner while this window is shown.
  void SetModal(bool modal);
  // For a window that belongs to `owner` while the owner is off screen (hidden or minimised), where it could
  // not be carried: it stands on its own, with a taskbar button of its own, until the owner is next shown (by
  // the program, or restored from the taskbar). From then on it is owned by `owner` as if created so, modal
  // when `modal`, and it comes above its owner with the focus.
  void AwaitOwner(CWnd* owner, bool modal);
  // A disabled top-level window takes no input from the player: no clicks (embedded windows of other
  // processes included), no keys, no close from the window manager. Messages still reach it.
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  // True once the window was moved by SetWindowPos or MoveWindow since creation.
  bool WasPlaced() const { return m_bPlaced; }
  // Window styles that the windows change: removing WS_CAPTION leaves the window without frame.
  void ModifyStyle(std::uint32_t remove, std::uint32_t add);
  std::uint32_t GetStyle() const { return m_nStyle; }

  // Translucency and shape.
  bool IsCompositing() const;
  // The whole window at a constant alpha (0-255) where a compositor runs; no effect elsewhere.
  void SetLayeredAlpha(std::uint8_t alpha);
  // Before creation: ask for a visual with alpha where a compositor runs, so per-pixel alpha shows.
  void RequestAlphaVisual() { m_bAlphaVisual = true; }
  bool HasAlphaVisual() const;
  // Cuts the window to the pixels of `picture` (ARGB32) that are drawn: alpha > 0, or, with a colour
  // key (0xRRGGBB), every pixel of another colour.
  bool SetWindowShape(cairo_surface_t* picture, std::optional<std::uint32_t> colorKey = std::nullopt);

  void Invalidate();
  void InvalidateRect(Rect const& rect);
  void UpdateWindow();

  std::uintptr_t SetTimer(std::uintptr_t id, UINT elapseMs);
  bool KillTimer(std::uintptr_t id);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Asks for WM_MOUSEHOVER after the pointer rested `hoverMs` and WM_MOUSELEAVE when it leaves.
  bool TrackMouseEvent(UINT flags, UINT hoverMs);
  void SetCursor(CursorKind kind);
  bool IsPointerInside() const;

  // Renders what this window's own painting shows in `area` (client coordinates) into `target`,
  // with the area's top-left at (0, 0). Children are not included.
  void RenderClientArea(cairo_t* target, Rect const& area);

  // The user-interface thread's window registry: the CWnd of a handle of this process, or none.
  static CWnd* FromHandle(HWND handle);

 protected:
  void OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);
  void OnCommand(UINT id, std::function<void()> handler);

  // Input messages (keys, mouse) and posted messages pass here before they are dispatched; true consumes
  // the message. A key that is neither consumed nor handled (WM_KEYDOWN answered with nonzero) goes on to
  // the focused control.
  virtual bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Every message passes here; the default looks up the bound handlers, then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Inside a bound handler: the default handling of the message being handled.
  LRESULT Default();
  // Draws the client area; `cr` is clipped to what needs drawing. Default: nothing.
  virtual void OnPaint(cairo_t* cr);
  // Called after the window is gone.
  virtual void PostNcDestroy() {}

 private:
  friend class WindowImpl;

  std::unique_ptr<WindowImpl> m_impl;
  CWnd* m_pParent = nullptr;
  UINT m_nID = 0;
  std::uint32_t m_nStyle = WS_CAPTION | WS_SYSMENU;
  bool m_bAlphaVisual = false;
  bool m_bPlaced = false;
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  CurrentMessage m_current{};
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messageHandlers;
  std::map<UINT, std::function<void()>> m_commandHandlers;
};

// The primary monitor: its work area (without panels and docks) and its whole screen rectangle.
Rect GetWorkArea();
Rect GetScreenRect();
// The active top-level window of the desktop, 0 when none.
HWND GetForegroundWindow();
Point GetCursorPos();

// Starts the window system (X11 through GTK); false when there is no display. Call once, early.
bool InitWindowing();
bool IsWindowingReady();
// Runs the nested loop until `done` turns true (used by modal dialogs).
void RunLoopUntil(bool const& done);
// Lets pending events and posted messages run (tests and short waits).
void PumpMessages();

}  // namespace platform

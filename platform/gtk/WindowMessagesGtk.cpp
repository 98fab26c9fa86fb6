// Messages: sent at once (from another thread: on the user-interface thread, waited for), posted to the loop,
// and dispatched to the handlers bound by message number and command id.
#include <gtk/gtk.h>

#include "../internal/UiThread.h"
#include "WindowImpl.h"

namespace platform {

LRESULT WindowImpl::Call(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  return window->WindowProc(message, wParam, lParam);
}

// Input goes through the window's filter first.
LRESULT WindowImpl::Input(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, bool* consumed) {
  if (window->PreTranslateMessage(message, wParam, lParam)) {
    if (consumed) *consumed = true;
    return 0;
  }
  if (consumed) *consumed = false;
  return window->SendMessage(message, wParam, lParam);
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

}  // namespace platform

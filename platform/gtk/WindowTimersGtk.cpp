// A window's timers: WM_TIMER from a GLib timeout, for as long as the window lives.
#include <gtk/gtk.h>

#include <algorithm>

#include "WindowImpl.h"

namespace platform {

std::uintptr_t CWnd::SetTimer(std::uintptr_t id, UINT elapseMs) {
  if (!Alive(m_impl)) return 0;
  // A second timer with the same id replaces the first, and an interval of 0 runs as 1 ms.
  KillTimer(id);
  struct Tick {
    std::uint64_t serial;
    std::uintptr_t id;
  };
  // The tick carries the window's serial, so a timer that outlives its window ends itself at its
  // next firing.
  auto const fire = [](gpointer data) -> gboolean {
    auto const* tick = static_cast<Tick const*>(data);
    CWnd* window = WindowImpl::Lookup(tick->serial);
    if (!window) return G_SOURCE_REMOVE;
    window->SendMessage(WM_TIMER, tick->id);
    return G_SOURCE_CONTINUE;
  };
  auto const release = [](gpointer data) { delete static_cast<Tick*>(data); };
  m_impl->m_timers[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, std::max(1u, elapseMs), fire,
                                            new Tick{m_impl->m_serial, id}, release);
  return id;
}

bool CWnd::KillTimer(std::uintptr_t id) {
  if (!m_impl) return false;
  auto const found = m_impl->m_timers.find(id);
  if (found == m_impl->m_timers.end()) return false;
  // Removing the source frees its Tick through `release`.
  g_source_remove(found->second);
  m_impl->m_timers.erase(found);
  return true;
}

}  // namespace platform

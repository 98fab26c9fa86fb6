// The user-interface thread's windows by serial number, and the ways from a window to its top-level window
// and to the container of its children.
#include <gtk/gtk.h>

#include "WindowImpl.h"
#include "../internal/WindowInternals.h"

namespace platform {

std::uint64_t WindowImpl::NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

// Windows by serial number, for messages that arrive after their window may be gone.
std::map<std::uint64_t, CWnd*>& WindowImpl::Registry() {
  static std::map<std::uint64_t, CWnd*> registry;
  return registry;
}

CWnd* WindowImpl::Lookup(std::uint64_t serial) {
  auto const found = Registry().find(serial);
  return found == Registry().end() ? nullptr : found->second;
}

// The GtkWindow of the top-level window that holds `window`.
GtkWindow* WindowImpl::TopLevelOf(CWnd const* window) {
  while (window && window->m_impl && !window->m_impl->m_topLevel) window = window->m_pParent;
  if (!window || !window->m_impl || !window->m_impl->m_alive || !window->m_impl->m_widget) return nullptr;
  return GTK_WINDOW(window->m_impl->m_widget);
}

GtkWidget* WindowImpl::ContainerOf(CWnd* window) {
  return window->m_impl && window->m_impl->m_alive ? window->m_impl->m_fixed : nullptr;
}

CWnd* CWnd::FromHandle(HWND handle) {
  if (!handle) return nullptr;
  for (auto const& [serial, window] : WindowImpl::Registry())
    if (window->GetSafeHwnd() == handle) return window;
  return nullptr;
}

GtkWidget* gtk::ClientContainerOf(HWND window) {
  CWnd* owner = CWnd::FromHandle(window);
  return owner ? WindowImpl::ContainerOf(owner) : nullptr;
}

}  // namespace platform

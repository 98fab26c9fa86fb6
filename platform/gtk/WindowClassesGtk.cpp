/*
 * Keeps a process-wide map from window handle to a class name and first child, filled by
 * RegisterWindowClass and emptied by ForgetWindowClass. GetClassName and GetWindow answer from it,
 * with a fallback for handles not in the map.
 */
#include <map>

#include "../internal/WindowInternals.h"
#include "platform/Ole.h"

namespace platform {
namespace {

struct ClassEntry {
  std::wstring className;
  HWND firstChild = 0;
};

std::map<HWND, ClassEntry>& Classes() {
  static std::map<HWND, ClassEntry> classes;
  return classes;
}

}  // namespace

namespace gtk {

void RegisterWindowClass(HWND window, std::wstring const& className, HWND firstChild) {
  // A zero handle is never stored, and registering a handle again replaces its entry.
  if (window) Classes()[window] = {className, firstChild};
}

void ForgetWindowClass(HWND window) { Classes().erase(window); }

HWND NewInnerWindowHandle() {
  static HWND next = 0x40000000;
  // The first call returns 0x40000001, and each later call returns one more.
  return ++next;
}

}  // namespace gtk

std::wstring GetClassName(HWND window) {
  auto const found = Classes().find(window);
  if (found != Classes().end()) return found->second.className;
  return CWnd::FromHandle(window) ? L"#32770" : L"";
}

HWND GetWindow(HWND window, UINT relation) {
  if (relation != GW_CHILD) return 0;
  auto const found = Classes().find(window);
  return found == Classes().end() ? 0 : found->second.firstChild;
}

}  // namespace platform

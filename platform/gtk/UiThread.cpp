#include "UiThread.h"

#include <atomic>
#include <thread>

namespace platform::gtk {
namespace {

std::atomic<std::thread::id> g_uiThread{};

}  // namespace

void RememberUiThread() { g_uiThread = std::this_thread::get_id(); }

bool IsUiThread() {
  std::thread::id const ui = g_uiThread;
  return ui == std::thread::id() || ui == std::this_thread::get_id();
}

}  // namespace platform::gtk

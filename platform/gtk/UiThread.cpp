#include "../internal/UiThread.h"

#include <glib.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::gtk {
namespace {

std::atomic<std::thread::id> g_uiThread{};

// One hand-over to the user-interface thread, waited for by the thread that made it.
class Handover {
 public:
  void Finish() {
    std::lock_guard lock(m_mutex);
    m_done = true;
    m_doneChanged.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_doneChanged.wait(lock, [&] { return m_done; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_doneChanged;
  bool m_done = false;
};

// Queues `work` on the default main context. g_main_context_invoke is not used: while the user-interface
// thread is between loop iterations it lets the calling thread acquire the context and run the work itself.
void Queue(std::function<void()> const& work) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()> const*>(data))();
        return G_SOURCE_REMOVE;
      },
      const_cast<std::function<void()>*>(&work), nullptr);
}

}  // namespace

void RememberUiThread() {
  g_uiThread = std::this_thread::get_id();
}

bool IsUiThread() {
  std::thread::id const ui = g_uiThread;
  return ui == std::thread::id() || ui == std::this_thread::get_id();
}

void RunOnUiThread(std::function<void()> const& work) {
  if (IsUiThread()) return work();
  Handover handover;
  std::function<void()> const run = [&] {
    work();
    handover.Finish();
  };
  Queue(run);
  handover.Wait();
}

void PostToUiThread(std::function<void()> work) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void AwaitOnUiThread(std::function<void(std::function<void()> finish)> const& start) {
  if (IsUiThread()) {
    bool done = false;
    start([&done] { done = true; });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    return;
  }
  Handover handover;
  std::function<void()> const run = [&] { start([&handover] { handover.Finish(); }); };
  Queue(run);
  handover.Wait();
}

}  // namespace platform::gtk

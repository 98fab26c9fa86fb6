#include "platform/Worker.h"

#include <thread>

#include "../internal/UiThread.h"
#include "platform/Window.h"

namespace platform {

void RunWhileAnswering(std::function<void()> const& work) {
  if (!IsWindowingReady() || !gtk::IsUiThread()) return work();
  std::thread worker;
  // The worker's last act wakes the main loop, which then returns here.
  gtk::AwaitOnUiThread([&](std::function<void()> finish) {
    worker = std::thread([&work, finish = std::move(finish)] {
      work();
      gtk::PostToUiThread(finish);
    });
  });
  worker.join();
}

}  // namespace platform

// A started program watched by GLib's child watch: it reaps the child and calls back on the default main
// context, which the user-interface thread runs.
#include <glib.h>
#include <functional>

#include "../posix/Spawn.h"
#include "platform/Process.h"

namespace platform {

bool StartWatchedProcess(std::wstring const& applicationName, std::wstring const& commandLine,
                         std::function<void(int status)> onExit, pid_t* pid, Error* error) {
  pid_t child = 0;
  if (!posix::SpawnProcess(applicationName, commandLine, &child, error)) return false;
  if (pid) *pid = child;
  using Handler = std::function<void(int status)>;
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, child,
      [](GPid, gint status, gpointer data) {
        if (auto const& handler = *static_cast<Handler*>(data)) handler(status);
      },
      new Handler(std::move(onExit)), [](gpointer data) { delete static_cast<Handler*>(data); });
  return true;
}

}  // namespace platform

#pragma once
// The sandbox of the web pages' processes: the browser engine starts each page's process through bubblewrap,
// in namespaces of its own, where this machine lets bubblewrap make them.
#include <optional>
#include <string>

namespace platform {

// The helper programs the browser engine's sandbox runs, at the paths its build names.
struct SandboxPrograms {
  std::string bwrap = "/usr/bin/bwrap";
  std::string dbusProxy = "/usr/bin/xdg-dbus-proxy";
};

// Runs bubblewrap once as the browser engine runs a page's process (new process, network, host-name, IPC and
// mount namespaces, a /proc of its own) and answers why that cannot work here, in words; nothing when it works.
[[nodiscard]] std::optional<std::string> WhyNoWebSandbox(SandboxPrograms const& programs = {});

}  // namespace platform

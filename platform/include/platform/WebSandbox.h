#pragma once
// The sandbox of the web pages' processes: the browser engine starts each page's process through bubblewrap,
// in namespaces of its own, where this machine lets bubblewrap make them.
#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// The helper programs the browser engine's sandbox runs, at the paths its build names.
struct SandboxPrograms {
  std::string bwrap = "/usr/bin/bwrap";
  std::string dbusProxy = "/usr/bin/xdg-dbus-proxy";
};

// Runs bubblewrap once as the browser engine runs a page's process (new process, network, host-name, IPC and
// mount namespaces, a /proc of its own). It starts at construction and is answered later, so that it runs
// while the process does other work.
class WebSandboxCheck {
 public:
  explicit WebSandboxCheck(SandboxPrograms programs = {});
  ~WebSandboxCheck();
  WebSandboxCheck(WebSandboxCheck const&) = delete;
  WebSandboxCheck& operator=(WebSandboxCheck const&) = delete;

  // Why the sandbox cannot run here, in words; nothing when it can. The first call waits for bubblewrap.
  std::optional<std::string> const& Answer();

 private:
  SandboxPrograms m_programs;
  pid_t m_child = -1;
  int m_errors = -1;  // bubblewrap's standard error
  std::optional<std::optional<std::string>> m_answer;
};

// The check above, started and answered at once.
[[nodiscard]] std::optional<std::string> WhyNoWebSandbox(SandboxPrograms const& programs = {});

// Why this process's web pages run without the sandbox, in words, once its first web view was made; nothing
// while they run in it, or before that.
[[nodiscard]] std::optional<std::string> WhyPagesRunUnsandboxed();

}  // namespace platform

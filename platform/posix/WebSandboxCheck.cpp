#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/WebSandbox.h"

extern char** environ;

namespace platform {
namespace {

// What bubblewrap said on standard error: its first line, without the line feed.
std::string FirstLine(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    ssize_t const got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text.substr(0, text.find('\n'));
}

int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

std::string Outcome(std::string const& program, int status, std::string const& said) {
  if (!said.empty()) return said;
  if (status == -1) return program + ": cannot wait for it";
  if (WIFSIGNALED(status)) return program + ": ended by signal " + std::to_string(WTERMSIG(status));
  return program + ": exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

std::optional<std::string> WhyNoWebSandbox(SandboxPrograms const& programs) {
  for (std::string const* program : {&programs.bwrap, &programs.dbusProxy})
    if (::access(program->c_str(), X_OK) != 0) return *program + ": " + std::strerror(errno);
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  // The browser engine asks for no user namespace: bubblewrap makes one of its own only for a user other than
  // root, so root needs the right to make namespaces (CAP_SYS_ADMIN) where it runs.
  char const* argv[] = {programs.bwrap.c_str(), "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc",
                        "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "true", nullptr};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t child = 0;
  int const started = ::posix_spawn(&child, programs.bwrap.c_str(), &actions, nullptr, const_cast<char**>(argv),
                                    environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(err[1]);
  if (started != 0) {
    ::close(err[0]);
    return programs.bwrap + ": cannot start it: " + std::strerror(started);
  }
  std::string const said = FirstLine(err[0]);
  ::close(err[0]);
  int const status = WaitFor(child);
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return Outcome(programs.bwrap, status, said);
}

}  // namespace platform

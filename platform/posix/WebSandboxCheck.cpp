/*
 * Checks whether bubblewrap can set up the namespaces and mounts the browser engine needs. The
 * constructor checks that both programs are executable, then starts bubblewrap running "true" with
 * its standard error on a pipe; any failure up to there is stored as the answer at once. Answer
 * reads the pipe to its end, reaps the child and caches either no reason, for success, or one; the
 * destructor calls it too, so a started child is reaped even when nobody asks. WhyNoWebSandbox
 * runs the whole check and waits for it.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/WebSandbox.h"

extern char** environ;

namespace platform {
namespace {

// What bubblewrap said on standard error: its first line, without the line feed.
std::string FirstLine(int fd) {
  std::string text;
  char buffer[512];
  // End of file comes only once every copy of the write end is closed; the parent closes its own
  // right after spawning, so this waits until bubblewrap and what it runs have closed theirs.
  for (;;) {
    ssize_t const got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  // Without a line feed the whole text is kept; with nothing read the result is empty.
  return text.substr(0, text.find('\n'));
}

int WaitFor(pid_t child) {
  int status = 0;
  // Retries after a signal; any other failure gives -1, which Outcome reports as not being able to
  // wait.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

std::string Outcome(std::string const& program, int status, std::string const& said) {
  // bubblewrap's own message is preferred over the status, since it names the cause.
  if (!said.empty()) return said;
  if (status == -1) return program + ": cannot wait for it";
  if (WIFSIGNALED(status)) return program + ": ended by signal " + std::to_string(WTERMSIG(status));
  return program + ": exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

WebSandboxCheck::WebSandboxCheck(SandboxPrograms programs) : m_programs(std::move(programs)) {
  // The D-Bus proxy is not run here but must be executable too; the first program that isn't
  // becomes the answer with errno's text.
  for (std::string const* program : {&m_programs.bwrap, &m_programs.dbusProxy})
    if (::access(program->c_str(), X_OK) != 0) {
      m_answer = *program + ": " + std::strerror(errno);
      return;
    }
  int errors[2];
  // O_CLOEXEC keeps both ends out of the child except through the dup2 onto its standard error.
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    m_answer = std::string("cannot make a pipe: ") + std::strerror(errno);
    return;
  }
  // The namespaces and mounts the browser engine asks for. It asks for no user namespace: bubblewrap makes
  // one of its own only for a user other than root, so root needs the right to make them (CAP_SYS_ADMIN).
  // clang-format off
  char const* argv[] = {m_programs.bwrap.c_str(),
                        "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc",
                        "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp",
                        "--ro-bind", "/sys/block", "/sys/block", "--ro-bind", "/sys/bus", "/sys/bus",
                        "--ro-bind", "/sys/class", "/sys/class", "--ro-bind", "/sys/dev", "/sys/dev",
                        "--ro-bind", "/sys/devices", "/sys/devices",
                        "true", nullptr};
  // clang-format on
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // posix_spawn returns an error number rather than setting errno, hence strerror(started) below.
  int const started =
      ::posix_spawn(&m_child, m_programs.bwrap.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(errors[1]);
  if (started == 0) {
    m_errors = errors[0];
    return;
  }
  ::close(errors[0]);
  // -1 marks that there is no child to wait for.
  m_child = -1;
  m_answer = m_programs.bwrap + ": cannot start it: " + std::strerror(started);
}

WebSandboxCheck::~WebSandboxCheck() {
  Answer();
}

std::optional<std::string> const& WebSandboxCheck::Answer() {
  // An answer stored at construction or by an earlier call returns without touching the descriptor
  // or the child again.
  if (m_answer) return *m_answer;
  std::string const said = FirstLine(m_errors);
  ::close(std::exchange(m_errors, -1));
  int const status = WaitFor(std::exchange(m_child, -1));
  // Only a normal exit with status 0 counts as success; the answer then holds nullopt, meaning no
  // reason.
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    m_answer.emplace(std::nullopt);
  else
    m_answer.emplace(Outcome(m_programs.bwrap, status, said));
  return *m_answer;
}

std::optional<std::string> WhyNoWebSandbox(SandboxPrograms const& programs) {
  // The temporary's Answer waits for bubblewrap, and the returned copy outlives the temporary.
  return WebSandboxCheck(programs).Answer();
}

}  // namespace platform

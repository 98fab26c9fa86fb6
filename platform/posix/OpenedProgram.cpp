#include "platform/OpenedProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

#include "platform/Text.h"

extern char** environ;

namespace platform {
namespace {

// In the child between fork and exec only async-signal-safe calls are allowed: every descriptor above
// the standard streams is marked close-on-exec, the program's own included (exec through a descriptor
// works for ELF programs all the same).
void CloseOnExecAboveStandardStreams() {
  if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  long const limit = ::sysconf(_SC_OPEN_MAX);
  for (int fd = STDERR_FILENO + 1; fd < (limit > 0 ? limit : 1024); ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

std::optional<OpenedProgram> OpenedProgram::Open(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  int const fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open " + name), std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int const code = errno ? errno : EISDIR;
    ::close(fd);
    return Fail(error, code, name + " is not a file"), std::nullopt;
  }
  return OpenedProgram(fd, path);
}

OpenedProgram::~OpenedProgram() {
  if (m_fd >= 0) ::close(m_fd);
}

std::optional<std::string> OpenedProgram::ReadBytes(Error* error) const {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t const n = ::pread(m_fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, "cannot read " + ToUtf8(m_path)), std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

bool OpenedProgram::MakeExecutable(Error* error) const {
  return ::fchmod(m_fd, 0755) == 0 || Fail(error, "cannot make " + ToUtf8(m_path) + " executable");
}

bool OpenedProgram::Start(std::wstring const& commandLine, pid_t* pid, Error* error) const {
  std::string const name = ToUtf8(m_path);
  std::string argument0 = ToUtf8(commandLine);
  char* argv[] = {argument0.data(), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Fail(error, "cannot start " + name);
  pid_t const child = ::fork();
  if (child == 0) {
    CloseOnExecAboveStandardStreams();
    ::fexecve(m_fd, argv, environ);
    int const code = errno;
    [[maybe_unused]] ssize_t const reported = ::write(report[1], &code, sizeof code);
    ::_exit(127);
  }
  int const forkError = errno;
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return Fail(error, forkError, "cannot start " + name);
  }
  // The pipe closes without a word when the exec succeeds; a failed exec sends its errno.
  int code = 0;
  ssize_t n;
  do n = ::read(report[0], &code, sizeof code);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == sizeof code) {
    ::waitpid(child, nullptr, 0);
    return Fail(error, code, "cannot start " + name);
  }
  if (pid) *pid = child;
  // Nobody waits for the programs we start; a waiter keeps them from lingering as zombies.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}

}  // namespace platform

/*
 * Takes an exclusive flock on a file without waiting and keeps it until the FileLock is destroyed,
 * and tells whether a program file is being executed by some process.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include "platform/Text.h"

namespace platform {

std::optional<FileLock> FileLock::TryLock(std::wstring const& path, bool* heldElsewhere, Error* error) {
  std::string const name = ToUtf8(path);
  if (heldElsewhere) *heldElsewhere = false;
  int const fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot open " + name), std::nullopt;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int const code = errno;
    ::close(fd);
    // Only EWOULDBLOCK means another descriptor holds the lock; any other failure leaves
    // heldElsewhere false.
    if (heldElsewhere) *heldElsewhere = code == EWOULDBLOCK;
    return Fail(error, code, "another process holds " + name), std::nullopt;
  }
  return FileLock(fd);
}

FileLock::~FileLock() {
  if (m_fd >= 0) ::close(m_fd);
}

bool IsProgramRunning(std::wstring const& path) {
  int const fd = ::open(ToUtf8(path).c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  // Opening a file for writing while a process executes it fails with ETXTBSY; a successful open
  // or any other error counts as not running.
  return fd < 0 && errno == ETXTBSY;
}

}  // namespace platform

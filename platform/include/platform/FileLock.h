#pragma once
// Locks between processes, and whether another process runs a file.
#include <optional>
#include <string>

#include "platform/Error.h"

namespace platform {

// An exclusive lock on a lock file (created when missing, left in place), held until the object goes or
// the process ends. It is not handed to started programs. While it is held, every other attempt fails
// at once, in this process as in any other.
class FileLock {
 public:
  // nullopt when the lock is held elsewhere (*heldElsewhere = true) or the lock file cannot be opened.
  static std::optional<FileLock> TryLock(std::wstring const& path, bool* heldElsewhere = nullptr,
                                         Error* error = nullptr);
  FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : m_fd(fd) {}
  int m_fd;
};

// Whether some process runs the program file at the path (the system refuses to open a running program
// for writing); false for a missing file.
bool IsProgramRunning(std::wstring const& path);

}  // namespace platform

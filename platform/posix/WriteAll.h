#pragma once
// Writes every byte to a file descriptor, going on after a signal and after a short write.
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace platform::posix {

inline bool WriteAll(int fd, char const* data, std::size_t size) {
  while (size > 0) {
    ssize_t const n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform::posix

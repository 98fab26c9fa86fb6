#pragma once
// What a copy's socket says to a process that connects: which X window is the copy's main window.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <string>

namespace platform::posix {

struct CopyAnswerWire {
  static constexpr std::uint32_t kMagic = 0x31435856;  // "VXC1" in memory
  std::uint32_t magic = kMagic;
  std::uint32_t reserved = 0;
  std::uint64_t window = 0;
};
static_assert(sizeof(CopyAnswerWire) == 16, "every copy must agree on this layout");

// Whether a socket's name is a copy's (the decimal process id); other names are left alone.
bool IsCopySocketName(std::string const& name);

// The address of a socket at `path`; false when the path is too long for one.
bool SocketAddress(std::string const& path, sockaddr_un* address);

}  // namespace platform::posix

// A copy's listening socket: it answers each process of the same user that connects with the copy's main
// window, and says nothing to anyone else.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "CopyWire.h"
#include "platform/CopySockets.h"
#include "platform/Text.h"

namespace platform {

namespace posix {

bool IsCopySocketName(std::string const& name) {
  return !name.empty() && name.size() <= 10 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SocketAddress(std::string const& path, sockaddr_un* address) {
  *address = {};
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace posix

std::optional<CopySocket> CopySocket::Open(std::wstring const& folder, HWND window, Error* error) {
  std::string const id = std::to_string(::getpid());
  std::string const path = ToUtf8(folder) + "/" + id;
  // Bound under a name that askers pass over, and renamed once it listens: a socket under a copy's name that
  // refuses connections is one to remove. The rename also replaces what a process of the same id left.
  std::string const unready = ToUtf8(folder) + "/." + id;
  sockaddr_un address{};
  if (!posix::SocketAddress(unready, &address))
    return Fail(error, ENAMETOOLONG, "no socket at " + path), std::nullopt;
  int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Fail(error, "cannot make a socket"), std::nullopt;
  ::unlink(unready.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::rename(unready.c_str(), path.c_str()) != 0) {
    int const code = errno;
    ::unlink(unready.c_str());
    ::close(fd);
    return Fail(error, code, "cannot listen at " + path), std::nullopt;
  }
  return CopySocket(fd, path, window);
}

CopySocket::CopySocket(CopySocket&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_window(other.m_window) {
  other.m_fd = -1;
}

CopySocket::~CopySocket() {
  if (m_fd < 0) return;
  ::unlink(m_path.c_str());
  ::close(m_fd);
}

void CopySocket::AnswerWaiting() const {
  posix::CopyAnswerWire const answer{.window = std::uint64_t(m_window)};
  for (;;) {
    int const peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (peer < 0) return;  // none waits any more (or no descriptor is left for one: it is asked again)
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A fresh socket takes these few bytes whole, so the answer never waits.
    if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
        credentials.uid == ::geteuid()) {
      [[maybe_unused]] auto const sent = ::send(peer, &answer, sizeof answer, MSG_NOSIGNAL);
    }
    ::close(peer);
  }
}

}  // namespace platform

// Asking every copy's socket which window is its main window, all at once, within one deadline.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "CopyWire.h"
#include "platform/CopySockets.h"
#include "platform/Debug.h"
#include "platform/Text.h"

namespace platform {
namespace {

// One connection to a copy, and what it has answered so far.
struct Asked {
  int fd = -1;
  pid_t process = 0;
  posix::CopyAnswerWire answer{};
  std::size_t received = 0;
  bool done = false;
};

void Say(std::string const& line) {
  OutputDebugString(FromUtf8("copies: " + line));
}

std::vector<std::string> SocketNames(std::string const& folder) {
  std::vector<std::string> names;
  int const fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return names;
  }
  while (dirent const* entry = ::readdir(dir)) {
    struct stat info {};
    // Only sockets: connecting to a file of another kind is refused as well, and it is no copy's to remove.
    if (posix::IsCopySocketName(entry->d_name) &&
        ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode))
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

// Connects to one socket; nullopt when there is nobody to ask.
std::optional<Asked> Connect(std::string const& path, uid_t uid) {
  sockaddr_un address{};
  if (!posix::SocketAddress(path, &address)) return std::nullopt;
  int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::nullopt;
  if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
    int const code = errno;
    ::close(fd);
    if (code == ECONNREFUSED && ::unlink(path.c_str()) == 0)
      Say("removed " + path + ", whose copy has ended");
    if (code != ECONNREFUSED) Say("cannot connect to " + path + ": " + std::strerror(code));
    return std::nullopt;
  }
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != uid) {
    Say(path + " is held by process " + std::to_string(credentials.pid) + " of user " +
        std::to_string(credentials.uid) + ": not a copy of ours");
    ::close(fd);
    return std::nullopt;
  }
  return Asked{.fd = fd, .process = credentials.pid};
}

// Reads what waits on the connection; done once the answer is whole or the copy has closed.
void Receive(Asked& asked) {
  auto* bytes = reinterpret_cast<char*>(&asked.answer);
  ssize_t const got = ::recv(asked.fd, bytes + asked.received, sizeof asked.answer - asked.received, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got > 0) asked.received += std::size_t(got);
  asked.done = got <= 0 || asked.received == sizeof asked.answer;
}

// Waits until every connection is done or the deadline has passed; `own` answers meanwhile.
void AwaitAnswers(std::vector<Asked>& asked, CopySocket const* own, std::chrono::milliseconds deadline) {
  auto const end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    std::vector<Asked*> waiting;
    std::vector<pollfd> watched;
    for (Asked& one : asked) {
      if (one.done) continue;
      waiting.push_back(&one);
      watched.push_back({one.fd, POLLIN, 0});
    }
    if (waiting.empty()) return;
    if (own) watched.push_back({own->Handle(), POLLIN, 0});
    auto const left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    if (::poll(watched.data(), watched.size(), int(left.count())) < 0 && errno != EINTR) return;
    if (own && watched.back().revents) own->AnswerWaiting();
    for (std::size_t i = 0; i < waiting.size(); ++i)
      if (watched[i].revents) Receive(*waiting[i]);
  }
}

}  // namespace

std::vector<CopyAnswer> AskCopies(std::wstring const& folder, uid_t uid, CopySocket const* own,
                                  std::chrono::milliseconds deadline) {
  std::string const base = ToUtf8(folder);
  std::vector<Asked> asked;
  for (std::string const& name : SocketNames(base))
    if (auto one = Connect(base + "/" + name, uid)) asked.push_back(*one);
  AwaitAnswers(asked, own, deadline);
  std::vector<CopyAnswer> answers;
  for (Asked const& one : asked) {
    if (one.received == sizeof one.answer && one.answer.magic == posix::CopyAnswerWire::kMagic)
      answers.push_back({one.process, HWND(one.answer.window)});
    else
      Say("process " + std::to_string(one.process) +
          (one.done ? " gave no answer of a copy"
                    : " did not answer within " + std::to_string(deadline.count()) + " ms"));
    ::close(one.fd);
  }
  std::sort(answers.begin(), answers.end(),
            [](auto const& a, auto const& b) { return a.process < b.process; });
  return answers;
}

}  // namespace platform

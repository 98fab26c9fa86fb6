#pragma once
// How running copies of the program of one user find each other. Each copy listens on a Unix socket named
// by its process id, in a folder that only that user may enter, and tells a process of the same user that
// connects (the kernel names the peer) which X window is its main window. ProgramWindows.h builds on this.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/WinTypes.h"

namespace platform {

// The folder of the copies' sockets: "diduda-vx" in $XDG_RUNTIME_DIR, or, without one, "diduda-vx-<uid>" in
// the temporary folder ($TMPDIR, else /tmp).
std::wstring CopiesFolderPath();

// Whether the folder may hold the copies' sockets: a folder itself (not a link), owned by `owner`, with mode
// 0700 exactly. *error says what is wrong.
[[nodiscard]] bool CheckCopiesFolder(std::wstring const& path, uid_t owner, Error* error = nullptr);
// Creates the folder with mode 0700 when it is missing, then checks it as CheckCopiesFolder does.
[[nodiscard]] bool MakeCopiesFolder(std::wstring const& path, uid_t owner, Error* error = nullptr);

// A copy as its socket answered: its process, as the kernel names the peer, and the window it named.
struct CopyAnswer {
  pid_t process = 0;
  HWND window = 0;
  bool operator==(CopyAnswer const&) const = default;
};

// This process's socket in the copies' folder, named by its process id, answering with `window`. The socket
// appears under its name only once it listens, and is removed with the object.
class CopySocket {
 public:
  static std::optional<CopySocket> Open(std::wstring const& folder, HWND window, Error* error = nullptr);
  CopySocket(CopySocket&& other) noexcept;
  CopySocket& operator=(CopySocket&&) = delete;
  ~CopySocket();

  // The listening socket, for a watch that calls AnswerWaiting when a connection waits.
  int Handle() const { return m_fd; }
  // Answers every connection that waits: a process of this user hears the window, any other nothing.
  void AnswerWaiting() const;

 private:
  CopySocket(int fd, std::string path, HWND window) : m_fd(fd), m_path(std::move(path)), m_window(window) {}
  int m_fd;
  std::string m_path;
  HWND m_window;
};

// Asks every copy's socket in the folder and waits at most `deadline` for the answers; `own`, when given,
// answers meanwhile, so this process may be among the copies. A socket that refuses the connection (its
// copy ended without removing it) is removed. Left out, with a line on the debug channel: a peer that runs
// as another user than `uid`, and one that has not answered by the deadline.
std::vector<CopyAnswer> AskCopies(std::wstring const& folder, uid_t uid, CopySocket const* own,
                                  std::chrono::milliseconds deadline);

}  // namespace platform

/*
 * Checks the folder of Unix sockets through which running copies of the program find each other.
 * MakeCopiesFolder and CheckCopiesFolder accept only a private folder of the given owner, and
 * CopiesFolderPath picks where that folder lies from the environment. CopySocket::Open puts a
 * socket named after the process id into the folder, which answers with a window handle; AskCopies
 * connects to each entry, returns the answers sorted by process id, and removes sockets that
 * refuse. A copy must make the folder before opening its socket, and the socket must be open
 * before others ask.
 */
#include "platform/CopySockets.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "TempFolder.h"
#include "platform/Text.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using platform::CopyAnswer;

// lstat reports a link itself rather than its target; only the permission bits are kept, and a
// missing path gives 0.
mode_t ModeOf(fs::path const& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// chmod after creating, so the umask does not decide the mode.
void MakeFolder(fs::path const& path, mode_t mode) {
  fs::create_directory(path);
  ::chmod(path.c_str(), mode);
}

// Each case builds what stands at the path, then asks MakeCopiesFolder for it; the refusal is a
// part of the error message that must be found in it.
TEST(CopiesFolder, IsAcceptedOnlyAsAFolderItselfOfItsOwnerWithMode0700) {
  uid_t const me = ::geteuid();
  struct Case {
    char const* what;
    void (*make)(fs::path const& path);
    uid_t owner;
    char const* refusal;  // nullptr: accepted
  };
  Case const cases[] = {
      {"missing: made", [](fs::path const&) {}, me, nullptr},
      {"a private folder", [](fs::path const& p) { MakeFolder(p, 0700); }, me, nullptr},
      {"a folder others may enter", [](fs::path const& p) { MakeFolder(p, 0755); }, me,
       "has mode 0755, not 0700"},
      {"a folder others may pass", [](fs::path const& p) { MakeFolder(p, 0711); }, me,
       "has mode 0711, not 0700"},
      {"a folder its owner may not write", [](fs::path const& p) { MakeFolder(p, 0500); }, me,
       "has mode 0500, not 0700"},
      {"a link to a private folder",
       [](fs::path const& p) {
         // The link points at a private folder, so it is refused for being a link and not for its
         // mode.
         MakeFolder(p.string() + "-target", 0700);
         fs::create_directory_symlink(p.string() + "-target", p);
       },
       me, "is a link"},
      {"a file", [](fs::path const& p) { testsupport::WriteBytes(p, ""); }, me, "is not a folder"},
      {"a private folder of another user", [](fs::path const& p) { MakeFolder(p, 0700); }, me + 1,
       "belongs to user"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder temp;
    fs::path const path = temp.path() / "copies";
    c.make(path);
    // Taken before the call so a refused folder can be shown unchanged afterwards.
    mode_t const before = ModeOf(path);
    platform::Error error;
    bool const accepted = platform::MakeCopiesFolder(path.wstring(), c.owner, &error);
    EXPECT_EQ(accepted, c.refusal == nullptr) << error.message;
    // CheckCopiesFolder must agree with MakeCopiesFolder, also after a missing folder was made.
    EXPECT_EQ(platform::CheckCopiesFolder(path.wstring(), c.owner), c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_NE(error.message.find(c.refusal), std::string::npos) << error.message;
      EXPECT_EQ(ModeOf(path), before) << "a refused folder is left as it is";
    } else {
      EXPECT_EQ(ModeOf(path), 0700u);
    }
  }
}

// XDG_RUNTIME_DIR is used only when set to an absolute path, and then the folder inside it needs
// no user in its name; otherwise TMPDIR, else /tmp, holds a folder named with the effective user
// id.
TEST(CopiesFolder, IsInTheRuntimeFolderElseNamedWithTheUserInTheTemporaryFolder) {
  std::string const user = std::to_string(::geteuid());
  struct Case {
    char const* runtime;  // nullptr: unset
    char const* temp;
    std::string expected;
  };
  Case const cases[] = {
      {"/run/user/1000", "/var/tmp", "/run/user/1000/diduda-vx"},
      {nullptr, "/var/tmp", "/var/tmp/diduda-vx-" + user},
      {nullptr, nullptr, "/tmp/diduda-vx-" + user},
      {"", nullptr, "/tmp/diduda-vx-" + user},
      {"relative/run", nullptr, "/tmp/diduda-vx-" + user},
  };
  // Both variables are saved so the loop's changes can be undone at the end.
  std::optional<std::string> const savedRuntime =
      std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR"))
                                     : std::nullopt;
  std::optional<std::string> const savedTemp =
      std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
  // A null value unsets the variable rather than setting it empty.
  auto const set = [](char const* name, char const* value) {
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.expected);
    set("XDG_RUNTIME_DIR", c.runtime);
    set("TMPDIR", c.temp);
    EXPECT_EQ(platform::ToUtf8(platform::CopiesFolderPath()), c.expected);
  }
  set("XDG_RUNTIME_DIR", savedRuntime ? savedRuntime->c_str() : nullptr);
  set("TMPDIR", savedTemp ? savedTemp->c_str() : nullptr);
}

// A socket at the path, bound and, on request, listening (whose connections nobody ever takes).
int BoundSocket(fs::path const& path, bool listening) {
  int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string const name = path.string();
  // The copy stops one byte short of sun_path, so the zeroed address stays terminated; a longer
  // path would be cut.
  name.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << name;
  if (listening) {
    // Nobody calls accept, so a connection to this socket stays pending and never gets an answer.
    EXPECT_EQ(::listen(fd, 4), 0);
  }
  return fd;
}

class AskCopiesTest : public ::testing::Test {
 protected:
  // Each test starts with a private copies folder owned by the effective user.
  void SetUp() override { ASSERT_TRUE(platform::MakeCopiesFolder(Folder(), ::geteuid())); }

  std::wstring Folder() const { return (m_temp.path() / "copies").wstring(); }
  fs::path At(std::string const& name) const { return m_temp.path() / "copies" / name; }

  // Another copy: a process with a socket in the folder that answers with `window` until it is killed.
  pid_t StartCopy(platform::HWND window) {
    // The pipe tells the parent when the child's socket is open, so no ask can come before it
    // exists.
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_t const child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      std::optional<platform::CopySocket> socket = platform::CopySocket::Open(Folder(), window);
      // On failure the child exits without writing, so the parent's read gets 0 and the
      // expectation fails.
      if (!socket || ::write(ready[1], "r", 1) != 1) ::_exit(1);
      // Answers every waiting request until the process is killed; revents is cleared before each
      // poll.
      for (pollfd waiting{socket->Handle(), POLLIN, 0};; waiting.revents = 0)
        if (::poll(&waiting, 1, -1) > 0) socket->AnswerWaiting();
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the other copy did not start";
    ::close(ready[0]);
    return child;
  }

  testsupport::TempFolder m_temp;
};

// The asking copy is answered too; the expected answers are sorted by process id, as AskCopies
// returns them.
TEST_F(AskCopiesTest, HearsEveryCopyOfTheUserItselfIncludedAndRemovesTheSocketOfOneThatCrashed) {
  auto own = platform::CopySocket::Open(Folder(), 77);
  ASSERT_TRUE(own);
  pid_t const other = StartCopy(88);
  std::vector<CopyAnswer> expected{{::getpid(), 77}, {other, 88}};
  std::sort(expected.begin(), expected.end(),
            [](auto const& a, auto const& b) { return a.process < b.process; });
  EXPECT_EQ(platform::AskCopies(Folder(), ::geteuid(), &*own, 10s), expected);

  // Killed, the other copy leaves its socket behind; the next one to ask removes it.
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  // SIGKILL gives the child no chance to remove its socket, so the entry is still there.
  ASSERT_TRUE(fs::exists(fs::symlink_status(At(std::to_string(other)))));
  // A connection to the dead copy's socket is refused, and that socket is removed while the own
  // one stays.
  EXPECT_EQ(platform::AskCopies(Folder(), ::geteuid(), &*own, 10s),
            (std::vector<CopyAnswer>{{::getpid(), 77}}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(At(std::to_string(other)))));
  EXPECT_TRUE(fs::exists(fs::symlink_status(At(std::to_string(::getpid())))));
}

TEST_F(AskCopiesTest, LeavesOutCopiesWhoseProcessRunsAsAnotherUser) {
  auto own = platform::CopySocket::Open(Folder(), 77);
  ASSERT_TRUE(own);
  pid_t const other = StartCopy(88);
  // The owner given is not the copies' user, so both are left out, yet the own socket is not
  // removed.
  EXPECT_EQ(platform::AskCopies(Folder(), ::geteuid() + 1, &*own, 10s), std::vector<CopyAnswer>{});
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  EXPECT_TRUE(fs::exists(fs::symlink_status(At(std::to_string(::getpid()))))) << "a live copy's socket stays";
}

TEST_F(AskCopiesTest, PassesOverWhatIsNoLiveCopysSocketAndRemovesOnlySocketsThatRefuse) {
  auto own = platform::CopySocket::Open(Folder(), 77);
  ASSERT_TRUE(own);
  // A plain file under a process id's name must be passed over and left unchanged.
  testsupport::WriteBytes(At("4242"), "a file under a copy's name");
  struct Entry {
    char const* name;
    bool listening;
    bool kept;
  };
  Entry const entries[] = {
      {"4343", true, true},    // a copy that never answers: waited for until the deadline, then left out
      {"4444", false, false},  // refuses: its copy has ended
      {".4545", false, true},  // a socket that is not listening yet
      {"not-a-copy", false, true},
  };
  std::vector<int> sockets;
  for (Entry const& entry : entries) sockets.push_back(BoundSocket(At(entry.name), entry.listening));
  // The 300ms deadline bounds the wait for the listening socket that never answers.
  EXPECT_EQ(platform::AskCopies(Folder(), ::geteuid(), &*own, 300ms),
            (std::vector<CopyAnswer>{{::getpid(), 77}}));
  for (Entry const& entry : entries)
    EXPECT_EQ(fs::exists(fs::symlink_status(At(entry.name))), entry.kept) << entry.name;
  EXPECT_EQ(testsupport::ReadBytes(At("4242")), "a file under a copy's name");
  // Closed only after the checks, so the sockets stay bound while they are asked.
  for (int fd : sockets) ::close(fd);
}

// Destroying the CopySocket removes its socket from the folder.
TEST_F(AskCopiesTest, SocketGoesWithItsObject) {
  {
    auto own = platform::CopySocket::Open(Folder(), 77);
    ASSERT_TRUE(own);
    EXPECT_EQ(fs::status(At(std::to_string(::getpid()))).type(), fs::file_type::socket);
  }
  // At("") names the folder itself; nothing may be left in it.
  EXPECT_EQ(std::distance(fs::directory_iterator(At("")), fs::directory_iterator()), 0);
  EXPECT_EQ(platform::AskCopies(Folder(), ::geteuid(), nullptr, 10s), std::vector<CopyAnswer>{});
}

}  // namespace

/*
 * File and folder helpers over POSIX calls that take wide paths and convert them to UTF-8 for each
 * call. Whole-file writes go through ReplaceFile, which writes a temporary file beside the target,
 * syncs and closes it, then renames it over the target, so readers see either the old content or
 * the new. WriteFileAtomically keeps an existing file's permission bits and CopyFile takes the
 * source's. Fd closes its descriptor when it leaves scope unless Close has taken it first, and
 * failures are reported through Fail.
 */
#include "platform/Files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WriteAll.h"
#include "platform/Text.h"

namespace platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(Fd const&) = delete;
  Fd& operator=(Fd const&) = delete;
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Closes now and reports whether the close (which may flush) went well.
  bool Close() {
    int const fd = m_fd;
    // The member is cleared before closing, so the destructor never closes the descriptor a second
    // time, even when close fails.
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

// Writes the bytes into a new file beside `target` and renames it over the target.
bool ReplaceFile(std::string const& target, std::string_view bytes, mode_t mode, Error* error) {
  // mkostemp replaces the six X's with a unique suffix and creates the file with mode 0600; fchmod
  // then sets the wanted mode.
  std::string temp = target + ".XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return Fail(error, "cannot create a file beside " + target);
  // The chain stops at the first failing step, leaving that step's errno; closing comes before the
  // rename, so a failure while flushing is caught while the target is still untouched.
  bool const ok = ::fchmod(fd.get(), mode) == 0 && posix::WriteAll(fd.get(), bytes.data(), bytes.size()) &&
                  ::fsync(fd.get()) == 0 && fd.Close() && ::rename(temp.c_str(), target.c_str()) == 0;
  if (ok) return true;
  // errno is saved first because unlink may change it.
  int const code = errno;
  ::unlink(temp.c_str());
  return Fail(error, code, "cannot write " + target);
}

}  // namespace

bool PathFileExists(std::wstring const& path) {
  struct stat info {};
  return ::stat(ToUtf8(path).c_str(), &info) == 0;
}

bool IsDirectory(std::wstring const& path) {
  struct stat info {};
  return ::stat(ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectory(std::wstring const& path, Error* error) {
  if (::mkdir(ToUtf8(path).c_str(), 0755) == 0) return true;
  return Fail(error, "cannot create the folder " + ToUtf8(path));
}

bool CreateDirectoryWithParents(std::wstring const& path) {
  std::wstring folder = path;
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  // Trailing slashes are dropped, keeping a lone '/'; recursion stops at an existing or empty
  // path, e.g. for /a/b/c with only /a present it makes /a/b, then /a/b/c.
  if (folder.empty() || PathFileExists(folder)) return IsDirectory(folder);
  // The parent's result is ignored; only whether the path ends up a folder decides the result.
  CreateDirectoryWithParents(ParentPath(folder));
  (void)CreateDirectory(folder);
  return IsDirectory(folder);
}

bool CreatePrivateDirectory(std::wstring const& path, Error* error) {
  if (::mkdir(ToUtf8(path).c_str(), 0700) == 0) return true;
  return Fail(error, "cannot create the folder " + ToUtf8(path));
}

bool MakeDirectoryPrivate(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return Fail(error, "cannot look at " + name);
  if (!S_ISDIR(info.st_mode)) return Fail(error, ENOTDIR, name + " is not a folder");
  // Only the group and other bits are looked at; when any is set they are cleared and the owner
  // and special bits kept, e.g. 0755 becomes 0700.
  if ((info.st_mode & 077) == 0) return true;
  if (::chmod(name.c_str(), info.st_mode & 07700) == 0) return true;
  return Fail(error, "cannot make " + name + " private");
}

bool CopyFile(std::wstring const& from, std::wstring const& to, bool failIfExists, Error* error) {
  std::string const target = ToUtf8(to);
  // The source is read whole into memory and written through ReplaceFile with its own permission
  // bits.
  if (failIfExists && PathFileExists(to)) return Fail(error, EEXIST, "cannot copy over " + target);
  struct stat info {};
  if (::stat(ToUtf8(from).c_str(), &info) != 0) return Fail(error, "cannot copy " + ToUtf8(from));
  auto const bytes = ReadFileBytes(from, error);
  return bytes && ReplaceFile(target, *bytes, info.st_mode & 07777, error);
}

bool DeleteFile(std::wstring const& path, Error* error) {
  if (::unlink(ToUtf8(path).c_str()) == 0) return true;
  return Fail(error, "cannot delete " + ToUtf8(path));
}

std::optional<std::vector<std::wstring>> ListDirectory(std::wstring const& path) {
  DIR* dir = ::opendir(ToUtf8(path).c_str());
  if (!dir) return std::nullopt;
  std::vector<std::wstring> names;
  while (dirent const* entry = ::readdir(dir)) names.push_back(FromUtf8(entry->d_name));
  ::closedir(dir);
  return names;
}

bool RemoveDirectory(std::wstring const& path, Error* error) {
  if (::rmdir(ToUtf8(path).c_str()) == 0) return true;
  return Fail(error, "cannot remove the folder " + ToUtf8(path));
}

std::optional<std::uint64_t> GetFileSize(std::wstring const& path) {
  struct stat info {};
  if (::stat(ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> ReadFileBytes(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return Fail(error, "cannot open " + name), std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t const n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, "cannot read " + name), std::nullopt;
    // A read of zero bytes ends the file, so an empty file gives an empty string, not nullopt.
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteFileAtomically(std::wstring const& path, std::string const& bytes, Error* error) {
  std::string const target = ToUtf8(path);
  struct stat info {};
  mode_t mode = 0644;
  if (::stat(target.c_str(), &info) == 0) {
    // An existing target must be writable by this user, since the rename would replace it whatever
    // its mode; its permission bits carry over to the new file.
    if (::access(target.c_str(), W_OK) != 0) return Fail(error, "cannot write " + target);
    mode = info.st_mode & 07777;
  }
  return ReplaceFile(target, bytes, mode, error);
}

bool AppendExclusive(std::wstring const& path, std::string const& bytes, Error* error) {
  std::string const name = ToUtf8(path);
  Fd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return Fail(error, "cannot open " + name);
  // The lock does not wait: a second writer fails at once, and the lock ends when fd closes.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Fail(error, "another writer holds " + name);
  off_t const end = ::lseek(fd.get(), 0, SEEK_END);
  if (end < 0) return Fail(error, "cannot seek in " + name);
  if (!posix::WriteAll(fd.get(), bytes.data(), bytes.size())) {
    int const code = errno;
    // After a failed or partial write the file is cut back to its old end, so no part of these
    // bytes stays.
    [[maybe_unused]] int const undone = ::ftruncate(fd.get(), end);
    return Fail(error, code, "cannot append to " + name);
  }
  // A failing close is reported too, since it may be the first sign of a failed write.
  return fd.Close() || Fail(error, "cannot close " + name);
}

std::wstring ParentPath(std::wstring const& path) {
  auto const slash = path.rfind(L'/');
  // Without a slash the path itself comes back, e.g. a gives a, while /a gives an empty string.
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::wstring FileNamePart(std::wstring const& path) {
  auto const slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace platform

namespace platform {

std::optional<AppendingFile> AppendingFile::Open(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  int const fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot open " + name), std::nullopt;
  struct stat info {};
  // Only regular files pass; when fstat succeeded on another kind of file, EISDIR stands in if
  // errno holds no code.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int const code = errno;
    ::close(fd);
    return Fail(error, code ? code : EISDIR, "cannot write " + name), std::nullopt;
  }
  // The size is the file's length at opening; with O_APPEND each write lands at the end whatever
  // the offset.
  return AppendingFile(fd, static_cast<std::uint64_t>(info.st_size));
}

std::optional<AppendingFile> AppendingFile::CreateNew(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  // O_EXCL fails when anything already exists at the path and O_NOFOLLOW keeps a link there from
  // being followed; the new file is readable and writable only by its owner.
  int const fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(error, "cannot create " + name), std::nullopt;
  return AppendingFile(fd, 0);
}

AppendingFile::~AppendingFile() {
  if (m_fd >= 0) ::close(m_fd);
}

bool AppendingFile::Write(char const* data, std::size_t size, Error* error) {
  return posix::WriteAll(m_fd, data, size) || Fail(error, "cannot write");
}

bool MakeExecutable(std::wstring const& path, Error* error) {
  return ::chmod(ToUtf8(path).c_str(), 0755) == 0 || Fail(error, "cannot make " + ToUtf8(path) + " executable");
}

}  // namespace platform

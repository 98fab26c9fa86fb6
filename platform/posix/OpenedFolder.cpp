/*
 * Wraps a folder opened by descriptor and does every later step relative to that descriptor:
 * listing, opening subfolders, checking and clearing the owner's write bit, deleting files and
 * removing empty folders. Open and OpenFolder both refuse a symbolic link as the last path part
 * and close the descriptor on exec; the destructor closes it. Failures go to Fail with a message
 * and come back as nullopt or false.
 */
#include "platform/OpenedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/Text.h"

namespace platform {
namespace {

// O_DIRECTORY makes opening anything but a folder fail, so a file name passed by mistake never
// yields an OpenedFolder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

std::optional<OpenedFolder> OpenedFolder::Open(std::wstring const& path, Error* error) {
  int const fd = ::open(ToUtf8(path).c_str(), kFolderFlags);
  // The comma expression records the failure and still returns nullopt.
  if (fd < 0) return Fail(error, "cannot open the folder " + ToUtf8(path)), std::nullopt;
  return OpenedFolder(fd);
}

OpenedFolder::~OpenedFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

std::optional<std::vector<FolderEntry>> OpenedFolder::List(Error* error) const {
  // The listing reads through a descriptor of its own, so this folder's stays where it is.
  int const fd = ::openat(m_fd, ".", kFolderFlags);
  // On success fdopendir takes the descriptor over and closedir closes it later; only when
  // fdopendir fails is it closed by hand.
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return Fail(error, "cannot list the folder"), std::nullopt;
  }
  std::vector<FolderEntry> entries;
  while (dirent const* entry = ::readdir(dir)) {
    std::string_view const name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    // Some file systems leave d_type unknown; the entry is then looked up without following links,
    // so a link to a folder, or a failed lookup, counts as not a folder.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      isFolder = ::fstatat(m_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    }
    entries.push_back({FromUtf8(name), isFolder});
  }
  ::closedir(dir);
  return entries;
}

std::optional<OpenedFolder> OpenedFolder::OpenFolder(std::wstring const& name, Error* error) const {
  // The name is resolved relative to this folder, and only its last part is refused when it is a
  // link.
  int const fd = ::openat(m_fd, ToUtf8(name).c_str(), kFolderFlags);
  if (fd < 0) return Fail(error, "cannot open the folder " + ToUtf8(name)), std::nullopt;
  return OpenedFolder(fd);
}

std::optional<bool> OpenedFolder::IsReadOnly() const {
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) return std::nullopt;
  // Only the owner's write bit counts: mode 0555 is read-only, 0755 is not.
  return (info.st_mode & S_IWUSR) == 0;
}

bool OpenedFolder::ClearReadOnly(Error* error) const {
  struct stat info {};
  // Keeps the permission, set-id and sticky bits (07777) and adds the owner's write bit, so 0555
  // becomes 0755.
  if (::fstat(m_fd, &info) == 0 && ::fchmod(m_fd, (info.st_mode & 07777) | S_IWUSR) == 0) return true;
  return Fail(error, "cannot make the folder writable");
}

bool OpenedFolder::DeleteFile(std::wstring const& name, Error* error) const {
  // Flag 0 removes only non-folders; a folder name fails here and needs RemoveFolder.
  if (::unlinkat(m_fd, ToUtf8(name).c_str(), 0) == 0) return true;
  return Fail(error, "cannot delete " + ToUtf8(name));
}

bool OpenedFolder::RemoveFolder(std::wstring const& name, Error* error) const {
  if (::unlinkat(m_fd, ToUtf8(name).c_str(), AT_REMOVEDIR) == 0) return true;
  return Fail(error, "cannot remove the folder " + ToUtf8(name));
}

}  // namespace platform

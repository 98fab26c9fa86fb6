#pragma once
// Files and folders by path. Paths are wide texts built with "/"; every operation reports failure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace platform {

bool PathFileExists(std::wstring const& path);  // a file or a folder
bool IsDirectory(std::wstring const& path);
// Creates one folder; fails when it exists or its parent is missing.
[[nodiscard]] bool CreateDirectory(std::wstring const& path, Error* error = nullptr);
// Creates a folder and the parents it lacks (a final "/" is ignored); an existing folder is left as it is.
// Reports whether the folder exists afterwards.
bool CreateDirectoryWithParents(std::wstring const& path);
// Creates one folder that only its owner may enter (mode 0700); fails as CreateDirectory does.
[[nodiscard]] bool CreatePrivateDirectory(std::wstring const& path, Error* error = nullptr);
// Takes every permission of group and others from an existing folder; its owner's stay as they are.
[[nodiscard]] bool MakeDirectoryPrivate(std::wstring const& path, Error* error = nullptr);
// Copies a file. The new content is written beside the target and renamed into place, so a reader
// (or a process running the old file) never sees a torn file. The source's permission bits are kept.
[[nodiscard]] bool CopyFile(std::wstring const& from, std::wstring const& to, bool failIfExists,
                            Error* error = nullptr);
[[nodiscard]] bool DeleteFile(std::wstring const& path, Error* error = nullptr);
// Every entry of a folder, "." and ".." included; nullopt when the folder cannot be read.
std::optional<std::vector<std::wstring>> ListDirectory(std::wstring const& path);
// An entry of a folder as a listing shows it (OpenedFolder.h walks trees). A symbolic link is never a folder,
// whatever it points at.
struct FolderEntry {
  std::wstring name;
  bool isFolder = false;
};
// Removes an empty folder.
[[nodiscard]] bool RemoveDirectory(std::wstring const& path, Error* error = nullptr);
std::optional<std::uint64_t> GetFileSize(std::wstring const& path);
std::optional<std::string> ReadFileBytes(std::wstring const& path, Error* error = nullptr);
// Replaces a file's content whole (written beside it, then renamed). Fails on a file that is not
// writable, as an in-place write would.
[[nodiscard]] bool WriteFileAtomically(std::wstring const& path, std::string const& bytes,
                                       Error* error = nullptr);
// Appends bytes in one write to a file that this process holds exclusively for the moment of the
// write; fails when another writer holds it. A short write is undone, so the file keeps whole records.
[[nodiscard]] bool AppendExclusive(std::wstring const& path, std::string const& bytes, Error* error = nullptr);

// The folder part of a path (up to, not including, the last "/"); the path itself without one.
std::wstring ParentPath(std::wstring const& path);
// The part after the last "/".
std::wstring FileNamePart(std::wstring const& path);

}  // namespace platform

namespace platform {

// A file opened for writing at its end, created when missing; closed with the object.
class AppendingFile {
 public:
  static std::optional<AppendingFile> Open(std::wstring const& path, Error* error = nullptr);
  // Creates a new, empty file that only its owner may read and write (mode 0600); fails when anything is at
  // the path already, a symbolic link included (never followed).
  static std::optional<AppendingFile> CreateNew(std::wstring const& path, Error* error = nullptr);
  AppendingFile(AppendingFile&& other) noexcept : m_fd(other.m_fd), m_size(other.m_size) { other.m_fd = -1; }
  AppendingFile& operator=(AppendingFile&&) = delete;
  ~AppendingFile();

  // The file's size when it was opened.
  std::uint64_t SizeAtOpen() const { return m_size; }
  [[nodiscard]] bool Write(char const* data, std::size_t size, Error* error = nullptr);

 private:
  AppendingFile(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
  int m_fd;
  std::uint64_t m_size;
};

// Lets everyone read and run the file, and its owner write it (mode 0755).
[[nodiscard]] bool MakeExecutable(std::wstring const& path, Error* error = nullptr);

}  // namespace platform

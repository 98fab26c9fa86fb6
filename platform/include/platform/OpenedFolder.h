#pragma once
// A folder opened once. Its entries are listed, opened and deleted relative to the open folder, never by a
// path looked up again, and a symbolic link is never followed: a folder swapped for a link while a tree is
// walked cannot send the walk anywhere else.
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Files.h"

namespace platform {

class OpenedFolder {
 public:
  // Opens a folder; fails for a symbolic link at the path (whatever it points at) and for anything else
  // that is no folder.
  static std::optional<OpenedFolder> Open(std::wstring const& path, Error* error = nullptr);
  OpenedFolder(OpenedFolder&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  OpenedFolder& operator=(OpenedFolder&&) = delete;
  ~OpenedFolder();

  // Every entry but "." and ".."; a symbolic link is never a folder. nullopt when it cannot be read.
  std::optional<std::vector<FolderEntry>> List(Error* error = nullptr) const;
  // Opens the folder `name` inside this one; fails as Open does (a link put in its place included).
  std::optional<OpenedFolder> OpenFolder(std::wstring const& name, Error* error = nullptr) const;
  // Whether the owner lacks write permission on this folder; nullopt when it cannot be looked at.
  std::optional<bool> IsReadOnly() const;
  // Gives the owner write permission on this folder.
  [[nodiscard]] bool ClearReadOnly(Error* error = nullptr) const;
  // Deletes the entry `name` that is no folder: a file, or a link as a link.
  [[nodiscard]] bool DeleteFile(std::wstring const& name, Error* error = nullptr) const;
  // Removes the empty folder `name` (never a link's target).
  [[nodiscard]] bool RemoveFolder(std::wstring const& name, Error* error = nullptr) const;

 private:
  explicit OpenedFolder(int fd) : m_fd(fd) {}
  int m_fd;
};

}  // namespace platform

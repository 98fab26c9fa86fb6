#pragma once
// Zip archives held in memory: walk the members and extract them below a base folder.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace platform {

// The part of a member name that may be joined to a base folder. "\" counts as a separator as "/" does;
// a drive prefix ("C:"), leading separators, empty and "." parts, and everything up to and including the
// last ".." part are dropped. Empty when nothing is left.
std::wstring SafeMemberPath(std::wstring_view name);

class ZipArchive {
 public:
  virtual ~ZipArchive() = default;

  virtual std::size_t MemberCount() const = 0;
  // The name as stored, read as UTF-8.
  virtual std::wstring MemberName(std::size_t index) const = 0;
  virtual bool IsFolder(std::size_t index) const = 0;
  // Writes the member to baseFolder + "/" + SafeMemberPath(its name), creating the folders below the base
  // folder on the way. An existing file is replaced whole (the new one is renamed into place), the file
  // gets the member's time stamp and plain permissions (0644); a folder member only creates its folder.
  // Fails for a name with nothing left, a damaged member (its checksum is checked) or a missing base folder.
  [[nodiscard]] virtual bool ExtractMember(std::size_t index, std::wstring const& baseFolder,
                                           Error* error = nullptr) = 0;
};

// Opens the archive held in `bytes`, which must outlive the archive object; nullptr when they do not
// hold a zip archive.
std::unique_ptr<ZipArchive> OpenZipArchive(std::string_view bytes, Error* error = nullptr);

}  // namespace platform

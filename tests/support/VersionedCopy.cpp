/*
 * Writes a copy of a program whose version note carries another version text. It patches the bytes
 * in place, so the file keeps its size and layout, then checks that the note reads the new
 * version.
 */
#include "VersionedCopy.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/VersionNote.h"

namespace testsupport {

namespace fs = std::filesystem;

void CopyWithVersion(fs::path const& from, fs::path const& to, std::string const& version) {
  std::string image = ReadBytes(from);
  std::string const current = platform::FindVersionNote(image).value();
  ASSERT_LE(version.size(), current.size());
  // The note's owner name, padded to four bytes, is followed by the version text.
  std::string const owner(platform::kVersionNoteOwner, sizeof platform::kVersionNoteOwner);
  std::size_t const at = image.find(owner + std::string(3, '\0') + current);
  ASSERT_NE(at, std::string::npos);
  std::string padded = version;
  padded.resize(current.size(), '\0');
  // The version starts after the owner name and the three padding zeros used in the search above.
  image.replace(at + owner.size() + 3, padded.size(), padded);
  WriteBytes(to, image);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_EQ(platform::FindVersionNote(ReadBytes(to)), version);
}

}  // namespace testsupport

#pragma once
// The version text that the build writes into an ELF note of the executable, read back from any file
// without running it.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The note's owner name and type; the build's note and the reader agree on them.
inline constexpr char kVersionNoteOwner[] = "DidudaVx";
inline constexpr unsigned kVersionNoteType = 0x5658;  // "VX"

// The version text of an ELF image held in memory; nullopt when it is not ELF or has no version note.
std::optional<std::string> FindVersionNote(std::string_view image);
// nullopt for a missing or unreadable file as well.
std::optional<std::string> ReadVersionNote(std::wstring const& path);

}  // namespace platform

// The version text of this build as an ELF note (readelf -n shows it), so that the version of any copy
// of the program can be read from its file without running it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/VersionNote.h"

namespace {

constexpr std::size_t Pad4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

#define VX_NOTE_OWNER "DidudaVx"
static_assert(std::string_view(VX_NOTE_OWNER) == platform::kVersionNoteOwner);

struct VersionNote {
  std::uint32_t nameSize;
  std::uint32_t textSize;
  std::uint32_t type;
  char name[Pad4(sizeof VX_NOTE_OWNER)];
  char text[Pad4(sizeof VX_VERSION_TEXT)];
};

[[gnu::used, gnu::section(".note.diduda.version"), gnu::aligned(4)]] constexpr VersionNote kVersionNote = {
    sizeof VX_NOTE_OWNER, sizeof VX_VERSION_TEXT, platform::kVersionNoteType, VX_NOTE_OWNER, VX_VERSION_TEXT};

}  // namespace

#pragma once
// A PNG writer for pictures that must be saved quickly: 8-bit RGB, each row filtered by its left neighbour
// (cheap, and it shrinks a game's picture well), zlib at its fastest level.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::zlib {

// `rgb` holds `height` rows of `width` * 3 bytes. `write` gets the file's bytes in order and answers
// false to stop. False, with the reason in *error, when zlib or `write` failed.
bool EncodePng(std::uint8_t const* rgb, int width, int height,
               std::function<bool(void const* data, std::size_t size)> const& write, std::string* error);

}  // namespace platform::zlib

#pragma once
// Hashes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// MD5 of a file's whole content, read in blocks; nullopt when the file cannot be opened or read.
std::optional<Md5Digest> Md5OfFile(std::wstring const& path, Error* error = nullptr);
// MD5 of bytes held in memory.
Md5Digest Md5OfBytes(std::string_view bytes);

}  // namespace platform

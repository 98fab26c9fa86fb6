#pragma once
// The machine's network adapters.
#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// The hardware address of the first non-loopback interface (in interface-index order) that has a
// 6-byte address; nullopt when there is none.
std::optional<std::array<std::uint8_t, 6>> GetFirstAdapterAddress();

}  // namespace platform

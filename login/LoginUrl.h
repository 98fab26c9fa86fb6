#pragma once
// The login page's address: the configured address with the machine's adapter segment "mac/<MAC>/".
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace login {

// "00-1A-2B-3C-4D-5E"; empty without an address.
std::wstring FormatMacText(std::optional<std::array<std::uint8_t, 6>> const& address);
// The first adapter's address as text; empty when none can be read.
std::wstring GetMacAddressText();
// Appends "mac/M/" after a final "/", inserts it before the last "?", or appends "/mac/M/".
std::wstring BuildLoginUrl(std::wstring const& url, std::wstring const& mac);
std::wstring BuildLoginUrl(std::wstring const& url);

}  // namespace login

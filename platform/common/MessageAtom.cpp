#include "platform/MessageAtom.h"

#include <charconv>

namespace platform {
namespace {

constexpr std::string_view kMessagePrefix = "_VX_WM_";

}  // namespace

std::string MessageAtomName(UINT message) {
  return std::string(kMessagePrefix) + std::to_string(message);
}

std::optional<UINT> MessageOfAtomName(std::string_view name) {
  if (!name.starts_with(kMessagePrefix)) return std::nullopt;
  std::string_view const digits = name.substr(kMessagePrefix.size());
  // from_chars takes no blanks, signs or base prefixes and reports an overflow instead of throwing.
  UINT message = 0;
  auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), message);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return message;
}

}  // namespace platform

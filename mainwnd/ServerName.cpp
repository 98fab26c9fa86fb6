/*
 * Decodes the address, then returns what follows "svname" and one more character, up to any "/".
 * For example, "svname=S12/play" gives "S12"; no match gives an empty name.
 */
#include "mainwnd/ServerName.h"

#include "platform/Text.h"

namespace mainwnd {
std::wstring ServerNameFromGameUrl(std::wstring_view gameUrl) {
  std::wstring const decoded = platform::DecodePercentEscapes(gameUrl);
  std::size_t const at = decoded.find(L"svname");
  if (at == decoded.npos || at + 7 > decoded.size()) return {};
  std::wstring name = decoded.substr(at + 7);
  if (std::size_t const slash = name.find(L'/'); slash != name.npos) name.resize(slash);
  return name;
}

}  // namespace mainwnd

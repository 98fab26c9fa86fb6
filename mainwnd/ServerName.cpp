#include "mainwnd/ServerName.h"

#include "platform/Text.h"

namespace mainwnd {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::wstring DecodeUrlText(std::wstring_view text) {
  std::string const bytes = platform::ToUtf8(text);
  std::string decoded;
  decoded.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0 &&
        HexValue(bytes[i + 2]) >= 0) {
      decoded += char(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2]));
      i += 2;
    } else {
      decoded += bytes[i];
    }
  }
  return platform::FromUtf8(decoded);
}

std::wstring ServerNameFromGameUrl(std::wstring_view gameUrl) {
  std::wstring const decoded = DecodeUrlText(gameUrl);
  std::size_t const at = decoded.find(L"svname");
  if (at == decoded.npos || at + 7 > decoded.size()) return {};
  std::wstring name = decoded.substr(at + 7);
  if (std::size_t const slash = name.find(L'/'); slash != name.npos) name.resize(slash);
  return name;
}

std::wstring LoginSlotLabel(int slot) { return slot <= 1 ? std::wstring() : L" · 账号" + std::to_wstring(slot); }

}  // namespace mainwnd

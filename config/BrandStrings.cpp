/*
 * Keeps the branding texts in a number-to-text map built once per process on first use, from the
 * file DIDUDA_VX_BRANDING names when it can be read, else from the built-in STRING resource. Each
 * line is split into a number, checked as plain decimal, and a value, unescaped. Lookups cut each
 * stored value at its first NUL, and ReloadBrandStrings replaces the map in place.
 */
#include "config/BrandStrings.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/Files.h"
#include "platform/Resource.h"
#include "platform/Text.h"

namespace config {
namespace {

// A backslash that ends the text, or comes before a character other than 0, t, n or backslash, is
// kept as written, so "a\q" stays "a\q".
std::wstring Unescape(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (wchar_t const next = text[++i]) {
      case L'0': out += L'\0'; break;
      case L't': out += L'\t'; break;
      case L'n': out += L'\n'; break;
      case L'\\': out += L'\\'; break;
      default: out += L'\\'; out += next;
    }
  }
  return out;
}

std::optional<int> ParseNumber(std::wstring_view text) {
  // Nine digits at most, so the largest value, 999999999, fits in an int; no sign is accepted.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int number = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    number = number * 10 + (c - L'0');
  }
  return number;
}

StringTable LoadActiveTable() {
  if (char const* file = std::getenv("DIDUDA_VX_BRANDING"); file && *file) {
    platform::Error error;
    if (auto const content = platform::ReadFileBytes(platform::FromUtf8(file), &error))
      return ParseStringTable(*content);
    // A set but unreadable file falls back to the built-in table rather than to an empty one.
    std::fprintf(stderr, "DIDUDA_VX_BRANDING: %s; using the built-in branding\n", error.message.c_str());
  }
  return ParseStringTable(platform::FindResource("STRING", "table").value_or(""));
}

StringTable& ActiveTable() {
  static StringTable table = LoadActiveTable();
  return table;
}

}  // namespace

StringTable ParseStringTable(std::string_view utf8) {
  StringTable table;
  std::wstring const text = platform::FromUtf8(utf8);
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(L'\n', begin);
    if (end == std::wstring::npos) end = text.size();
    std::wstring_view line(text.data() + begin, end - begin);
    if (line.ends_with(L'\r')) line.remove_suffix(1);
    begin = end + 1;
    auto const tab = line.find(L'\t');
    if (line.starts_with(L'#') || tab == std::wstring_view::npos) continue;
    // A number that appears again replaces its earlier value, since the map entry is assigned.
    if (auto const number = ParseNumber(line.substr(0, tab))) table[*number] = Unescape(line.substr(tab + 1));
  }
  return table;
}

std::wstring ValueText(std::wstring_view stored) { return std::wstring(stored.substr(0, stored.find(L'\0'))); }

std::wstring LoadBrandString(int number) {
  auto const& table = ActiveTable();
  auto const found = table.find(number);
  return found == table.end() ? std::wstring() : ValueText(found->second);
}

void ReloadBrandStrings() { ActiveTable() = LoadActiveTable(); }

}  // namespace config

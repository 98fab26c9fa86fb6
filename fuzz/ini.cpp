// Settings files: the reader and the one-line writer, in memory and through a file.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "platform/Ini.h"
#include "platform/Text.h"

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f';
}

// A name or value as the program writes them: one line, no blanks around it, none of `forbidden`.
std::wstring Clean(std::wstring text, std::wstring_view forbidden) {
  std::erase_if(text,
                [&](wchar_t c) { return c == L'\r' || c == L'\n' || forbidden.find(c) != forbidden.npos; });
  while (!text.empty() && IsBlank(text.front())) text.erase(0, 1);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

bool IsQuoted(std::wstring_view value) {
  return value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
         value.back() == value.front();
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  auto const fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::string const& TempFile() {
  static std::string const path = [] {
    std::string pattern = "/tmp/vx-fuzz-ini-XXXXXX";
    int const fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::wstring const section = Clean(platform::FromUtf8(input.ConsumeRandomLengthString(40)), L"]");
  std::wstring key = Clean(platform::FromUtf8(input.ConsumeRandomLengthString(40)), L"=");
  // A line that starts with "[" is a section header, so no key starts with one.
  while (!key.empty() && (key.front() == L'[' || IsBlank(key.front()))) key.erase(0, 1);
  std::wstring const value = Clean(platform::FromUtf8(input.ConsumeRandomLengthString(300)), L"");
  std::wstring const otherSection = platform::FromUtf8(input.ConsumeRandomLengthString(40));
  std::wstring const otherKey = platform::FromUtf8(input.ConsumeRandomLengthString(40));
  std::string const bytes = input.ConsumeRemainingBytesAsString();
  std::wstring const content = platform::FromUtf8(bytes);

  // A value written reads back as written; every other value stays as it was.
  std::wstring const written = platform::SetIniValue(content, section, key, value);
  if (!IsQuoted(value)) VX_FUZZ_CHECK(platform::FindIniValue(written, section, key) == value);
  if (!SameName(section, otherSection) || !SameName(key, otherKey))
    VX_FUZZ_CHECK(platform::FindIniValue(written, otherSection, otherKey) ==
                  platform::FindIniValue(content, otherSection, otherKey));

  // Through a file: the value seen is the in-memory one (a byte-order mark skipped), cut at 259 characters.
  { std::ofstream(TempFile(), std::ios::binary | std::ios::trunc) << bytes; }
  std::wstring const fromFile =
      platform::GetPrivateProfileString(otherSection, otherKey, L"-", platform::FromUtf8(TempFile()));
  VX_FUZZ_CHECK(fromFile.size() < platform::kProfileValueBuffer);
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  auto const expected = platform::FindIniValue(platform::FromUtf8(body), otherSection, otherKey);
  VX_FUZZ_CHECK(expected
                    ? std::wstring_view(*expected).substr(0, platform::kProfileValueBuffer - 1) == fromFile
                    : fromFile == L"-");
  return 0;
}

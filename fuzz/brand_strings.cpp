// String-table texts (the built-in branding, or the file that DIDUDA_VX_BRANDING names).
#include <string>

#include "FuzzCheck.h"
#include "config/BrandStrings.h"
#include "platform/Text.h"

namespace {

// Writes a table in the file format, every value escaped, lines ending in CR LF (so a value that ends
// in CR keeps it).
std::string WriteTable(config::StringTable const& table) {
  std::wstring text;
  for (auto const& [number, value] : table) {
    text += std::to_wstring(number) + L"\t";
    for (wchar_t c : value) {
      switch (c) {
        case L'\0':
          text += L"\\0";
          break;
        case L'\t':
          text += L"\\t";
          break;
        case L'\n':
          text += L"\\n";
          break;
        case L'\\':
          text += L"\\\\";
          break;
        default:
          text += c;
      }
    }
    text += L"\r\n";
  }
  return platform::ToUtf8(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const file(reinterpret_cast<char const*>(data), size);
  config::StringTable const table = config::ParseStringTable(file);
  for (auto const& [number, value] : table) {
    VX_FUZZ_CHECK(number >= 0);
    std::wstring const text = config::ValueText(value);
    VX_FUZZ_CHECK(text.find(L'\0') == std::wstring::npos && value.starts_with(text));
  }
  // Whatever was read is written back and read again unchanged.
  VX_FUZZ_CHECK(config::ParseStringTable(WriteTable(table)) == table);
  return 0;
}

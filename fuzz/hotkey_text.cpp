// Hotkey texts from the settings file ("Ctrl+Shift+A").
#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <vector>

#include "FuzzCheck.h"
#include "mainwnd/Hotkeys.h"
#include "platform/Text.h"

namespace {

mainwnd::HotkeyNameTable const& Table() {
  static mainwnd::HotkeyNameTable const table = mainwnd::MakeHotkeyNameTable();
  return table;
}

bool IsTableCode(std::uint32_t key) {
  for (auto const& [name, code] : Table())
    if (code == key) return true;
  return false;
}

// A text written from modifiers and a key name reads back as both; key names with a "+" cannot be written
// this way (the text is split at every "+").
void CheckRoundTrip(FuzzedDataProvider& input) {
  std::vector<std::pair<std::wstring, std::uint32_t>> names;
  for (auto const& entry : Table())
    if (entry.first.find(L'+') == std::wstring::npos) names.push_back(entry);
  auto const& [name, code] = names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
  std::uint32_t const modifiers = input.ConsumeIntegralInRange<std::uint32_t>(0, 7);
  std::wstring text;
  for (auto const& [bit, word] : {std::pair{1u, L"Alt+"}, {2u, L"Ctrl+"}, {4u, L"Shift+"}})
    if (modifiers & bit) text += word;
  VX_FUZZ_CHECK((mainwnd::ParseHotkeyText(Table(), text + name) == mainwnd::HotkeyCode{modifiers, code}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  CheckRoundTrip(input);
  std::wstring const text = platform::FromUtf8(input.ConsumeRemainingBytesAsString());
  auto const code = mainwnd::ParseHotkeyText(Table(), text);
  VX_FUZZ_CHECK(code.modifiers <= 7);
  VX_FUZZ_CHECK(code.key == 0 || IsTableCode(code.key));
  // Modifiers are only ever read before a "+".
  if (text.find(L'+') == std::wstring::npos) VX_FUZZ_CHECK(code.modifiers == 0);
  return 0;
}

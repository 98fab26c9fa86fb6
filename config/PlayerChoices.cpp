/*
 * Reads and writes the sound and zoom choices in the settings file's "Setting" section; each read
 * goes through a parser, and text it cannot use gives the default.
 */
#include "config/PlayerChoices.h"

#include <string>

#include "config/PageZoom.h"
#include "config/Settings.h"
#include "platform/Debug.h"

namespace config {
namespace {

constexpr wchar_t kSection[] = L"Setting";

template <typename T>
T ReadOrDefault(wchar_t const* key, T fallback, std::optional<T> (*parse)(std::wstring_view), wchar_t const* why) {
  std::wstring const text = ReadSetting(kSection, key, L"");
  // A missing key reads as empty and gives the default with no debug line; only text that fails to
  // parse logs one.
  if (text.empty()) return fallback;
  if (auto const value = parse(text)) return *value;
  platform::OutputDebugString(L"settings: " + std::wstring(key) + L"=\"" + text + L"\" " + why +
                              L"; the default is taken");
  return fallback;
}

}  // namespace

std::optional<bool> ParseSoundOff(std::wstring_view text) {
  if (text == L"1") return true;
  if (text == L"0") return false;
  return std::nullopt;
}

std::optional<int> ParseZoomPercent(std::wstring_view text) {
  // Four digits at most keeps the sum small; leading zeros pass, so "0100" reads as 100.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int percent = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    percent = percent * 10 + (c - L'0');
  }
  if (percent < kZoomSteps.front() || percent > kZoomSteps.back()) return std::nullopt;
  return percent;
}

bool ReadSoundOff() { return ReadOrDefault<bool>(L"soundoff", false, ParseSoundOff, L"is neither 0 nor 1"); }

int ReadZoomPercent() {
  return ReadOrDefault<int>(L"zoom", kZoomNone, ParseZoomPercent, L"is no zoom from 50 to 300 percent");
}

bool WriteSoundOff(bool off) { return WriteSetting(kSection, L"soundoff", off ? L"1" : L"0"); }

// The percent is written as given; a value outside 50 to 300 reads back as the default.
bool WriteZoomPercent(int percent) { return WriteSetting(kSection, L"zoom", std::to_wstring(percent)); }

}  // namespace config

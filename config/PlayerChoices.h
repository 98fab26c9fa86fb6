#pragma once
// What the player changes while playing and the settings file keeps for the next start, in its [Setting]
// section: the game's sound (soundoff) and the game page's zoom (zoom, in percent). A value that is missing
// gives the default; one that makes no sense gives the default and a debug line.
#include <optional>
#include <string_view>

namespace config {

// "1" is silent, "0" has sound; nothing else is a value.
std::optional<bool> ParseSoundOff(std::wstring_view text);
// A whole number of percent from the smallest zoom step to the largest.
std::optional<int> ParseZoomPercent(std::wstring_view text);

bool ReadSoundOff();  // default: sound on
int ReadZoomPercent();  // default: 100
// Each rewrites the settings file whole (a new file renamed into place); false when it could not.
bool WriteSoundOff(bool off);
bool WriteZoomPercent(int percent);

}  // namespace config

#pragma once
// The player learns once, in the game's window, that its pages run without their sandbox here. Once per data
// folder: a file there remembers that the player was told (where it cannot be written, the player is told at
// every start).
#include <string>

namespace gameframe {

inline constexpr wchar_t kUnsandboxedNotice[] = L"本机无法为网页启用沙箱，游戏网页未经隔离运行";

// The notice to show now, or nothing: the pages run in their sandbox, or the player of this data folder
// ("…/" with its slash) was told before. Says on the debug channel which it is.
std::wstring TakeSandboxNotice(std::wstring const& dataFolder);

}  // namespace gameframe

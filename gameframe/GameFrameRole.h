#pragma once
// The game-frame process's role.
#include <cstdint>
#include <string>

namespace gameframe {

// Creates and shows the frame in the main window `frameWnd`; true when a frame window exists, so that
// the process runs its message loop until the frame closes.
bool StartGameFrame(std::int32_t frameWnd, std::wstring const& gameUrl);

}  // namespace gameframe

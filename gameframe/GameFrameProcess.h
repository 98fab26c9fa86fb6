#pragma once
// Starting the game-frame process: a second copy of the program that embeds the game page into the
// main window.
#include <functional>
#include <string>

#include "platform/WinTypes.h"

namespace gameframe {

// "\"<program>\" -frameWnd=<handle> -gameurl=<address>", cut at 1024 characters.
std::wstring BuildFrameCommandLine(std::wstring const& program, platform::HWND frameWnd, std::wstring const& gameUrl);
// Starts the process (never through a shell) and does not wait for it; failure is not reported. `onExit`
// runs on the user-interface thread once the process has ended, with its wait status.
void StartGameFrameProcess(platform::HWND frameWnd, std::wstring const& gameUrl,
                           std::function<void(int status)> onExit = {});

}  // namespace gameframe

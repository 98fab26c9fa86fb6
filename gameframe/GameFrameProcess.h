#pragma once
// Starting the game-frame process: a second copy of the program that embeds the game page into the
// main window.
#include <string>

#include "platform/WinTypes.h"

namespace gameframe {

// "\"<program>\" -frameWnd=<handle> -gameurl=<address>", cut at 1024 characters.
std::wstring BuildFrameCommandLine(std::wstring const& program, platform::HWND frameWnd, std::wstring const& gameUrl);
// Starts the process (never through a shell) and does not wait for it; failure is not reported.
void StartGameFrameProcess(platform::HWND frameWnd, std::wstring const& gameUrl);

}  // namespace gameframe

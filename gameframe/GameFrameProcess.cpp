/*
 * Builds the frame's command line from this program's own path, the main window handle and the
 * game address. It then starts that process, watched only when a callback is given.
 */
#include "gameframe/GameFrameProcess.h"

#include "platform/Process.h"
#include "platform/Text.h"

namespace gameframe {

std::wstring BuildFrameCommandLine(std::wstring const& program, platform::HWND frameWnd, std::wstring const& gameUrl) {
  // The handle is narrowed to 32 bits and printed as a signed value: 0xFFFFFFFE becomes -2.
  std::wstring commandLine = platform::FormatText(L"\"%ls\" -frameWnd=%ld -gameurl=%ls", program.c_str(),
                                                  long(std::int32_t(frameWnd)), gameUrl.c_str());
  // A long address is cut, so the end of the -gameurl value can be lost.
  if (commandLine.size() > 1024) commandLine.resize(1024);
  return commandLine;
}

void StartGameFrameProcess(platform::HWND frameWnd, std::wstring const& gameUrl,
                           std::function<void(int status)> onExit) {
  std::wstring const commandLine = BuildFrameCommandLine(platform::GetModuleFileName(), frameWnd, gameUrl);
  if (onExit)
    (void)platform::StartWatchedProcess(L"", commandLine, std::move(onExit));
  else
    (void)platform::StartProcess(L"", commandLine);
}

}  // namespace gameframe

// The raw command line: which role the process takes, and the game frame's window id and address.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzCheck.h"
#include "platform/Text.h"
#include "startup/RoleSelection.h"

using startup::FirstRole;

namespace {

// Any text: the address, when there is one, is a tail of the command line after "-gameurl=".
void CheckAnyText(std::wstring const& commandLine) {
  (void)startup::SelectFirstRole(commandLine);
  auto const arguments = startup::ParseFrameArguments(commandLine);
  if (!arguments.gameUrl.empty()) {
    VX_FUZZ_CHECK(commandLine.ends_with(arguments.gameUrl));
    VX_FUZZ_CHECK(
        commandLine.substr(0, commandLine.size() - arguments.gameUrl.size()).ends_with(L"-gameurl="));
  }
  if (arguments.frameWnd != 0) VX_FUZZ_CHECK(commandLine.find(L"-frameWnd=") != std::wstring::npos);
}

// The command line the main window builds for the frame process reads back as it was written, whatever
// the address holds; such a line is never taken for the uninstall confirmation, even when it ends in "-u".
void CheckFrameLine(std::int32_t frameWnd, std::wstring const& gameUrl) {
  std::wstring const commandLine =
      L"/opt/x/diduda-vx -frameWnd=" + std::to_wstring(frameWnd) + L" -gameurl=" + gameUrl;
  VX_FUZZ_CHECK((startup::ParseFrameArguments(commandLine) == startup::FrameArguments{frameWnd, gameUrl}));
  VX_FUZZ_CHECK(startup::SelectFirstRole(commandLine) == FirstRole::FrameOrLauncher);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto const frameWnd = input.ConsumeIntegral<std::int32_t>();
  std::wstring const gameUrl = platform::FromUtf8(input.ConsumeRandomLengthString());
  CheckFrameLine(frameWnd, gameUrl);
  CheckAnyText(platform::FromUtf8(input.ConsumeRemainingBytesAsString()));
  return 0;
}

// Test helper: a program that runs one version check at start, as the login page will. The build signs
// it like the program, so it can hand over to what the demo platform offers. Exit code 3: no hand-off.
// Started with "-d <path>" it runs replace mode instead, as the program does.
//
// Two environment variables let tests put another file in place at the worst moment:
//   VX_TEST_SWAP_BEFORE_START=FILE   renamed over the download after its check, right before the start
//   VX_TEST_SWAP_OWN_FILE=FILE       in replace mode, renamed over this program's own path first
#include <cstdio>
#include <cstdlib>

#include "platform/Process.h"
#include "platform/Text.h"
#include "update/ReplaceMode.h"
#include "update/Updater.h"

namespace {

void RenameOver(char const* from, std::wstring const& to) {
  if (std::rename(from, platform::ToUtf8(to).c_str()) != 0) std::perror("rename");
}

}  // namespace

int main(int argc, char** argv) {
  platform::InitCommandLine(argc, argv);
  std::wstring const commandLine = platform::GetCommandLine();
  if (commandLine.starts_with(L"-d")) {
    if (char const* file = std::getenv("VX_TEST_SWAP_OWN_FILE"))
      RenameOver(file, platform::GetModuleFileName());
    update::RunReplaceMode(commandLine);
    std::puts("replace mode failed");
    return 4;
  }
  update::UpdaterHooks hooks;
  if (char const* file = std::getenv("VX_TEST_SWAP_BEFORE_START"))
    hooks.handOff = [file](platform::OpenedProgram const& download, std::wstring const& target) {
      RenameOver(file, download.Path());
      return update::HandOff(download, target);
    };
  update::CheckForUpdate(hooks);
  std::puts("no hand-off");
  return 3;
}

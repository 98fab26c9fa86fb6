#include "platform/Debug.h"
#include "platform/OpenedProgram.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "update/Updater.h"

namespace update {

bool HandOff(platform::OpenedProgram const& download, std::wstring const& targetExe) {
  platform::Error error;
  // The download arrives as a plain file; replace mode keeps these bits when it copies itself.
  bool const started = download.MakeExecutable(&error) && download.Start(L"-d " + targetExe, nullptr, &error);
  if (!started) {
    // Ending now would leave the player with no program at all; the launcher goes on instead.
    platform::OutputDebugString(L"update: the download cannot be started: " +
                                platform::FromUtf8(error.message));
    return false;
  }
  platform::ExitProcess(0);
}

}  // namespace update

#include "update/ReplaceMode.h"

#include <exception>

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "update/FileUtils.h"
#include "update/UpdateLog.h"

namespace update {
namespace {

// What this process runs, opened as a file: its own image, also when the file it was started from has
// since been replaced or deleted (then the path names another file, or none).
constexpr wchar_t kOwnImage[] = L"/proc/self/exe";

// Copies this program over the target and starts it. The copy is written beside the target and renamed
// into place, so the launcher that may still be running the old file, or a player starting it right now,
// never sees a torn executable. Returns on failure.
void ReplaceAndStart(std::wstring const& target) {
  platform::Error error;
  if (!platform::CopyFile(kOwnImage, target, false, &error)) {
    WriteUpdateLog(platform::FormatText(L"Update failure.Error Code:%ld", static_cast<long>(error.code)));
    WriteUpdateLog(kLogSeparator);
    return;
  }
  std::wstring md5;
  GetFileMd5(target, md5);
  WriteUpdateLog(L"Finish download,current file md5=" + md5);
  WriteUpdateLog(L"Update success.Current Version:" + GetFileVersionText(target));
  WriteUpdateLog(kLogSeparator);
  // The installed program gets its own path as command line, so it starts as a launcher.
  if (platform::StartProcess(target, target, nullptr, &error)) platform::ExitProcess(0);
  // The copy is in place, but nothing runs it: rather than leave the player with nothing, this process
  // goes on as the launcher.
  platform::OutputDebugString(L"update: the replaced program cannot be started: " +
                              platform::FromUtf8(error.message));
}

}  // namespace

void RunReplaceMode(std::wstring const& commandLine) {
  if (commandLine == L"-d") return;
  try {
    ReplaceAndStart(commandLine.size() > 3 ? commandLine.substr(3) : std::wstring());
  } catch (std::exception const& e) {
    WriteUpdateLogFailure(L"Try Commond -d Exception", platform::FromUtf8(e.what()));
  }
}

}  // namespace update

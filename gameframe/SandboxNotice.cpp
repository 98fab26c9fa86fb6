#include "gameframe/SandboxNotice.h"

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/WebSandbox.h"

namespace gameframe {

namespace {
constexpr wchar_t kToldFile[] = L"sandbox-off.told";
}  // namespace

std::wstring TakeSandboxNotice(std::wstring const& dataFolder) {
  auto const why = platform::WhyPagesRunUnsandboxed();
  if (!why) return {};
  std::wstring const told = dataFolder + kToldFile;
  if (platform::PathFileExists(told)) {
    platform::OutputDebugString(L"web sandbox: the player was told before (" + told + L")");
    return {};
  }
  // A data folder that keeps no record means the notice at every start, which is better than none.
  platform::Error error;
  if (!platform::WriteFileAtomically(told, *why + "\n", &error))
    platform::OutputDebugString(L"web sandbox: " + told +
                                L" cannot be written, so the player is told again next "
                                L"time: " +
                                platform::FromUtf8(error.message));
  return kUnsandboxedNotice;
}

}  // namespace gameframe

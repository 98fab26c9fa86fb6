#include "SharedMemory.h"

#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/WebBrowser.h"

namespace platform {
namespace {

// JavaScriptCore reads its options from the environment when a process starts, and the web processes get
// this process's environment (through bubblewrap too). WebKit gives a cross-origin-isolated document a web
// process of its own, but WebKitGTK turns shared memory on in none of them, and the option is the whole
// process's: with it, every page of the process has SharedArrayBuffer, isolated or not
// (crossOriginIsolated still tells them apart).
constexpr char kOption[] = "JSC_useSharedArrayBuffer";

}  // namespace

void LetPagesShareMemory() {
  static bool const done = [] {
    // A value the player set stays: "0" keeps shared memory off.
    g_setenv(kOption, "1", FALSE);
    OutputDebugString(L"web pages: " + FromUtf8(kOption) + L"=" + FromUtf8(g_getenv(kOption)));
    return true;
  }();
  (void)done;
}

void webkit::KeepFromOtherPrograms(GAppLaunchContext* context) { g_app_launch_context_unsetenv(context, kOption); }

}  // namespace platform

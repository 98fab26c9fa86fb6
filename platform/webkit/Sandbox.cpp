#include "Sandbox.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/WebSandbox.h"

namespace platform::webkit {
namespace {

// WebKit's own switch for developers, which wins over a context's setting; "0" leaves the sandbox on.
constexpr char kWebKitSwitch[] = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

bool SwitchedOff() {
  char const* value = std::getenv(kWebKitSwitch);
  return value && *value && std::string_view(value) != "0";
}

struct Check {
  std::mutex mutex;
  std::optional<WebSandboxCheck> check;
};

Check& TheCheck() {
  static Check check;
  return check;
}

// Why this process's web pages run without the sandbox; said once on the debug channel.
std::optional<std::string> const& WhyUnsandboxed() {
  static std::optional<std::string> const why = [] {
    std::optional<std::string> reason;
    if (SwitchedOff()) {
      reason = std::string(kWebKitSwitch) + " is set";
    } else {
      StartSandboxCheck();
      std::lock_guard lock(TheCheck().mutex);
      if (auto const& failure = TheCheck().check->Answer())
        reason = "bubblewrap cannot run here: " + *failure;
    }
    if (reason) OutputDebugString(L"web sandbox: off, " + FromUtf8(*reason));
    return reason;
  }();
  return why;
}

// Whether a context of this process was given its sandbox, or was not.
std::atomic<bool>& Decided() {
  static std::atomic<bool> decided{false};
  return decided;
}

}  // namespace

void StartSandboxCheck() {
  if (SwitchedOff()) return;
  std::lock_guard lock(TheCheck().mutex);
  if (!TheCheck().check) TheCheck().check.emplace();
}

void SandboxWebProcesses(WebKitWebContext* context) {
  Decided() = true;
  // A context's sandbox cannot change once it has started a web process (the shared default context may
  // have).
  if (webkit_web_context_get_sandbox_enabled(context) || WhyUnsandboxed()) return;
  // The sandbox needs no path of ours: cookies, web storage, IndexedDB, the HTTP cache and downloads are the
  // network process's, which runs outside it, and pages' icons are this process's.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace platform::webkit

namespace platform {

std::optional<std::string> WhyPagesRunUnsandboxed() {
  if (!webkit::Decided()) return std::nullopt;
  return webkit::WhyUnsandboxed();
}

}  // namespace platform

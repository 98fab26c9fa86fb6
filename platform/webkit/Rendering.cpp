/*
 * Chooses how web views draw. An "always" or "never" setting forces the acceleration policy.
 * Otherwise the choice rests on whether some /dev/dri render node can be opened for reading and
 * writing: with one, no policy is returned and WebKit keeps its own; without one, acceleration is
 * turned off. WebViewsMayUseGl derives its answer from that same choice.
 */
#include "Rendering.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::webkit {
namespace {

enum class Compositing { Auto, Always, Never };

// Matching is exact and case-sensitive: "Always", an empty string or an unset variable all fall to
// Auto.
Compositing ParseCompositing(std::string_view setting) {
  if (setting == "always") return Compositing::Always;
  if (setting == "never") return Compositing::Never;
  return Compositing::Auto;
}

// Whether a DRM render node (/dev/dri/renderD*) exists that this process may open for reading and writing.
bool HasUsableRenderNode() {
  DIR* folder = opendir("/dev/dri");
  if (!folder) return false;
  bool usable = false;
  while (dirent* entry = readdir(folder)) {
    // Only the first seven characters are compared, so "renderD128" counts and "card0" is skipped.
    if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
    std::string const path = std::string("/dev/dri/") + entry->d_name;
    if (access(path.c_str(), R_OK | W_OK) == 0) {
      usable = true;
      break;
    }
  }
  closedir(folder);
  return usable;
}

}  // namespace

std::optional<WebKitHardwareAccelerationPolicy> AccelerationPolicy() {
  char const* setting = std::getenv("DIDUDA_VX_COMPOSITING");
  switch (ParseCompositing(setting ? setting : "")) {
    case Compositing::Always: return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    case Compositing::Never: return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    case Compositing::Auto: break;
  }
  // Static, so /dev/dri is scanned once per process, on the first Auto call. The environment
  // variable is still read on every call.
  static bool const gpu = HasUsableRenderNode();
  if (gpu) return std::nullopt;
  return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

bool WebViewsMayUseGl() {
  auto const policy = AccelerationPolicy();
  // Returns true for no policy (WebKit decides) and for Always.
  return !policy || *policy != WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace platform::webkit

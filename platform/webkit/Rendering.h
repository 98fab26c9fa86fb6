#pragma once
// How web views draw: with WebKit's accelerated compositing where the machine has a GPU, without it where
// rendering would fall back to a software GL. On a machine without a GPU, composited rendering through the
// software GL draws the game at a third of the frame rate and with twice the memory of drawing without it
// (bench/README.md, "Compositing").
#include <webkit2/webkit2.h>

#include <optional>

namespace platform::webkit {

// The policy for new web views, from DIDUDA_VX_COMPOSITING ("always" or "never"; anything else lets the
// machine decide) and whether a DRM render node can be opened; none leaves WebKit's own.
std::optional<WebKitHardwareAccelerationPolicy> AccelerationPolicy();

}  // namespace platform::webkit

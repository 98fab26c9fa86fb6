#pragma once
// How web views draw: with WebKit's accelerated compositing where the machine has a GPU, without it where
// rendering would fall back to a software GL. On a machine without a GPU, composited rendering through the
// software GL draws the game at a third of the frame rate and with twice the memory of drawing without it
// (bench/README.md, "Compositing").
#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>

namespace platform::webkit {

enum class Compositing { Auto, Always, Never };

// "always" and "never" force a choice; anything else, including an unset value, means Auto.
Compositing ParseCompositing(std::string_view setting);

// Whether a DRM render node (/dev/dri/renderD*) exists that this process may open for reading and writing.
bool HasUsableRenderNode();

// The policy for new web views, from DIDUDA_VX_COMPOSITING and the machine; none leaves WebKit's own.
std::optional<WebKitHardwareAccelerationPolicy> AccelerationPolicy();

}  // namespace platform::webkit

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

// Whether this process's web views may draw with GL: false where the policy above turns compositing off.
bool WebViewsMayUseGl();

// Where the web views draw without GL, the user-interface process stays off GL altogether: GTK starts
// without it, and EGL finds no driver here, so the software GL driver (with the compiler it loads, about
// 8 MiB of pages written at load time) is never loaded into this process; the web page's own processes
// still get it. Call before GTK starts, then AfterGtkStarted with what this returned. False where it did
// nothing: the web views may use GL, or the player set GDK_GL or the EGL driver list.
bool KeepUserInterfaceOffGl();
void AfterGtkStarted(bool offGl);

}  // namespace platform::webkit

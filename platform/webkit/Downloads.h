#pragma once
// Downloads that pages start: the player chooses where each one goes, and a frame of another site starts none.
#include <webkit2/webkit2.h>

namespace platform::webkit {

// Handles the downloads of every web view of the context (once per context, however often it is called).
void WatchDownloads(WebKitWebContext* context);

}  // namespace platform::webkit

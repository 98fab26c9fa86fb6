#pragma once
// The one WebKit context of the process, with the website data folders that ConfigureWebData named.
#include <webkit2/webkit2.h>

namespace platform::webkit {

// Made on first use, on the user-interface thread.
WebKitWebContext* SharedWebContext();

}  // namespace platform::webkit

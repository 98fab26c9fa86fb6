#pragma once
// Shared memory (SharedArrayBuffer, Atomics.wait in workers) for the pages' threads, as a game built for
// threads finds it in a browser tab.
#include <gio/gio.h>

namespace platform::webkit {

// Leaves the option out of a program that the desktop starts for us (a mail program, a browser), whose own
// pages are none of ours.
void KeepFromOtherPrograms(GAppLaunchContext* context);

}  // namespace platform::webkit

#pragma once
// Shared memory (SharedArrayBuffer, Atomics.wait in workers) for the pages' threads, as a game built for
// threads finds it in a browser tab.
#include <gio/gio.h>

namespace platform::webkit {

// Turns JavaScriptCore's shared memory on for every web process this process starts. Once per process;
// call it before the first web context, while the process has no other thread (it changes the environment).
void LetPagesShareMemory();

// Leaves the option out of a program that the desktop starts for us (a mail program, a browser), whose own
// pages are none of ours.
void KeepFromOtherPrograms(GAppLaunchContext* context);

}  // namespace platform::webkit

#pragma once
// The web pages' processes of a context run in bubblewrap's sandbox wherever this machine can run it.
#include <webkit2/webkit2.h>

namespace platform::webkit {

// Starts the check whether bubblewrap can run here, so that it runs while the process starts; the first
// context takes its answer (and starts it, when nothing did). Any thread.
void StartSandboxCheck();

// Call before the context starts its first web process. Where bubblewrap cannot make the sandbox's
// namespaces, the processes run without it and the debug channel says why, once per process.
void SandboxWebProcesses(WebKitWebContext* context);

}  // namespace platform::webkit

/*
 * Asks the web layer to drop its unused data, logs when something still uses it, and hands freed
 * heap back in either case.
 */
#include "mainwnd/IdleMemory.h"

#include "platform/Debug.h"
#include "platform/Memory.h"
#include "platform/WebBrowser.h"

namespace mainwnd {

void ReleaseIdleMemory() {
  if (!platform::ReleaseUnusedWebData())
    platform::OutputDebugString(L"memory: a web view or a cache cleaning still uses the web context\n");
  platform::ReleaseFreeMemory();
}

}  // namespace mainwnd

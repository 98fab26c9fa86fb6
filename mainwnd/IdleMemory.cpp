#include "mainwnd/IdleMemory.h"

#include "platform/Debug.h"
#include "platform/Memory.h"
#include "platform/WebBrowser.h"

namespace mainwnd {

void ReleaseIdleMemory() {
  if (!platform::ReleaseUnusedWebData())
    platform::OutputDebugString(L"memory: the web context is still in use (a web view or a cache cleaning)\n");
  platform::ReleaseFreeMemory();
}

}  // namespace mainwnd

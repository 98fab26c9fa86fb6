#include "install/Uninstall.h"

#include <cstdio>

namespace install {

// The uninstall needs the skinned confirmation box; until it exists both stages remove nothing.
void RunUninstallConfirm() {
  std::fputs("diduda-vx: the uninstall confirmation is not part of this build yet; nothing was removed\n", stderr);
}

void RunUninstallCleanup(std::wstring const&) {
  std::fputs("diduda-vx: the uninstall cleanup is not part of this build yet; nothing was removed\n", stderr);
}

}  // namespace install

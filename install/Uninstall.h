#pragma once
// The two stages of the uninstall: the confirmation (command line ending in "-u") and the cleanup by a
// temporary copy (command line "-u <program path>").
#include <string>

namespace install {

void RunUninstallConfirm();
void RunUninstallCleanup(std::wstring const& commandLine);

}  // namespace install

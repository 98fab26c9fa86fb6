#pragma once
// The two stages of the uninstall: the confirmation (command line ending in "-u") and the cleanup by a
// temporary copy (command line "-u <program path>"). A running program cannot delete its own file, so the
// first stage hands the removal to a copy of itself in the cache folder.
#include <string>

namespace install {

// Asks the player; on OK copies this program to the temporary uninstall copy (application data +
// string 120), starts that copy with "-u <own path>" and removes the machine-wide uninstall entry.
void RunUninstallConfirm();
// The same for a given own program path (the running executable's, for RunUninstallConfirm).
void RunUninstallConfirmFor(std::wstring const& ownProgram);
// Moves the launcher entries and the res folder next to the program to the trash, deletes the program
// for good and removes the menu folders that are left empty.
void RunUninstallCleanup(std::wstring const& commandLine);

}  // namespace install

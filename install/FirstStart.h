#pragma once
// The first-start routine, run at every start of the launcher: the data folder, the default data, the
// launcher entries, the uninstall entries and an installed copy at least as new as the running program.
namespace install {

// Every step goes on after a failed one; what failed stays missing until the next start tries again.
void EnsureInstalled();

}  // namespace install

#pragma once
// The first-start routine, run at every start of the launcher: the data folder, the default data, the
// launcher entries, the uninstall entries and an installed copy at least as new as the running program.
namespace install {

// Every step goes on after a failed one; what failed stays missing until the next start tries again.
void EnsureInstalled();

// EnsureInstalled on a worker thread of lower priority, so the login page's processes start without waiting
// for the copies; one run at a time. WaitForFirstStart returns when it is done: what reads the
// installed files or ends the program waits for it first.
void StartFirstStart();
void WaitForFirstStart();

}  // namespace install

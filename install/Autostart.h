#pragma once
// Starting with the desktop session: an autostart entry that runs the installed copy as the menu's launcher
// does, there while the settings say so ([Setting] autostart "1") and gone otherwise.
#include <string>

namespace install {

// Makes the entry match the settings: written (as the menu's launcher entry, in the autostart folder) for
// "1", removed for anything else. Says on the debug channel when it could not.
void ApplyAutostart(std::wstring const& installed);
// The same for the installed copy of the running program: the data folder + this program's file name, where
// the first start puts it.
void ApplyAutostart();
// Removes the entry, whatever the settings say (the uninstall).
void RemoveAutostart();

}  // namespace install

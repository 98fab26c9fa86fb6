#pragma once
// The program's entry in the lists of installed programs: machine-wide (for every user; only root may
// write it) and the per-user copy in the framework profile, both under kUninstallKeyName.
#include <string>
#include <utility>
#include <vector>

namespace install {

// Path, DisplayName (string 102), Publisher (string 125) and UninstallString ("\"<path>\" -u").
std::vector<std::pair<std::wstring, std::wstring>> UninstallValues(std::wstring const& installedPath);

// Writes the machine-wide entry only when this process may change the list and the entry is new; an
// existing entry is left as it is, whatever path it holds.
void WriteMachineUninstallEntry(std::wstring const& installedPath);
// Writes the per-user values when the profile's "Path" differs from the installed path.
void WriteUserUninstallEntry(std::wstring const& installedPath);
// Deletes the machine-wide entry (when this process may change the list).
void RemoveMachineUninstallEntry();

}  // namespace install

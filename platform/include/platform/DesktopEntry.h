#pragma once
// Launchers on the desktop and in the menu: freedesktop desktop entry files (".desktop").
#include <string>
#include <vector>

#include "platform/Error.h"

namespace platform {

struct DesktopEntry {
  std::wstring name;                    // what the desktop or the menu shows
  std::wstring program;                 // absolute path of the program to run
  std::vector<std::wstring> arguments;  // each passed to the program as one argument, unchanged
  std::wstring icon;                    // absolute path of an icon file; empty: the desktop's default
};

// The Exec value that runs the program with exactly these arguments: an argument with a reserved character
// is put in double quotes with '"', '`', '$' and '\' escaped, every '%' is doubled, and the value is then
// escaped as a string value ('\' doubled, line breaks and tabs as \n, \t, \r).
std::string ExecValue(std::wstring const& program, std::vector<std::wstring> const& arguments);
// The file's text: one [Desktop Entry] group with Type, Name, Exec, Icon (when given), Terminal=false and
// the Game category.
std::string DesktopEntryText(DesktopEntry const& entry);
// Writes the file whole (replacing an existing one) and makes it executable: desktops run launchers on the
// desktop only from executable files.
[[nodiscard]] bool WriteDesktopEntry(std::wstring const& path, DesktopEntry const& entry,
                                     Error* error = nullptr);

}  // namespace platform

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
  std::wstring icon;         // an icon file's absolute path or an icon theme's icon name; empty: none
  std::wstring windowClass;  // the X window class of the windows it opens; empty: not said
};

// The program's name towards the desktop: the name of its icon in the icon theme (installed by the
// package) and the instance part of its windows' X window class, whatever the program file is called.
std::wstring ProgramDesktopName();
// The class part of its windows' X window class, which taskbars match against an entry's StartupWMClass.
std::wstring ProgramWindowClass();

// The Exec value that runs the program with exactly these arguments: an argument with a reserved character
// is put in double quotes with '"', '`', '$' and '\' escaped, every '%' is doubled, and the value is then
// escaped as a string value ('\' doubled, line breaks and tabs as \n, \t, \r).
std::string ExecValue(std::wstring const& program, std::vector<std::wstring> const& arguments);
// The file's text: one [Desktop Entry] group with Type, Name, Exec, Icon (when given), Terminal=false, the
// Game category and StartupWMClass (when given).
std::string DesktopEntryText(DesktopEntry const& entry);
// Writes the file whole (replacing an existing one) and makes it executable: desktops run launchers on the
// desktop only from executable files.
[[nodiscard]] bool WriteDesktopEntry(std::wstring const& path, DesktopEntry const& entry,
                                     Error* error = nullptr);

}  // namespace platform

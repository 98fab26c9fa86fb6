#pragma once
// The per-user folders of a freedesktop session; each read anew from the environment on every call.
#include <string>

namespace platform {

std::wstring GetHomeFolder();
// $XDG_DATA_HOME, else ~/.local/share: where the program keeps its data (the application-data folder).
std::wstring GetAppDataFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::wstring GetConfigFolder();
// $XDG_CACHE_HOME, else ~/.cache.
std::wstring GetCacheFolder();
// The XDG user folder DESKTOP (user-dirs.dirs), else ~/Desktop.
std::wstring GetDesktopFolder();
// The XDG user folder DOWNLOAD (user-dirs.dirs), else the home folder.
std::wstring GetDownloadFolder();
// The XDG user folder PICTURES (user-dirs.dirs), else ~/Pictures.
std::wstring GetPicturesFolder();
// Where menu entries live: the application-data folder + "/applications".
std::wstring GetProgramsFolder();
// Where the desktop finds what to start with the session: the config folder + "/autostart".
std::wstring GetAutostartFolder();

}  // namespace platform

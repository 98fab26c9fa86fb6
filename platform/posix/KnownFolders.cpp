/*
 * Finds the user's home and the XDG base and user folders. Home comes from HOME or, failing that,
 * the password entry of the real user. Base folders take their variable only when it holds an
 * absolute path, else a fixed place below home. Desktop, download and pictures come from
 * user-dirs.dirs in the config folder, with a fallback when that gives nothing.
 */
#include "platform/KnownFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {
namespace {

std::wstring Environment(char const* name) {
  char const* value = std::getenv(name);
  return value ? FromUtf8(value) : std::wstring();
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback below home.
std::wstring BaseFolder(char const* variable, wchar_t const* fallback) {
  std::wstring value = Environment(variable);
  // An empty or relative value is ignored, e.g. XDG_CACHE_HOME=cache gives home followed by
  // /.cache.
  if (!value.empty() && value.front() == L'/') return value;
  return GetHomeFolder() + fallback;
}

// The value of an XDG user folder (XDG_DESKTOP_DIR, ...) in user-dirs.dirs ("$HOME/..." or an absolute
// path), if any.
std::wstring FromUserDirs(std::wstring const& name) {
  auto const content = ReadFileBytes(GetConfigFolder() + L"/user-dirs.dirs");
  if (!content) return {};
  std::wstring const text = FromUtf8(*content);
  std::wstring const key = name + L"=\"";
  for (std::size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + 1)) {
    // A match counts only at the start of a line, so a key that ends a longer name or follows a
    // comment sign is passed over.
    if (at != 0 && text[at - 1] != L'\n') continue;
    std::size_t const begin = at + key.size();
    std::size_t const end = text.find(L'"', begin);
    // An unclosed quote ends the search with nothing found.
    if (end == std::wstring::npos) return {};
    std::wstring value = text.substr(begin, end - begin);
    // For example "$HOME/Desktop" with home /home/u gives /home/u/Desktop; a value that is still
    // not absolute is refused.
    if (value.starts_with(L"$HOME")) value = GetHomeFolder() + value.substr(5);
    return value.starts_with(L"/") ? value : std::wstring();
  }
  return {};
}

}  // namespace

std::wstring GetHomeFolder() {
  std::wstring home = Environment("HOME");
  if (!home.empty()) return home;
  passwd const* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? FromUtf8(entry->pw_dir) : std::wstring();
}

std::wstring GetAppDataFolder() { return BaseFolder("XDG_DATA_HOME", L"/.local/share"); }
std::wstring GetConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", L"/.config"); }
std::wstring GetCacheFolder() { return BaseFolder("XDG_CACHE_HOME", L"/.cache"); }
std::wstring GetProgramsFolder() { return GetAppDataFolder() + L"/applications"; }
std::wstring GetAutostartFolder() { return GetConfigFolder() + L"/autostart"; }

std::wstring GetDesktopFolder() {
  std::wstring desktop = FromUserDirs(L"XDG_DESKTOP_DIR");
  return desktop.empty() ? GetHomeFolder() + L"/Desktop" : desktop;
}

std::wstring GetDownloadFolder() {
  std::wstring download = FromUserDirs(L"XDG_DOWNLOAD_DIR");
  // Without a download entry, home itself is used rather than a folder below it.
  return download.empty() ? GetHomeFolder() : download;
}

std::wstring GetPicturesFolder() {
  std::wstring pictures = FromUserDirs(L"XDG_PICTURES_DIR");
  return pictures.empty() ? GetHomeFolder() + L"/Pictures" : pictures;
}

}  // namespace platform

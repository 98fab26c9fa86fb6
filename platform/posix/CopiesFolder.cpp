// The folder that holds the copies' sockets, and the checks that keep other users out of it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/CopySockets.h"
#include "platform/Text.h"

namespace platform {
namespace {

std::string EnvironmentFolder(char const* name) {
  char const* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
  return text;
}

}  // namespace

std::wstring CopiesFolderPath() {
  std::string const runtime = EnvironmentFolder("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return FromUtf8(runtime + "/" VX_DESKTOP_NAME);
  std::string temp = EnvironmentFolder("TMPDIR");
  if (temp.empty()) temp = "/tmp";
  // A shared folder: the user's id in the name keeps users apart, the checks keep out whoever made it first.
  return FromUtf8(temp + "/" VX_DESKTOP_NAME "-" + std::to_string(::geteuid()));
}

bool CheckCopiesFolder(std::wstring const& path, uid_t owner, Error* error) {
  std::string const name = ToUtf8(path);
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return Fail(error, "cannot look at " + name);
  if (S_ISLNK(info.st_mode)) return Fail(error, 0, name + " is a link");
  if (!S_ISDIR(info.st_mode)) return Fail(error, 0, name + " is not a folder");
  if (info.st_uid != owner)
    return Fail(error, 0,
                name + " belongs to user " + std::to_string(info.st_uid) + ", not " + std::to_string(owner));
  if ((info.st_mode & 07777) != 0700)
    return Fail(error, 0, name + " has mode " + ModeText(info.st_mode) + ", not 0700");
  return true;
}

bool MakeCopiesFolder(std::wstring const& path, uid_t owner, Error* error) {
  if (::mkdir(ToUtf8(path).c_str(), 0700) != 0 && errno != EEXIST)
    return Fail(error, "cannot make " + ToUtf8(path));
  return CheckCopiesFolder(path, owner, error);
}

}  // namespace platform

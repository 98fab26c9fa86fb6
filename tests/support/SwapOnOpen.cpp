/*
 * Arms a one-shot swap of a folder for a symbolic link, set off from inside the replaced opendir
 * and openat. SwapForLinkWhenOpened records three paths under the mutex. Each replaced call turns
 * the path it was given into one string and passes it to SwapIfArmed. That function disarms, moves
 * the folder, plants the link and sets the flag that Swapped reports, all before the real C
 * library function runs on the swapped path.
 */
#include "SwapOnOpen.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdarg>
#include <mutex>
#include <string>

namespace testsupport {
namespace {

std::mutex g_mutex;
bool g_armed = false;
bool g_swapped = false;
std::filesystem::path g_folder, g_movedTo, g_linkTarget;

// Gives the name as given when it is absolute or relative to the working directory. Otherwise it
// joins the name to the directory descriptor's target, read from /proc. It gives an empty string
// when that read fails.
std::string PathOf(int dirfd, char const* name) {
  if (dirfd == AT_FDCWD || (name && name[0] == '/')) return name ? name : "";
  char link[PATH_MAX];
  std::string const proc = "/proc/self/fd/" + std::to_string(dirfd);
  ssize_t const n = ::readlink(proc.c_str(), link, sizeof link);
  return n > 0 ? std::string(link, std::size_t(n)) + "/" + name : "";
}

void SwapIfArmed(std::string const& path) {
  std::lock_guard const lock(g_mutex);
  // Only an exact string match triggers, so a trailing slash or another spelling of the folder
  // does not. Disarming first makes the swap happen once.
  if (!g_armed || path != g_folder.string()) return;
  g_armed = false;
  std::filesystem::rename(g_folder, g_movedTo);
  std::filesystem::create_directory_symlink(g_linkTarget, g_folder);
  g_swapped = true;
}

template <typename Function>
Function* Next(char const* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void SwapForLinkWhenOpened(std::filesystem::path const& folder, std::filesystem::path const& movedTo,
                           std::filesystem::path const& linkTarget) {
  std::lock_guard const lock(g_mutex);
  g_folder = folder;
  g_movedTo = movedTo;
  g_linkTarget = linkTarget;
  g_armed = true;
  g_swapped = false;
}

bool Swapped() {
  std::lock_guard const lock(g_mutex);
  return g_swapped;
}

}  // namespace testsupport

extern "C" DIR* opendir(char const* name) {
  testsupport::SwapIfArmed(name);
  // The next opendir is looked up once, on the first call, and kept in a function-local static.
  static auto* const next = testsupport::Next<DIR*(char const*)>("opendir");
  return next(name);
}

extern "C" int openat(int dirfd, char const* name, int flags, ...) {
  mode_t mode = 0;
  // The variadic mode argument is passed only with these flags; reading it otherwise would take an
  // argument that was never given.
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  testsupport::SwapIfArmed(testsupport::PathOf(dirfd, name));
  static auto* const next = testsupport::Next<int(int, char const*, int, ...)>("openat");
  return next(dirfd, name, flags, mode);
}

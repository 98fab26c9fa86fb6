// Preloaded into the program (LD_PRELOAD): the rename that puts a settings file into place ("…/res/
// systemset.ini") waits for as long as the file that VX_HOLD_FILE names exists, as on a disk that is slow to
// write. A test holds the first start's unpacking of the default data there for as long as it wants.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern "C" int rename(char const* from, char const* to) {
  using Rename = int (*)(char const*, char const*);
  static auto const real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  char const* hold = std::getenv("VX_HOLD_FILE");
  if (hold && to && std::string_view(to).ends_with("/res/systemset.ini"))
    while (::access(hold, F_OK) == 0) ::usleep(10000);
  return real(from, to);
}
